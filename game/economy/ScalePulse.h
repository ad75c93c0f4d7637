#pragma once
// A pop of an object's scale: out to a peak and back to 1, as the money icon and bought
// things show it.

#include "engine/core/object.h"

namespace game {

/// Scales `object` to `peak` on all axes in `halfDuration` seconds, then back to 1 in as
/// long. The tweens belong to the world and stop if the object goes.
void scalePulse(engine::Object& object, float peak, float halfDuration);

}  // namespace game
