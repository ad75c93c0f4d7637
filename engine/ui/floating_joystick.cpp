/*
 * Turns the pointer's drag, or direct input when there is some, into a deflection. Each public
 * reader first calls track(), which brings the press state up to date with the current Input, so
 * no reader depends on onFrame having run.
 */
#include "engine/ui/floating_joystick.h"

#include "engine/core/world.h"
#include "engine/ui/button.h"

namespace engine {
namespace {

Vec2 clampToUnitDisc(const Vec2& v) {
  const float length = glm::length(v);
  // Dividing only when longer than 1 also keeps a zero vector from being divided by its length.
  return length > 1.0f ? v / length : v;
}

}  // namespace

void FloatingJoystick::track() const {
  const Input& input = world().input();
  const Vec2 pointer(input.pointerX, input.pointerY);
  if (!input.pointerHeld) {
    pressed_ = false;
    blocked_ = false;
    pressSeenAtFrame_ = kNoFrame;
    return;
  }
  if (input.pointerDown) {
    // The button test walks the UI; once per press is enough.
    if (pressSeenAtFrame_ == world().frameCount()) return;
    // Marks this frame's press as handled, so later reads in the frame keep the first decision and
    // origin.
    pressSeenAtFrame_ = world().frameCount();
    blocked_ = buttonAt(world(), pointer) != nullptr;
    pressed_ = !blocked_;
    if (pressed_) origin_ = pointer;
    return;
  }
  // The pointer is held but its press was not seen, so the drag starts from where it is now.
  if (!pressed_ && !blocked_) {
    pressed_ = true;
    origin_ = pointer;
  }
}

Vec2 FloatingJoystick::dragDeflection() const {
  if (!pressed_ || radius <= 0.0f) return Vec2(0.0f);
  const Input& input = world().input();
  const Vec2 drag(input.pointerX - origin_.x, origin_.y - input.pointerY);
  const Vec2 d = clampToUnitDisc(drag / radius);
  return glm::length(d) < deadZone ? Vec2(0.0f) : d;
}

Vec2 FloatingJoystick::deflection() const {
  // Runs even when direct input wins below, so the drag stays current for when it takes over.
  track();
  const Input& input = world().input();
  if (input.horizontal != 0.0f || input.vertical != 0.0f) {
    return clampToUnitDisc(Vec2(input.horizontal, input.vertical));
  }
  return dragDeflection();
}

bool FloatingJoystick::pressed() const {
  track();
  return pressed_;
}

Vec2 FloatingJoystick::origin() const {
  track();
  return origin_;
}

Vec2 FloatingJoystick::knob() const {
  track();
  const Vec2 d = dragDeflection();
  // Flips y back to screen direction. A 300 pixel drag with radius 150 leaves the knob 150 pixels
  // from the origin.
  return origin_ + Vec2(d.x, -d.y) * radius;
}

void FloatingJoystick::onFrame() { track(); }

}  // namespace engine
