/*
 * On each physics tick, reads the stick, sets the body's velocity and facing from it, then picks
 * the animation from that velocity and the bag's load. A missing joystick counts as a centred one,
 * and a missing bag as an empty one.
 */
#include "game/core/JoystickController.h"

#include "engine/core/world.h"
#include "game/carry/ObjeToplamaPlayer.h"
#include "game/core/GameController.h"

namespace game {

void JoystickController::onPhysics() {
  if (!_rigidbody) return;
  engine::Body& body = *_rigidbody;
  const GameController* game = GameController::instance(world());
  if (game == nullptr || !game->isContinue || game->_kameraHareketli) {
    // Stops vertical motion too. Returning here leaves the animation flags and
    // _velocityX/_velocityZ as the last free tick set them.
    body.setVelocity(engine::Vec3(0.0f));
    return;
  }
  const float h = _floatingJoystick ? _floatingJoystick->horizontal() : 0.0f;
  const float v = _floatingJoystick ? _floatingJoystick->vertical() : 0.0f;
  // The vertical speed is carried over, so steering does not cancel a fall.
  body.setVelocity({h * _speed, body.velocity().y, v * _speed});
  const engine::Vec3 velocity = body.velocity();
  // A centred stick keeps the last facing, as there is no direction to turn to.
  if (h != 0.0f || v != 0.0f) {
    object().setRotation(engine::lookRotation(velocity, engine::Vec3(0, 1, 0)));
  }
  _velocityX = velocity.x;
  _velocityZ = velocity.z;

  const auto* bag = bag_.on(&object());
  const int carried =
      bag != nullptr ? static_cast<int>(bag->_cantadakilerinSayisiIcinListe.size()) : 0;
  chooseAnimation(velocity.x != 0.0f || velocity.z != 0.0f, carried);
}

void JoystickController::chooseAnimation(bool moves, int carried) {
  engine::Animator* const a = _animator.get();
  if (a == nullptr) return;
  if (!moves && carried >= 1) {
    flags_.set(a, kCarryRun, false);
    flags_.set(a, kRun, false);
    flags_.set(a, kCarryIdle, true);
  } else if (!moves) {
    // Standing empty-handed has no flag of its own: it is all three cleared.
    flags_.set(a, kRun, false);
    flags_.set(a, kCarryRun, false);
    flags_.set(a, kCarryIdle, false);
  } else if (carried >= 1) {
    flags_.set(a, kCarryIdle, false);
    flags_.set(a, kCarryRun, true);
    flags_.set(a, kRun, false);
  } else {
    flags_.set(a, kCarryIdle, false);
    flags_.set(a, kCarryRun, false);
    flags_.set(a, kRun, true);
  }
}

}  // namespace game
