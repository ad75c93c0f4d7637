#pragma once
// Switches between the tap-to-start panel and the game panel, shows the money balance, and
// starts the tutorial on a new install's first tap.

#include <string_view>

#include "engine/core/component.h"
#include "engine/ui/text.h"

namespace game {

class UIController : public engine::Component {
 public:
  static constexpr std::string_view kTypeName = "UIController";
  /// The first UIController created in `world` and not yet destroyed; null while there is none.
  static UIController* instance(engine::World& world);

  engine::Ref<engine::Object> TapToStartPanel;
  engine::Ref<engine::Object> GamePanel;
  engine::Ref<engine::Text> gamePlayScoreText;
  engine::Ref<engine::Text> tapToStartScoreText;

  template <class V>
  void fields(V& v) {
    v("TapToStartPanel", TapToStartPanel);
    v("GamePanel", GamePanel);
    v("gamePlayScoreText", gamePlayScoreText);
    v("tapToStartScoreText", tapToStartScoreText);
  }

  template <class O>
  static void operations(O& o) {
    o("ActivateTapToStartScreen", &UIController::ActivateTapToStartScreen);
    o("StartUI", &UIController::StartUI);
    o("TapToStartButtonClick", &UIController::TapToStartButtonClick);
    o("RestartButtonClick", &UIController::RestartButtonClick);
    o("NextLevelButtonClick", &UIController::NextLevelButtonClick);
    o("ActivateGameScreen", &UIController::ActivateGameScreen);
    o("ActivateWinScreen", &UIController::ActivateWinScreen);
    o("ActivateLooseScreen", &UIController::ActivateLooseScreen);
    o("SetGamePlayScoreText", &UIController::SetGamePlayScoreText);
    o("SetTapToStartScoreText", &UIController::SetTapToStartScoreText);
    o("WinScreenScore", &UIController::WinScreenScore);
    o("SetTotalElmasText", &UIController::SetTotalElmasText);
  }

  void ActivateTapToStartScreen();
  void StartUI();
  /// Starts the game; on a new install also the tutorial's opening.
  void TapToStartButtonClick();
  void RestartButtonClick();
  void NextLevelButtonClick();
  void ActivateGameScreen();
  void ActivateWinScreen();
  void ActivateLooseScreen();
  /// Shows the stored "Money" on the game panel's label.
  void SetGamePlayScoreText();
  /// Shows the stored "Money" on the tap-to-start panel's label.
  void SetTapToStartScoreText();
  void WinScreenScore() {}
  void SetTotalElmasText() {}

  void onCreate() override;
  void onStart() override;
  void onDestroy() override;

 private:
  void showPanels(bool tapToStart, bool game);
};

}  // namespace game
