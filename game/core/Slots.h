#pragma once
// A slot is a scene object that holds at most one item as its child. Counting and recording
// look for exactly one child; a place takes an item only while it has none. The scene may
// briefly give a slot a second child (an item landing where one already lies): such a slot is
// neither holding nor free.

#include "engine/core/object.h"

namespace game {

/// True for a slot with exactly one child, its item; false for null.
inline bool holdsItem(const engine::Object* slot) {
  return slot != nullptr && slot->childCount() == 1;
}

/// True for a slot with no children; false for null.
inline bool isFreeSlot(const engine::Object* slot) {
  return slot != nullptr && slot->childCount() == 0;
}

}  // namespace game
