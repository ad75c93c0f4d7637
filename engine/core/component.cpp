/*
 * Routes enabling and sequence calls through the owning object's world.
 */
#include "engine/core/component.h"

#include "engine/core/world.h"
#include "engine/sequence.h"

namespace engine {

void Component::setEnabled(bool enabled) {
  // Setting the current value again queues no start, wakes no ticks and touches nothing.
  if (enabled == enabled_) return;
  if (enabled) {
    object_->world().mayStart(*this);
    object_->world().wakeTicks();
  }
  enabled_ = enabled;
  object_->touch();
}

void Component::startSequence(Sequence sequence) {
  world().sequences().start(*this, std::move(sequence));
}

void Component::stopAllSequences() {
  if (Sequences* s = world().findService<Sequences>()) s->stopAll(*this);
}

}  // namespace engine
