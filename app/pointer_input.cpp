/*
 * Turns pointer events, which may arrive several per frame, into one state per apply call. A press
 * and release between two calls is stretched over two frames, pressed and then released, so the
 * game still sees the tap.
 */
#include "app/pointer_input.h"

namespace app {

void PointerInput::press(const engine::Vec2& point) {
  held_ = true;
  point_ = point;
  pressPoint_ = point;
}

void PointerInput::move(const engine::Vec2& point) {
  if (held_) point_ = point;
}

void PointerInput::release(const engine::Vec2& point) {
  if (!held_) return;
  held_ = false;
  point_ = point;
  // No frame has shown this press yet, so apply must replay it.
  if (!shownHeld_) tapped_ = true;
}

void PointerInput::cancel() { release(point_); }

void PointerInput::apply(engine::Input& input) {
  if (releasePending_) {
    releasePending_ = false;
    shownHeld_ = false;
    input.setPointer(false, point_.x, point_.y);
    return;
  }
  if (tapped_) {
    tapped_ = false;
    releasePending_ = true;
    shownHeld_ = true;
    input.setPointer(true, pressPoint_.x, pressPoint_.y);
    return;
  }
  shownHeld_ = held_;
  input.setPointer(held_, point_.x, point_.y);
}

}  // namespace app
