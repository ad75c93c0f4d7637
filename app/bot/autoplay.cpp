#include "app/bot/autoplay.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>

#include "engine/ui/button.h"
#include "game/carry/ItemKinds.h"

namespace app {
namespace {

constexpr std::string_view kStartButton = "TapToStartButton";
// A person takes a moment before tapping, and the scene's start-up runs in the first frame.
constexpr double kFirstTap = 0.5;
constexpr double kTapInterval = 1.0;

constexpr double kWalkGoalSeconds = 30.0;
constexpr double kDeliverSeconds = 40.0;
constexpr double kBuySeconds = 45.0;
// Paying one token takes a little over the zone's pay interval, plus the token's flight.
constexpr double kSecondsPerToken = 0.15;
constexpr double kIdleSeconds = 0.5;
// A target whose goal failed is left alone this long.
constexpr double kCooldownSeconds = 10.0;
// Standing in an area or zone this long without an effect gives the goal up.
constexpr double kNoEffectSeconds = 3.0;
// A step into a volume that has not taken effect after this long is tried again.
constexpr double kStepInEffectSeconds = 0.6;
constexpr int kStepInRetries = 3;
constexpr double kBackOffSeconds = 2.0;

// The player's trigger overlapping a volume by this much counts as being in it.
constexpr float kOverlap = 0.25f;
// A pay zone is stood in with the character's centre this far inside its edge.
constexpr float kZoneDepth = 0.3f;
// Backing off walks this far out from the volume's centre.
constexpr float kBackOffDistance = 2.5f;

// Money bundles are collected before anything else once this many are shown: a full pile
// takes no more payments.
constexpr int kManyBundles = 6;
constexpr int kBundleValue = 10;
// A truck is sent for more once fewer than this many items wait on its stacking points.
constexpr int kLowStock = 10;

// Free bag slots kept for what comes later on the road to a sale: a bag filled with hides
// that the press cannot take yet would leave the shoes waiting at the shoe machine and its
// output row full. Raw materials keep two slots free, processed ones one, shoes none.
int bagSlotsKeptFor(int kind) {
  if (kind > game::kFirstShoeTemplate) return 0;
  return kind % 2 == 0 ? 1 : 2;
}

engine::Vec3 awayFrom(const engine::Vec3& position, const engine::Vec3& center) {
  engine::Vec2 out(position.x - center.x, position.z - center.z);
  const float length = glm::length(out);
  out = length > 1e-3f ? out / length : engine::Vec2(0.0f, -1.0f);
  return {center.x + out.x * kBackOffDistance, position.y, center.z + out.y * kBackOffDistance};
}

}  // namespace

Autoplay::Autoplay(engine::World& world) : world_(world), view_(world), mover_(world) {}

std::string_view Autoplay::taskName(Task task) {
  switch (task) {
    case Task::Truck: return "truck";
    case Task::Pickup: return "pickup";
    case Task::Deliver: return "deliver";
    case Task::Collect: return "collect";
    case Task::Buy: return "buy";
    case Task::Idle: return "idle";
    default: return "none";
  }
}

void Autoplay::update() {
  const double now = world_.time();
  dt_ = lastUpdate_ < 0.0 ? 0.0f : static_cast<float>(now - lastUpdate_);
  lastUpdate_ = now;
  engine::Input& input = world_.input();
  input.horizontal = 0.0f;
  input.vertical = 0.0f;
  if (!view_.hasPlayer()) return;

  const engine::Vec3 position = view_.playerPosition();
  if (hasLastPosition_) walked_ += engine::flatDistance(position, lastPosition_);
  lastPosition_ = position;
  hasLastPosition_ = true;

  if (!view_.gameRunning()) {
    tapStart();
    return;
  }
  if (view_.heldStill()) {
    // The tutorial has the camera: the clock of the goal under way stands still too.
    heldSeconds_ += dt_;
    goal_.started += dt_;
    goal_.deadline += dt_;
    goal_.lastProgress += dt_;
    goal_.phaseSince += dt_;
    return;
  }
  std::erase_if(cooldowns_, [&](const Cooldown& c) { return c.until <= now || !c.target; });

  if (goal_.task == Task::None) choose();
  engine::Vec2 deflection = pursue();
  if (goal_.task == Task::None) {
    choose();
    deflection = pursue();
  }
  input.horizontal = deflection.x;
  input.vertical = deflection.y;
}

void Autoplay::tapStart() {
  const double now = world_.time();
  if (now < kFirstTap || now - lastTap_ < kTapInterval) return;
  lastTap_ = now;
  ++taps_;
  if (engine::clickButton(world_, kStartButton)) return;
  // A scene that names its start button otherwise.
  if (engine::Button* button = view_.startPanelButton()) button->click();
}

bool Autoplay::coolingDown(const engine::Object& target) const {
  return std::any_of(cooldowns_.begin(), cooldowns_.end(),
                     [&](const Cooldown& c) { return c.target.get() == &target; });
}

void Autoplay::begin(Task task, engine::Object* target, int kind, double seconds) {
  const double now = world_.time();
  goal_ = Goal{};
  goal_.task = task;
  goal_.target = target != nullptr ? target->ref() : engine::Ref<engine::Object>();
  goal_.kind = kind;
  goal_.started = now;
  goal_.deadline = now + seconds;
  goal_.lastProgress = now;
  goal_.phaseSince = now;
  ++tallies_[static_cast<std::size_t>(task)].started;
}

void Autoplay::finish(bool reached) {
  Tally& tally = tallies_[static_cast<std::size_t>(goal_.task)];
  tally.seconds += world_.time() - goal_.started;
  if (reached) {
    ++tally.reached;
  } else {
    ++tally.givenUp;
    if (goal_.target) cooldowns_.push_back({goal_.target, world_.time() + kCooldownSeconds});
  }
  goal_ = Goal{};
  mover_.clear();
}

void Autoplay::choose() {
  const int money = view_.storedMoney();
  if (const PayZoneView* zone = cheapestAffordableZone()) {
    begin(Task::Buy, zone->zone, 0, kBuySeconds + kSecondsPerToken * zone->price / kBundleValue);
    return;
  }
  int bundles = 0;
  engine::Object* bundle = nearestBundle(&bundles);
  const int wanted = cheapestWorthwhilePrice();
  if (bundle != nullptr && (bundles >= kManyBundles ||
                            (wanted != INT_MAX && wanted <= money + kBundleValue * bundles))) {
    begin(Task::Collect, bundle, 0, kWalkGoalSeconds);
    return;
  }
  int deliverKind = 0;
  engine::Object* area = nearestDeliveryArea(&deliverKind);
  int itemKind = 0;
  engine::Object* item = nearestWantedItem(&itemKind);
  // Gather while there is something wanted to gather, then deliver.
  if (area != nullptr && item == nullptr) {
    begin(Task::Deliver, area, deliverKind, kDeliverSeconds);
    return;
  }
  if (engine::Object* truck = freeTruckToStart()) {
    begin(Task::Truck, truck, 0, kWalkGoalSeconds);
    return;
  }
  if (item != nullptr) {
    begin(Task::Pickup, item, itemKind, kWalkGoalSeconds);
    return;
  }
  if (area != nullptr) {
    begin(Task::Deliver, area, deliverKind, kDeliverSeconds);
    return;
  }
  if (bundle != nullptr) {
    begin(Task::Collect, bundle, 0, kWalkGoalSeconds);
    return;
  }
  begin(Task::Idle, nullptr, 0, kIdleSeconds * 4.0);
}

bool Autoplay::zoneIsWorthBuying(const PayZoneView& zone) const {
  if (zone.kind != PayZoneKind::Truck) return true;
  // A truck trip pays off only when its load has somewhere to go and the last one is used up.
  const std::optional<TruckView> truck = BotView::truck(*zone.zone);
  if (!truck || truck->full || !truck->takesTokens) return false;
  const int kind = view_.kindCarriedBy(*zone.zone);
  return view_.leadsToSale(kind) && view_.room(kind) > 0 && view_.waitingAt(*zone.zone) < kLowStock;
}

const PayZoneView* Autoplay::cheapestAffordableZone() {
  view_.payZones(zones_);
  const int money = view_.storedMoney();
  const PayZoneView* best = nullptr;
  for (const PayZoneView& zone : zones_) {
    if (zone.price <= 0 || zone.price > money || coolingDown(*zone.zone)) continue;
    if (!zoneIsWorthBuying(zone)) continue;
    if (best == nullptr || zone.price < best->price) best = &zone;
  }
  return best;
}

int Autoplay::cheapestWorthwhilePrice() {
  view_.payZones(zones_);
  int cheapest = INT_MAX;
  for (const PayZoneView& zone : zones_) {
    if (zone.price > 0 && !coolingDown(*zone.zone) && zoneIsWorthBuying(zone)) {
      cheapest = std::min(cheapest, zone.price);
    }
  }
  return cheapest;
}

engine::Object* Autoplay::nearestDeliveryArea(int* kind) const {
  const engine::Vec3 position = view_.playerPosition();
  engine::Object* best = nullptr;
  float bestDistance = 0.0f;
  view_.forEachOpenArea([&](engine::Object& area, int k) {
    if (view_.carried(k) == 0 || BotView::freeSlots(area) == 0 || coolingDown(area)) return;
    const float distance = BotView::footprintDistance(area, position);
    if (best == nullptr || distance < bestDistance) {
      best = &area;
      bestDistance = distance;
      *kind = k;
    }
  });
  return best;
}

engine::Object* Autoplay::nearestWantedItem(int* kind) const {
  const int free = view_.freeBagSlots();
  std::array<int, game::kItemKindCount + 1> wanted{};
  for (int k = 1; k <= game::kItemKindCount; ++k) {
    if (free > bagSlotsKeptFor(k)) wanted[k] = view_.room(k) - view_.carried(k);
  }
  const engine::Vec3 position = view_.playerPosition();
  engine::Object* best = nullptr;
  float bestDistance = 0.0f;
  view_.forEachWaitingItem([&](engine::Object& item, int k) {
    if (!game::isItemKind(k) || wanted[k] <= 0 || coolingDown(item)) return;
    const float distance = engine::flatDistance(item.position(), position);
    if (best == nullptr || distance < bestDistance) {
      best = &item;
      bestDistance = distance;
      *kind = k;
    }
  });
  return best;
}

engine::Object* Autoplay::nearestBundle(int* count) const {
  const engine::Vec3 position = view_.playerPosition();
  engine::Object* best = nullptr;
  float bestDistance = 0.0f;
  view_.forEachBundle([&](engine::Object& bundle) {
    ++*count;
    if (coolingDown(bundle)) return;
    const float distance = engine::flatDistance(bundle.position(), position);
    if (best == nullptr || distance < bestDistance) {
      best = &bundle;
      bestDistance = distance;
    }
  });
  return best;
}

engine::Object* Autoplay::freeTruckToStart() {
  view_.trucks(trucks_);
  for (const TruckView& truck : trucks_) {
    if (truck.number != 1 || !truck.shown || truck.away || truck.unloading) continue;
    if (view_.waitingAt(*truck.zone) >= kLowStock || coolingDown(*truck.zone)) continue;
    return truck.zone;
  }
  return nullptr;
}

engine::Vec2 Autoplay::walkTo(const engine::Vec3& point, float arrive) {
  const engine::Vec3 position = view_.playerPosition();
  mover_.setTarget(position, point);
  return mover_.steer(position, dt_, arrive);
}

engine::Vec2 Autoplay::pursue() {
  if (goal_.task == Task::None) return engine::Vec2(0.0f);
  if (world_.time() > goal_.deadline) {
    finish(false);
    return engine::Vec2(0.0f);
  }
  if (goal_.task == Task::Idle) return pursueIdle();
  const engine::Object* target = goal_.target.get();
  if (target == nullptr) {
    // A pickup or bundle target that is gone was taken; anything else vanished from under us.
    finish(goal_.task == Task::Pickup || goal_.task == Task::Collect);
    return engine::Vec2(0.0f);
  }
  switch (goal_.task) {
    case Task::Pickup: {
      if (!BotView::collectable(*target) || view_.freeBagSlots() == 0) {
        finish(true);
        return engine::Vec2(0.0f);
      }
      return pursueStepInto(*target);
    }
    case Task::Collect:
      if (!BotView::bundleShown(*target)) {
        finish(true);
        return engine::Vec2(0.0f);
      }
      return pursueStepInto(*target);
    case Task::Truck: {
      const std::optional<TruckView> truck = BotView::truck(*target);
      if (!truck || truck->away) {
        finish(truck.has_value());
        return engine::Vec2(0.0f);
      }
      return pursueStepInto(*target);
    }
    case Task::Deliver: {
      if (!BotView::areaOpen(*target)) {
        finish(false);
        return engine::Vec2(0.0f);
      }
      const int carried = view_.carried(goal_.kind);
      if (carried == 0 || BotView::freeSlots(*target) == 0) {
        finish(true);
        return engine::Vec2(0.0f);
      }
      return pursueStandIn(*target, view_.reach() - kOverlap, carried);
    }
    case Task::Buy: {
      view_.payZones(zones_);
      const auto zone = std::find_if(zones_.begin(), zones_.end(),
                                     [&](const PayZoneView& z) { return z.zone == target; });
      // A bought zone is hidden, or reads "$0"; a truck that set off reads "...".
      if (zone == zones_.end() || zone->price <= 0) {
        finish(true);
        return engine::Vec2(0.0f);
      }
      // Tokens still flying bring the label down after the money has gone; standing on
      // without an effect for a while gives up.
      return pursueStandIn(*target, -kZoneDepth, zone->price + view_.storedMoney());
    }
    default: finish(false); return engine::Vec2(0.0f);
  }
}

engine::Vec2 Autoplay::pursueStepInto(const engine::Object& target) {
  const double now = world_.time();
  const engine::Vec3 position = view_.playerPosition();
  const float distance = BotView::footprintDistance(target, position);
  const float touching = view_.reach() - 0.1f;
  const engine::Vec3 center = view_.centerOf(target);
  if (goal_.fresh) {
    goal_.fresh = false;
    // Already in it: entering is what takes effect, so step out first.
    if (distance < touching) {
      goal_.phase = Phase::BackOff;
      goal_.phaseSince = now;
      goal_.away = awayFrom(position, center);
    }
  }
  switch (goal_.phase) {
    case Phase::Approach:
      if (distance < touching - 0.1f) {
        goal_.phase = Phase::In;
        goal_.phaseSince = now;
      }
      return walkTo(center, 0.05f);
    case Phase::In:
      if (now - goal_.phaseSince > kStepInEffectSeconds) {
        if (++goal_.retries > kStepInRetries) {
          finish(false);
          return engine::Vec2(0.0f);
        }
        goal_.phase = Phase::BackOff;
        goal_.phaseSince = now;
        goal_.away = awayFrom(position, center);
      }
      return walkTo(center, 0.05f);
    case Phase::BackOff:
      if (distance > view_.reach() + 0.5f || now - goal_.phaseSince > kBackOffSeconds) {
        goal_.phase = Phase::Approach;
        goal_.phaseSince = now;
        return walkTo(center, 0.05f);
      }
      return walkTo(goal_.away, 0.2f);
  }
  return engine::Vec2(0.0f);
}

engine::Vec2 Autoplay::pursueStandIn(const engine::Object& target, float threshold, int mark) {
  const double now = world_.time();
  const float distance = BotView::footprintDistance(target, view_.playerPosition());
  if (goal_.phase != Phase::In) {
    if (distance >= threshold) return walkTo(view_.centerOf(target), 0.1f);
    goal_.phase = Phase::In;
    goal_.lastProgress = now;
    goal_.progressMark = mark;
    mover_.clear();
  }
  if (distance >= threshold + 0.3f) {
    goal_.phase = Phase::Approach;
    return walkTo(view_.centerOf(target), 0.1f);
  }
  if (mark != goal_.progressMark) {
    goal_.progressMark = mark;
    goal_.lastProgress = now;
  }
  if (now - goal_.lastProgress > kNoEffectSeconds) finish(false);
  return engine::Vec2(0.0f);
}

bool Autoplay::insideAPayZone(engine::Vec3* away) {
  view_.payZones(zones_);
  const engine::Vec3 position = view_.playerPosition();
  for (const PayZoneView& zone : zones_) {
    if (zone.price <= 0) continue;
    if (BotView::footprintDistance(*zone.zone, position) < view_.reach()) {
      *away = awayFrom(position, view_.centerOf(*zone.zone));
      return true;
    }
  }
  return false;
}

engine::Vec2 Autoplay::pursueIdle() {
  const double now = world_.time();
  if (goal_.fresh) {
    goal_.fresh = false;
    // Standing still in a pay zone would pay into it.
    goal_.hasAway = insideAPayZone(&goal_.away);
  }
  if (goal_.hasAway) {
    const engine::Vec2 deflection = walkTo(goal_.away, 0.2f);
    if (deflection == engine::Vec2(0.0f)) finish(true);
    return deflection;
  }
  if (now - goal_.started >= kIdleSeconds) finish(true);
  return engine::Vec2(0.0f);
}

nlohmann::json Autoplay::counters() const {
  nlohmann::json goals = nlohmann::json::object();
  for (std::size_t i = 1; i < tallies_.size(); ++i) {
    const Tally& t = tallies_[i];
    goals[std::string(taskName(static_cast<Task>(i)))] = {{"started", t.started},
                                                          {"reached", t.reached},
                                                          {"given_up", t.givenUp},
                                                          {"seconds", std::round(t.seconds)}};
  }
  return {
      {"taps", taps_},
      {"goals", goals},
      {"goal", std::string(taskName(goal_.task))},
      {"paths_planned", mover_.plans()},
      {"stuck_replans", mover_.replans()},
      {"sidesteps", mover_.sidesteps()},
      {"walked", std::round(walked_ * 10.0) / 10.0},
      {"held_by_tutorial_seconds", std::round(heldSeconds_ * 100.0) / 100.0},
  };
}

}  // namespace app
