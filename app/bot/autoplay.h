#pragma once
// The autoplay bot: plays the level like a person, through the start button and the
// joystick only. It reads the world as a player reads the screen (BotView), walks over the
// navmesh (BotMover) and follows the game's loop: start the free truck, pick up what waits,
// deliver it to the areas that take it, carry products on, stock the shelves, collect the
// money and buy the cheapest thing it can afford, then round again.
//
// One goal at a time, each with a deadline; a goal that fails (unreachable, no headway, no
// effect) is dropped and its target left alone for a while. Call update() before every
// world.frame(); it sets world.input() for that frame.

#include <array>
#include <nlohmann/json.hpp>
#include <string_view>
#include <vector>

#include "app/bot/bot_mover.h"
#include "app/bot/bot_view.h"
#include "engine/core/handle.h"
#include "engine/core/world.h"

namespace app {

class Autoplay {
 public:
  /// Looks the scene over once (player, areas, zones, trucks, piles). The world must be
  /// built and must outlive the bot.
  explicit Autoplay(engine::World& world);

  /// Decides and sets this frame's input: a tap on the start button or a joystick deflection.
  /// Call once before each world.frame().
  void update();

  /// What the bot has done so far: taps, goals started, reached and given up by kind, paths
  /// planned, times it was stuck, distance walked, the goal under way.
  nlohmann::json counters() const;

 private:
  enum class Task { None, Truck, Pickup, Deliver, Collect, Buy, Idle, Count };
  // Walking to the target; in it (standing, or waiting for a step-in to take effect); or
  // stepping back out to step in again, since only entering a volume sets some things off.
  enum class Phase { Approach, In, BackOff };

  struct Goal {
    Task task = Task::None;
    engine::Ref<engine::Object> target;
    int kind = 0;
    double started = 0.0;
    double deadline = 0.0;
    Phase phase = Phase::Approach;
    // When the goal last got somewhere, and what that is measured by (items carried, a
    // price), for goals that stand and wait for an effect.
    double lastProgress = 0.0;
    int progressMark = 0;
    // Steps into the target that did not take effect.
    int retries = 0;
    double phaseSince = 0.0;
    bool fresh = true;
    // Where to walk to: out of a volume when backing off, or clear of the pay zones.
    engine::Vec3 away{0.0f};
    bool hasAway = false;
  };

  struct Tally {
    int started = 0;
    int reached = 0;
    int givenUp = 0;
    double seconds = 0.0;
  };

  struct Cooldown {
    engine::Ref<engine::Object> target;
    double until = 0.0;
  };

  static std::string_view taskName(Task task);

  void choose();
  void begin(Task task, engine::Object* target, int kind, double seconds);
  void finish(bool reached);
  bool coolingDown(const engine::Object& target) const;

  // The choices, each returning its target or null.
  const PayZoneView* cheapestAffordableZone();
  bool zoneIsWorthBuying(const PayZoneView& zone) const;
  engine::Object* nearestDeliveryArea(int* kind) const;
  engine::Object* nearestWantedItem(int* kind) const;
  engine::Object* nearestBundle(int* count) const;
  engine::Object* freeTruckToStart();
  int cheapestWorthwhilePrice();

  // One frame of the goal under way: the deflection to set. A goal that is over is finished
  // (goal_.task becomes None) and gives (0, 0).
  engine::Vec2 pursue();
  engine::Vec2 pursueStepInto(const engine::Object& target);
  engine::Vec2 pursueStandIn(const engine::Object& target, float threshold, int mark);
  engine::Vec2 pursueIdle();
  bool insideAPayZone(engine::Vec3* away);
  engine::Vec2 walkTo(const engine::Vec3& point, float arrive = 0.15f);
  void tapStart();

  engine::World& world_;
  BotView view_;
  BotMover mover_;
  Goal goal_;
  double lastUpdate_ = -1.0;
  float dt_ = 0.0f;
  double lastTap_ = -1e9;
  int taps_ = 0;
  double walked_ = 0.0;
  engine::Vec3 lastPosition_{0.0f};
  bool hasLastPosition_ = false;
  double heldSeconds_ = 0.0;
  std::array<Tally, static_cast<std::size_t>(Task::Count)> tallies_{};
  std::vector<Cooldown> cooldowns_;
  // Reused every choice.
  std::vector<PayZoneView> zones_;
  std::vector<TruckView> trucks_;
};

}  // namespace app
