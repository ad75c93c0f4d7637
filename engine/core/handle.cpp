#include "engine/core/handle.h"

namespace engine {

HandleSlot* HandleTable::acquire(void* target) {
  HandleSlot* slot;
  if (!free_.empty()) {
    slot = free_.back();
    free_.pop_back();
  } else {
    slot = &slots_.emplace_back();
  }
  slot->target = target;
  return slot;
}

void HandleTable::release(HandleSlot* slot) {
  slot->target = nullptr;
  ++slot->generation;
  free_.push_back(slot);
}

}  // namespace engine
