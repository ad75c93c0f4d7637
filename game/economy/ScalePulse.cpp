/*
 * Chains two scale tweens; the second starts in the first's completion callback, which holds a
 * handle because the object may be gone by then.
 */
#include "game/economy/ScalePulse.h"

#include "engine/tween.h"

namespace game {

void scalePulse(engine::Object& object, float peak, float halfDuration) {
  const engine::Ref<engine::Object> target(object);
  object.world()
      .tweens()
      .scale(object, engine::Vec3(peak), halfDuration)
      .onComplete([target, halfDuration] {
        if (engine::Object* o = target.get())
          o->world().tweens().scale(*o, engine::Vec3(1.0f), halfDuration);
      });
}

}  // namespace game
