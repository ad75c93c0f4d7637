/*
 * Compares the pointer's x with that of the previous frame while it is held, and keeps the
 * difference for SwerveMovement to read.
 */
#include "game/core/SwerveInputSystem.h"

#include "engine/core/world.h"

namespace game {

void SwerveInputSystem::onFrame() {
  const engine::Input& input = world().input();
  if (input.pointerDown) {
    // A press only sets the baseline, so the first held frame measures from the touch point and
    // not from an earlier drag.
    _lastFrameFingerPositionX = input.pointerX;
  } else if (input.pointerHeld) {
    _moveFactorX = input.pointerX - _lastFrameFingerPositionX;
    _lastFrameFingerPositionX = input.pointerX;
  } else if (input.pointerUp) {
    _moveFactorX = 0.0f;
  }
}

}  // namespace game
