/*
 * Ages by each frame's time and destroys its own object once `duration` is reached.
 */
#include "engine/effect.h"

#include <algorithm>

#include "engine/core/world.h"

namespace engine {

float Effect::progress() const {
  // A zero duration reads as finished, avoiding the division.
  return duration > 0.0f ? std::clamp(age_ / duration, 0.0f, 1.0f) : 1.0f;
}

void Effect::onStart() { age_ = 0.0f; }

void Effect::onFrame() {
  age_ += world().deltaTime();
  if (age_ >= duration) world().destroy(object());
}

}  // namespace engine
