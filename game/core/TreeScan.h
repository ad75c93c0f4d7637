#pragma once
// Tells a tick whether what it found by reading the children of a list of objects may still
// stand: the world's tree has not changed (World::hierarchyVersion()) and the list is the one
// scanned (same storage, same length). Input areas and truck zones look at dozens of slots on
// every step, where the items in them change a few times a second.
//
// A list whose entries are replaced in place, keeping its length, is not noticed: the lists
// this serves are scene fields, set before the first tick.

#include <cstddef>
#include <cstdint>

#include "engine/core/world.h"

namespace game {

class TreeScan {
 public:
  /// True when `list` must be scanned again in `world`; from then on it counts as scanned.
  template <class List>
  bool due(const engine::World& world, const List& list) {
    const Key now{world.hierarchyVersion(), static_cast<const void*>(list.data()), list.size()};
    if (scanned_ && now == key_) return false;
    key_ = now;
    scanned_ = true;
    return true;
  }

 private:
  struct Key {
    std::uint64_t hierarchy = 0;
    const void* storage = nullptr;
    std::size_t size = 0;
    bool operator==(const Key&) const = default;
  };
  Key key_;
  bool scanned_ = false;
};

}  // namespace game
