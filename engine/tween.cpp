/*
 * Runs timed changes of objects' transforms from a pool of slots. Starting a tween fills a slot,
 * links it at the head of its object's list and appends its index to `order_`; frameStep walks
 * that order, writes the new values and drops what has ended. Ending has two halves: retire
 * unlinks the slot and raises its generation, so handles go inactive at once, while release frees
 * the slot for reuse and runs only inside frameStep. A killed tween therefore keeps its slot until
 * the next pass reaches it.
 */
#include "engine/tween.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/assert.h"

namespace engine {
namespace {

// Frame times summed in floats fall a hair short of round durations (25 steps of 0.02f).
constexpr double kEndEpsilon = 1e-5;

// Maps 0 to 0, 0.5 to 0.75 and 1 to 1, so the motion starts at twice the average speed and comes
// to rest at the end.
float easeOutQuad(float t) { return t * (2.0f - t); }

// The fraction of `s * jumps` is the place within the current arc, and 4f(1 - f) peaks at 1
// halfway through it. With 2 jumps, s = 0.25 gives f = 0.5 and the full `power`, and s = 0.5 gives
// f = 0, back on the ground. With 0 jumps the height stays 0.
float jumpHeight(float s, float power, int jumps) {
  const float along = s * static_cast<float>(jumps);
  const float f = along - std::floor(along);
  return power * 4.0f * f * (1.0f - f);
}

}  // namespace

Tweens& World::tweens() { return service<Tweens>(); }

bool Tween::active() const { return tweens_ != nullptr && tweens_->isActive(index_, generation_); }

// The index is used only once active() has matched the generation; a stale handle would otherwise
// stop whichever tween reuses the slot.
void Tween::kill() {
  if (active()) tweens_->stop(index_);
}

Tweens::Tweens(World& /*world*/) {}

Tween Tweens::move(Object& object, const Vec3& target, float duration) {
  return between(object, Kind::Move, duration, object.position(), target);
}

Tween Tweens::localMove(Object& object, const Vec3& target, float duration) {
  return between(object, Kind::LocalMove, duration, object.localPosition(), target);
}

Tween Tweens::rotate(Object& object, const Vec3& eulerDegrees, float duration) {
  Tween t = start(object, Kind::Rotate, duration);
  // Looked up after start, which may grow `slots_` and move every slot.
  Slot& s = slots_[t.index_];
  s.fromRotation = object.rotation();
  s.toRotation = rotationFor(eulerDegrees);
  return t;
}

Tween Tweens::localRotate(Object& object, const Vec3& eulerDegrees, float duration) {
  Tween t = start(object, Kind::LocalRotate, duration);
  Slot& s = slots_[t.index_];
  s.fromRotation = object.localRotation();
  s.toRotation = rotationFor(eulerDegrees);
  // Must follow the rotationFor call above, which brings `lastLocalRotation_` in step with these
  // angles.
  s.toLocalRotation = lastLocalRotation_;
  return t;
}

Tween Tweens::scale(Object& object, const Vec3& target, float duration) {
  return between(object, Kind::Scale, duration, object.localScale(), target);
}

Tween Tweens::jump(Object& object, const Vec3& target, float power, int jumps, float duration) {
  return arc(between(object, Kind::Jump, duration, object.position(), target), power, jumps);
}

Tween Tweens::localJump(Object& object, const Vec3& target, float power, int jumps,
                        float duration) {
  return arc(between(object, Kind::LocalJump, duration, object.localPosition(), target), power,
             jumps);
}

Tween Tweens::between(Object& object, Kind kind, float duration, const Vec3& from, const Vec3& to) {
  Tween t = start(object, kind, duration);
  Slot& s = slots_[t.index_];
  s.from = from;
  s.to = to;
  return t;
}

Tween Tweens::arc(Tween t, float power, int jumps) {
  Slot& s = slots_[t.index_];
  s.power = power;
  // A negative count becomes 0, which makes the jump a straight line.
  s.jumps = std::max(jumps, 0);
  return t;
}

// The returned reference is to the remembered value, which the next call with other angles
// overwrites, so callers copy it.
const Quat& Tweens::rotationFor(const Vec3& eulerDegrees) {
  // Angles merely equal as floats (-0 and 0) are not taken to give the same quaternion.
  if (!sameBits(eulerDegrees, lastEuler_)) {
    lastEuler_ = eulerDegrees;
    lastRotation_ = quatFromEuler(eulerDegrees);
    lastLocalRotation_ = glm::normalize(lastRotation_);
  }
  return lastRotation_;
}

Tween Tweens::start(Object& object, Kind kind, float duration) {
  std::uint32_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    index = static_cast<std::uint32_t>(slots_.size());
    slots_.emplace_back();
  }
  Slot& s = slots_[index];
  s.object = &object;
  s.handle = object.handleSlot();
  s.watchHandle = object.destroyPending();
  // The generation noted here is what objectAlive later compares; a difference means the object is
  // gone and `s.object` must not be followed.
  if (s.watchHandle) s.handleGeneration = s.handle->generation;
  s.kind = kind;
  s.state = State::Running;
  s.duration = duration;
  s.elapsed = 0.0;
  // A reused slot still holds the height and arc count of an earlier jump.
  s.power = 0.0f;
  s.jumps = 0;

