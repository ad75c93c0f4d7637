#pragma once
// Which volumes an object bears, found from the object's watch tag alone.
//
// Physics tags each object that bears volumes (Object::watch) with its place in a table, so
// that an object on the world's list of changed objects names its volumes without a look at
// its components. Most objects bear one volume, so the table holds the first and keeps any
// further ones in a list of their own, and stays small and dense. Past the last tag an object
// is watched untagged, and its components are searched.

#include <cstdint>
#include <vector>

#include "engine/core/object.h"

namespace engine {

class VolumeTags {
 public:
  /// Notes that `object` bears volume `id`; its first volume tags the object.
  void add(Object& object, int id);
  /// Forgets volume `id` of `object`; its last volume takes the tag off the object.
  void remove(Object& object, int id);

  /// Calls `visit(id)` for every volume `object` bears and returns true; returns false,
  /// visiting none, for an object watched untagged, whose components must be searched.
  template <class Visit>
  bool forEach(const Object& object, Visit&& visit) const {
    const std::uint16_t tag = object.watchTag();
    if (tag == kUntagged) return false;
    if (tag == 0) return true;
    const Entry& e = entries_[tag - 1u];
    if (e.first >= 0) visit(e.first);
    if (e.more >= 0) {
      for (const int id : more_[static_cast<std::size_t>(e.more)]) visit(id);
    }
    return true;
  }

 private:
  static constexpr std::uint16_t kUntagged = UINT16_MAX;

  // What a tag names: the object's first volume, and any further ones in a list of their own.
  struct Entry {
    int first = -1;
    int more = -1;  // the list in more_, or -1
  };
  std::vector<Entry> entries_;  // by tag - 1
  std::vector<std::uint16_t> freeTags_;
  std::vector<std::vector<int>> more_;
  std::vector<int> freeMore_;
};

}  // namespace engine
