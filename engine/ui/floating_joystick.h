#pragma once
// The floating joystick: it appears where the pointer goes down and reports how far, and
// which way, the pointer has been dragged from there.
//
// Deflection is a vector in the unit disc: (pointer - press point) / radius, with screen y
// flipped so that dragging up gives positive vertical, clamped to length 1; a length below
// `deadZone` reads as 0. Pointer coordinates are reference-screen pixels (see canvas.h).
//
// Direct input wins: while Input::horizontal or Input::vertical is non-zero (keyboard,
// tests, the autoplay bot) the joystick reports those, clamped to the unit disc, with no dead
// zone, and a pointer drag under way is followed quietly and takes over again once both are
// back at 0. A press that lands on a button (buttonAt) belongs to the button: the joystick
// ignores it until the pointer comes up.
//
// The values are computed from the current Input whenever they are read, so a physics tick
// and the frame tick of the same frame see the same deflection. The press point is taken on
// the first read or frame tick that sees the pointer held after a release.

#include <cstdint>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class FloatingJoystick : public Component {
 public:
  static constexpr std::string_view kTypeName = "FloatingJoystick";

  /// Drag distance for full deflection, in reference pixels.
  float radius = 150.0f;
  /// Deflection length in [0, 1] under which a drag reads as 0.
  float deadZone = 0.0f;

  template <class V>
  void fields(V& v) {
    v("radius", radius);
    v("deadZone", deadZone);
  }

  /// Horizontal deflection in [-1, 1], positive to the right.
  float horizontal() const { return deflection().x; }
  /// Vertical deflection in [-1, 1], positive upward on the screen.
  float vertical() const { return deflection().y; }
  /// Both at once.
  Vec2 deflection() const;
  /// True while a pointer drag drives the joystick (drawing shows it then).
  bool pressed() const;
  /// The press point in reference pixels; meaningful while pressed().
  Vec2 origin() const;
  /// Where the knob is drawn: the press point moved by the deflection, in reference pixels.
  Vec2 knob() const;

  void onFrame() override;

 private:
  // Follows the pointer's press and release; gives the same result however often it runs
  // on one Input, so the readers may call it in any order.
  void track() const;
  Vec2 dragDeflection() const;

  mutable bool pressed_ = false;
  // The pointer went down on a button; ignored until it comes up.
  mutable bool blocked_ = false;
  mutable Vec2 origin_{0.0f};
  static constexpr std::uint64_t kNoFrame = ~std::uint64_t{0};
  mutable std::uint64_t pressSeenAtFrame_ = kNoFrame;
};

}  // namespace engine
