#include "app/bot/bot_mover.h"

#include <algorithm>
#include <cmath>

#include "engine/navigation/navigation.h"

namespace app {
namespace {

// A target moved less than this is the same target: the path is kept.
constexpr float kSameTarget = 0.05f;
// A corner this close counts as reached.
constexpr float kCornerRadius = 0.35f;
// Headway is judged over windows of this long; less than kMinHeadway gained in one is stuck.
constexpr float kHeadwayWindow = 1.0f;
constexpr float kMinHeadway = 0.3f;
constexpr float kSidestepSeconds = 0.5f;
// On the last stretch the character slows down within this distance of the target, to no
// less than kSlowest of full deflection.
constexpr float kSlowDownWithin = 1.0f;
constexpr float kSlowest = 0.35f;
// The least deflection along either axis while walking: never exactly 0.
constexpr float kOffAxis = 0.05f;

float offAxis(float value) {
  if (std::abs(value) >= kOffAxis) return value;
  return value < 0.0f ? -kOffAxis : kOffAxis;
}

}  // namespace

void BotMover::setTarget(const engine::Vec3& from, const engine::Vec3& target) {
  if (hasTarget_ && engine::flatDistance(target, target_) < kSameTarget) return;
  hasTarget_ = true;
  target_ = target;
  stuckInARow_ = 0;
  sidestepLeft_ = 0.0f;
  plan(from);
}

void BotMover::clear() {
  hasTarget_ = false;
  path_.clear();
  next_ = 0;
  stuckInARow_ = 0;
  sidestepLeft_ = 0.0f;
}

void BotMover::plan(const engine::Vec3& from) {
  ++plans_;
  // No mesh near either end leaves the path empty: the character heads straight for it.
  world_.navigation().findPath(from, target_, path_);
  next_ = 0;
  windowStart_ = from;
  windowTime_ = 0.0f;
}

engine::Vec2 BotMover::stick(const engine::Vec2& direction, float speed) const {
  return {offAxis(direction.x * speed), offAxis(direction.y * speed)};
}

void BotMover::watchHeadway(const engine::Vec3& position, float dt) {
  windowTime_ += dt;
  if (windowTime_ < kHeadwayWindow) return;
  const bool stuck = engine::flatDistance(position, windowStart_) < kMinHeadway;
  windowStart_ = position;
  windowTime_ = 0.0f;
  if (!stuck) {
    stuckInARow_ = 0;
    return;
  }
  ++stuckInARow_;
  if (stuckInARow_ % 2 == 1) {
    ++replans_;
    plan(position);
    return;
  }
  // Planning again did not help: step aside, across the way it meant to go and a little back.
  ++sidesteps_;
  const engine::Vec3 aim = next_ < path_.size() ? path_[next_] : target_;
  engine::Vec2 ahead(aim.x - position.x, aim.z - position.z);
  const float length = glm::length(ahead);
  ahead = length > 1e-4f ? ahead / length : engine::Vec2(0.0f, 1.0f);
  const engine::Vec2 across =
      sidestepLeftHand_ ? engine::Vec2(-ahead.y, ahead.x) : engine::Vec2(ahead.y, -ahead.x);
  sidestepLeftHand_ = !sidestepLeftHand_;
  sidestep_ = glm::normalize(across - ahead * 0.3f);
  sidestepLeft_ = kSidestepSeconds;
}

engine::Vec2 BotMover::steer(const engine::Vec3& position, float dt, float arrive) {
  if (!hasTarget_) return engine::Vec2(0.0f);
  if (sidestepLeft_ > 0.0f) {
    sidestepLeft_ -= dt;
    if (sidestepLeft_ <= 0.0f) plan(position);
    return stick(sidestep_, 1.0f);
  }
  while (next_ < path_.size() && engine::flatDistance(position, path_[next_]) < kCornerRadius)
    ++next_;
  const bool lastStretch = next_ >= path_.size();
  const engine::Vec3 aim = lastStretch ? target_ : path_[next_];
  const engine::Vec2 offset(aim.x - position.x, aim.z - position.z);
  const float distance = glm::length(offset);
  if (lastStretch && distance <= arrive) {
    windowStart_ = position;
    windowTime_ = 0.0f;
    return engine::Vec2(0.0f);
  }
  watchHeadway(position, dt);
  if (sidestepLeft_ > 0.0f) return stick(sidestep_, 1.0f);
  if (distance < 1e-4f) return engine::Vec2(0.0f);
  const float speed = lastStretch ? std::clamp(distance / kSlowDownWithin, kSlowest, 1.0f) : 1.0f;
  return stick(offset / distance, speed);
}

}  // namespace app
