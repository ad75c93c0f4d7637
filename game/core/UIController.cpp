/*
 * Shows or hides two panels and copies the stored balance into their labels. The labels do not
 * follow the store by themselves: code that changes the balance must call the matching text method
 * afterwards, as PlayerController does. The tap on the start panel sets isContinue, posts
 * GameStarted and, the first time, launches the tutorial. Panels and labels are optional, and each
 * is tested before use.
 */
#include "game/core/UIController.h"

#include <string>

#include "engine/core/world.h"
#include "engine/sequence.h"
#include "game/core/GameController.h"
#include "game/core/GameEvents.h"
#include "game/core/GameSingletons.h"
#include "game/core/keys.h"
#include "game/core/tags.h"
#include "game/tutorial/OnBoardingController.h"

namespace game {

UIController* UIController::instance(engine::World& world) {
  return world.service<GameSingletons>().ui;
}

void UIController::onCreate() { GameSingletons::enter(*this, &GameSingletons::ui); }

void UIController::onDestroy() { GameSingletons::leave(*this, &GameSingletons::ui); }

void UIController::onStart() { ActivateTapToStartScreen(); }

void UIController::showPanels(bool tapToStart, bool game) {
  if (TapToStartPanel) TapToStartPanel->setActive(tapToStart);
  if (GamePanel) GamePanel->setActive(game);
}

void UIController::ActivateTapToStartScreen() {
  showPanels(true, false);
  SetTapToStartScoreText();
}

void UIController::StartUI() { ActivateTapToStartScreen(); }

void UIController::TapToStartButtonClick() {
  if (GameController* game = GameController::instance(world())) game->isContinue = true;
  if (TapToStartPanel) TapToStartPanel->setActive(false);
  if (GamePanel) GamePanel->setActive(true);
  SetGamePlayScoreText();
  postGameEvent(world(), GameEvent::at(GameEventKind::GameStarted, object()));
  engine::Store& store = world().store();
  // Read from the progress store, so the tutorial's opening is not repeated in a later run.
  if (store.getInt(keys::kHediyeParaVerildi) <= 0) {
    if (engine::Object* o = world().findWithTag(kTagOnBoardingController)) {
      if (auto* onBoarding = o->getComponent<OnBoardingController>()) {
        startSequence(onBoarding->StartOnBoarding());
      }
    }
    // Stored whether or not the tutorial's object was found, so later taps skip the search.
    store.setInt(keys::kHediyeParaVerildi, 1);
  }
}

// Changes only the panels and the label; isContinue and the stored balance stay as they are.
void UIController::RestartButtonClick() {
  if (GamePanel) GamePanel->setActive(false);
  if (TapToStartPanel) TapToStartPanel->setActive(true);
  SetTapToStartScoreText();
}

void UIController::NextLevelButtonClick() {
  SetTapToStartScoreText();
  if (TapToStartPanel) TapToStartPanel->setActive(true);
  if (GamePanel) GamePanel->setActive(false);
}

void UIController::ActivateGameScreen() {
  showPanels(false, true);
  SetGamePlayScoreText();
}

// Only hides the game panel; the tap-to-start panel keeps its current state.
void UIController::ActivateWinScreen() {
  if (GamePanel) GamePanel->setActive(false);
}

void UIController::ActivateLooseScreen() {
  if (GamePanel) GamePanel->setActive(false);
}

void UIController::SetGamePlayScoreText() {
  if (gamePlayScoreText)
    gamePlayScoreText->setText(std::to_string(world().store().getInt(keys::kMoney)));
}

void UIController::SetTapToStartScoreText() {
  if (tapToStartScoreText) {
    tapToStartScoreText->setText(std::to_string(world().store().getInt(keys::kMoney)));
  }
}

}  // namespace game