  // The new slot becomes the list head, so an object's list runs newest first; the order of
  // advancing comes from `order_` alone.
  s.prevOfObject = kNone;
  s.nextOfObject = object.tweens_;
  if (object.tweens_ != kNone) slots_[object.tweens_].prevOfObject = index;
  object.tweens_ = index;

  order_.push_back(index);
  ++running_;
  // The generation needs no change here: retire raised it when the slot's last tween ended, so
  // older handles already fail to match.
  return Tween(this, index, s.generation);
}

bool Tweens::isActive(std::uint32_t index, std::uint32_t generation) const {
  return index < slots_.size() && slots_[index].generation == generation &&
         slots_[index].state == State::Running;
}

void Tweens::setCompletion(std::uint32_t index, std::uint32_t generation,
                           TweenCompletion completion) {
  if (!isActive(index, generation)) return;
  Slot& s = slots_[index];
  // Read before the move below, which may leave `completion` empty. An empty completion is
  // recorded as none.
  s.hasCompletion = static_cast<bool>(completion);
  s.completion = std::move(completion);
}

// Takes a running tween out of its object's list and makes its handles inactive. The index stays
// in `order_` and the slot stays off the free list until release.
void Tweens::retire(std::uint32_t index) {
  Slot& s = slots_[index];
  SF_ASSERT(s.state == State::Running && running_ > 0, "only a running tween is retired");
  if (s.prevOfObject != kNone) {
    slots_[s.prevOfObject].nextOfObject = s.nextOfObject;
  } else if (objectAlive(s)) {
    s.object->tweens_ = s.nextOfObject;
  }
  if (s.nextOfObject != kNone) slots_[s.nextOfObject].prevOfObject = s.prevOfObject;
  s.prevOfObject = kNone;
  s.nextOfObject = kNone;
  s.state = State::Stopped;
  ++s.generation;
  --running_;
}

// Ends a tween early: its completion is destroyed without being called, and frameStep releases the
// slot later.
void Tweens::stop(std::uint32_t index) {
  retire(index);
  Slot& s = slots_[index];
  if (!s.hasCompletion) return;
  s.completion.reset();
  s.hasCompletion = false;
}

// Called only by frameStep, for an index it is dropping from `order_`. The slot can be taken again
// by the next start, even one made from the completion that follows.
void Tweens::release(std::uint32_t index) {
  Slot& s = slots_[index];
  SF_ASSERT(s.state != State::Free, "a tween slot goes back to the free list once");
  s.state = State::Free;
  s.object = nullptr;
  free_.push_back(index);
}

// Each stop moves the object's list head on to the next tween, so the loop ends when the list is
// empty.
void Tweens::killAll(Object& object) {
  while (object.tweens_ != kNone) stop(object.tweens_);
}

