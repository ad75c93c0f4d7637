#pragma once
// The primary pointer (first finger or left mouse button) as the world reads it: one state a
// frame, in reference-screen pixels. Events arrive between frames, several at a time; a
// press and release that both land before one frame still reach the game as a press on that
// frame and a release on the next, so a quick tap on a button is never lost.

#include "engine/core/math.h"
#include "engine/input.h"

namespace app {

class PointerInput {
 public:
  /// The pointer went down at `point` (reference pixels).
  void press(const engine::Vec2& point);
  /// The pointer moved; ignored while it is up.
  void move(const engine::Vec2& point);
  /// The pointer came up at `point`.
  void release(const engine::Vec2& point);
  /// The pointer is lost (the window lost focus): up where it was.
  void cancel();
  /// Gives `input` the pointer's state for the frame about to run; call once a frame.
  void apply(engine::Input& input);

  bool held() const { return held_; }

 private:
  bool held_ = false;
  // What the last apply() told the world.
  bool shownHeld_ = false;
  // Went down and up again before any frame saw it down.
  bool tapped_ = false;
  bool releasePending_ = false;
  engine::Vec2 point_{0.0f};
  engine::Vec2 pressPoint_{0.0f};
};

}  // namespace app
