#pragma once
// What the game shows as reward: hears the world's game events and leaves drawing-only marks
// for the renderer (engine/flourish.h): a "+10" rising over a collected bundle, confetti where
// a zone was bought, a ring on every pay pad that fills as its price is paid, and the game
// panel's money drawn counting toward the balance instead of jumping. Nothing here changes
// what the game does or what its labels hold; the token's flight, the banknote's and the pop
// of a bought thing are the game's own.
//
// Made by the program for a world that is drawn; update() after each of the world's frames.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/handle.h"
#include "engine/events.h"
#include "engine/flourish.h"
#include "game/core/GameEvents.h"

namespace engine {
class Text;
}

namespace game {

class GameRewards {
 public:
  /// Seconds a "+10" rises and fades over a collected bundle.
  static constexpr float kRiseDuration = 1.0f;
  /// Seconds the confetti of a purchase flies.
  static constexpr float kConfettiDuration = 1.4f;
  /// Roughly the seconds the drawn money takes to reach a new balance.
  static constexpr float kCountTime = 0.35f;

  /// Subscribes to `world`'s game events and finds the pay zones, whose rings update() sets.
  explicit GameRewards(engine::World& world);
  ~GameRewards();
  GameRewards(const GameRewards&) = delete;
  GameRewards& operator=(const GameRewards&) = delete;

  /// The pads' rings as their zones stand, and the money label's count one frame on.
  void update();

  /// How much of a zone's `full` price is paid while `remaining` is still due, in [0, 1].
  static float paidFraction(int remaining, int full);

 private:
  // A pay zone and where its prices are read: the stored remaining price under `priceKey`,
  // the full one under `fullKey` or, when that is empty, `full` from the scene. Kept from the
  // start, so a frame builds no key.
  struct Zone {
    engine::Ref<engine::Object> object;
    float radius = 1.0f;
    std::string priceKey;
    std::string fullKey;
    int full = 0;
  };

  void hear(const GameEvent& e);
  void countMoney();

  engine::World& world_;
  engine::Flourishes& marks_;
  engine::Subscription subscription_;
  std::vector<Zone> zones_;
  // The money as drawn, and the label it is drawn on.
  float shownMoney_ = 0.0f;
  bool counting_ = false;
  std::uint64_t labelSerial_ = 0;
};

}  // namespace game