void Tweens::objectDestroyed(Object& object) { killAll(object); }

void Tweens::frameStep(float dt) {
  // Completions may start tweens (appended past `count`: they advance from the next frame),
  // kill others, or grow the pool, so slots are reached by index and never held across a call.
  const std::size_t count = order_.size();
  // Survivors are packed toward the front in their old order: if the middle of [4, 7, 9] ends, the
  // entries read [4, 9, 9] with `kept` at 2, and the final erase leaves [4, 9].
  std::size_t kept = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t index = order_[i];
    const Slot& peek = slots_[index];
    if (peek.state == State::Running && !objectAlive(peek)) stop(index);
    Slot& s = slots_[index];
    if (s.state != State::Running) {
      release(index);
      continue;
    }
    s.elapsed += dt;
    // Twenty-five steps of 0.02f sum to just under 0.5, and the epsilon ends a 0.5 second tween
    // there instead of a frame later. A duration of 0 goes straight to the end value, so the
    // division below is not reached with it.
    if (s.elapsed + kEndEpsilon < s.duration) {
      apply(s, static_cast<float>(s.elapsed / s.duration));
      order_[kept++] = index;
      continue;
    }
    applyEnd(s);
    // The completion is moved out and the slot given back before the call, so the callback sees
    // its own tween as inactive and may start others, even if that reuses this slot or moves the
    // pool.
    TweenCompletion completion;
    if (s.hasCompletion) {
      completion = std::move(s.completion);
      s.hasCompletion = false;
    }
    retire(index);
    release(index);
    if (completion) completion();
  }
  // Only the entries this pass walked are cut; tweens started by completions sit from `count` on
  // and stay.
  order_.erase(order_.begin() + static_cast<std::ptrdiff_t>(kept),
               order_.begin() + static_cast<std::ptrdiff_t>(count));
}

void Tweens::apply(const Slot& s, float progress) {
  SF_ASSERT(objectAlive(s), "a tween is applied only while its object exists");
  Object& o = *s.object;
  switch (s.kind) {
    case Kind::Move: o.setPosition(glm::mix(s.from, s.to, easeOutQuad(progress))); break;
    case Kind::LocalMove: o.setLocalPosition(glm::mix(s.from, s.to, easeOutQuad(progress))); break;
    case Kind::Scale: o.setLocalScale(glm::mix(s.from, s.to, easeOutQuad(progress))); break;
    case Kind::Rotate:
      o.setRotation(glm::slerp(s.fromRotation, s.toRotation, easeOutQuad(progress)));
      break;
    case Kind::LocalRotate:
      o.setLocalRotation(glm::slerp(s.fromRotation, s.toRotation, easeOutQuad(progress)));
      break;
    case Kind::Jump:
    case Kind::LocalJump: {
      // Jumps use the plain progress, not the eased one, so all arcs take equal time. The arc
      // height is added to the straight line between the two ends.
      Vec3 p = glm::mix(s.from, s.to, progress);
      p.y += jumpHeight(progress, s.power, s.jumps);
      if (s.kind == Kind::Jump) {
        o.setPosition(p);
      } else {
        o.setLocalPosition(p);
      }
      break;
    }
  }
}

// Writes the stored target instead of blending at progress 1, so no rounding is left in the final
// value.
void Tweens::applyEnd(const Slot& s) {
  SF_ASSERT(objectAlive(s), "a tween is applied only while its object exists");
  Object& o = *s.object;
  switch (s.kind) {
    case Kind::Move:
    case Kind::Jump: o.setPosition(s.to); break;
    case Kind::LocalMove:
    case Kind::LocalJump: o.setLocalPosition(s.to); break;
    case Kind::Scale: o.setLocalScale(s.to); break;
    case Kind::Rotate: o.setRotation(s.toRotation); break;
    // This value was normalized once in rotationFor, so it goes through the setter for normalized
    // rotations.
    case Kind::LocalRotate: o.setNormalizedLocalRotation(s.toLocalRotation); break;
  }
}

}  // namespace engine
