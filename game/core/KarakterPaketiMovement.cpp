/*
 * Steps the object along its own z axis by _speed times deltaTime, so distance follows elapsed
 * time.
 */
#include "game/core/KarakterPaketiMovement.h"

#include "engine/core/world.h"
#include "game/core/GameController.h"

namespace game {

void KarakterPaketiMovement::onPhysics() {
  if (!GameController::running(world())) return;
  object().translate({0, 0, world().deltaTime() * _speed}, engine::Space::Self);
}

}  // namespace game
