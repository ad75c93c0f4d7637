#pragma once
// The game-running flag, the tutorial's camera hold and the score counters.

#include <string_view>

#include "engine/core/component.h"

namespace game {

class GameController : public engine::Component {
 public:
  static constexpr std::string_view kTypeName = "GameController";
  /// The first GameController created in `world` and not yet destroyed; null while there is none.
  static GameController* instance(engine::World& world);
  /// The game-running flag of `world`: its GameController's isContinue, false without one.
  static bool running(engine::World& world) {
    const GameController* game = instance(world);
    return game != nullptr && game->isContinue;
  }

  int score = 0;
  int elmas = 0;
  /// False before the first tap on the start button, true from then on.
  bool isContinue = false;
  /// True while the tutorial points the camera elsewhere; the player is held still.
  bool _kameraHareketli = false;

  template <class V>
  void fields(V& v) {
    v("score", score);
    v("elmas", elmas);
    v("isContinue", isContinue);
    v("_kameraHareketli", _kameraHareketli);
  }

  /// Adds to the score while the player's collectibleVarMi is set.
  void SetScore(int eklenecekScore);
  /// Multiplies the score while xVarMi is set, then adds it to "totalScore".
  void ScoreCarp(int katsayi);
  /// Adds diamonds, also to "totalElmas".
  void SetElmas(int eklenecekElmas);

  void onCreate() override;
  void onStart() override;
  void onDestroy() override;
};

}  // namespace game
