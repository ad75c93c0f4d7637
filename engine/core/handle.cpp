/*
 * Recycles handle slots, last released first, and grows the deque only when none is free.
 */
#include "engine/core/handle.h"

#include "engine/core/assert.h"

namespace engine {

HandleSlot* HandleTable::acquire(void* target) {
  SF_ASSERT(target != nullptr, "a handle slot is taken for something that exists");
  HandleSlot* slot;
  if (!free_.empty()) {
    slot = free_.back();
    free_.pop_back();
    SF_ASSERT(slot->target == nullptr, "a free handle slot points at nothing");
  } else {
    slot = &slots_.emplace_back();
  }
  slot->target = target;
  return slot;
}

void HandleTable::release(HandleSlot* slot) {
  SF_ASSERT(slot->target != nullptr, "a handle slot is released once: its generation moves once");
  slot->target = nullptr;
  // A Ref made at generation 4 stops matching once this reads 5, even after the slot gets a new
  // target.
  ++slot->generation;
  free_.push_back(slot);
}

}  // namespace engine
