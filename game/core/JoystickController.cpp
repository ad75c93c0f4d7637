#include "game/core/JoystickController.h"

#include "engine/world.h"
#include "game/carry/ObjeToplamaPlayer.h"
#include "game/core/GameController.h"

namespace game {

void JoystickController::onPhysics() {
  if (!_rigidbody) return;
  engine::Body& body = *_rigidbody;
  const GameController* game = GameController::instance;
  if (game == nullptr || !game->isContinue || game->_kameraHareketli) {
    body.setVelocity(engine::Vec3(0.0f));
    return;
  }
  const float h = _floatingJoystick ? _floatingJoystick->horizontal() : 0.0f;
  const float v = _floatingJoystick ? _floatingJoystick->vertical() : 0.0f;
  body.setVelocity({h * _speed, body.velocity().y, v * _speed});
  const engine::Vec3 velocity = body.velocity();
  if (h != 0.0f || v != 0.0f) {
    object().setRotation(engine::lookRotation(velocity, engine::Vec3(0, 1, 0)));
  }
  _velocityX = velocity.x;
  _velocityZ = velocity.z;

  const auto* bag = bag_.on(&object());
  const int carried = bag != nullptr ? static_cast<int>(bag->_cantadakilerinSayisiIcinListe.size()) : 0;
  chooseAnimation(velocity.x != 0.0f || velocity.z != 0.0f, carried);
}

void JoystickController::chooseAnimation(bool moves, int carried) {
  if (!_animator) return;
  engine::Animator& a = *_animator;
  if (!moves && carried >= 1) {
    a.setBool("carryrun", false);
    a.setBool("run", false);
    a.setBool("carryidle", true);
  } else if (!moves) {
    a.setBool("run", false);
    a.setBool("carryrun", false);
    a.setBool("carryidle", false);
  } else if (carried >= 1) {
    a.setBool("carryidle", false);
    a.setBool("carryrun", true);
    a.setBool("run", false);
  } else {
    a.setBool("carryidle", false);
    a.setBool("carryrun", false);
    a.setBool("run", true);
  }
}

}  // namespace game
