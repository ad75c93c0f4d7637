#pragma once
// Turns the floating joystick's deflection into the player's velocity, facing and animation.

#include <string_view>

#include "engine/animator.h"
#include "engine/core/component.h"
#include "engine/physics/body.h"
#include "engine/ui/floating_joystick.h"
#include "game/core/AnimatorFlags.h"
#include "game/core/CachedComponent.h"

namespace game {

class ObjeToplamaPlayer;

class JoystickController : public engine::Component {
 public:
  static constexpr std::string_view kTypeName = "JoystickController";

  float _speed = 0.0f;
  engine::Ref<engine::FloatingJoystick> _floatingJoystick;
  engine::Ref<engine::Body> _rigidbody;
  engine::Ref<engine::Animator> _animator;
  /// The body's velocity as set on the last tick the character was free to move.
  float _velocityX = 0.0f;
  float _velocityZ = 0.0f;

  template <class V>
  void fields(V& v) {
    v("_speed", _speed);
    v("_floatingJoystick", _floatingJoystick);
    v("_rigidbody", _rigidbody);
    v("_animator", _animator);
    v("_velocityX", _velocityX);
    v("_velocityZ", _velocityZ);
  }

  void onPhysics() override;

 private:
  void chooseAnimation(bool moves, int carried);

  // The character's bag, whose load picks the carrying animations on every tick.
  CachedComponent<ObjeToplamaPlayer> bag_;
  enum Flag : std::size_t { kRun, kCarryRun, kCarryIdle };
  AnimatorFlags<3> flags_{{"run", "carryrun", "carryidle"}};
};

}  // namespace game
