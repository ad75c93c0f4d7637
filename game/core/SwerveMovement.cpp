/*
 * On each frame of the running game, shifts the object along its own x axis by the drag factor,
 * then limits its distance from the centre.
 */
#include "game/core/SwerveMovement.h"

#include "engine/core/world.h"
#include "game/core/GameController.h"

namespace game {

void SwerveMovement::onCreate() { _swerveInputSystem = object().getComponent<SwerveInputSystem>(); }

void SwerveMovement::onFrame() {
  if (!GameController::running(world())) return;
  if (_getPoint) centerPosition = _getPoint->position();
  const float factor = _swerveInputSystem ? _swerveInputSystem->MoveFactorX() : 0.0f;
  object().translate({world().deltaTime() * swerveSpeed * factor, 0, 0}, engine::Space::Self);
  const engine::Vec3 position = object().position();
  const float d = glm::length(position - centerPosition);
  // Scaling the offset keeps its direction: with radius 2 and distance 4 it is halved, which puts
  // the object on the circle's edge.
  if (d > _radius) {
    object().setPosition(centerPosition + (position - centerPosition) * (_radius / d));
  }
}

}  // namespace game
