/*
 * Hands out and recycles watch tags and the lists of further ids: add fills an object's entry, and
 * remove empties it and frees both for reuse.
 */
#include "engine/physics/detail/volume_tags.h"

#include <algorithm>

namespace engine {

void VolumeTags::add(Object& object, int id) {
  std::uint16_t tag = object.watchTag();
  if (tag == 0) {
    if (!freeTags_.empty()) {
      tag = freeTags_.back();
      freeTags_.pop_back();
    } else if (entries_.size() + 1 < kUntagged) {
      entries_.emplace_back();
      // The entry's index plus one, since tag 0 means none: the first entry gets tag 1.
      tag = static_cast<std::uint16_t>(entries_.size());
    } else {
      tag = kUntagged;
    }
    object.watch(tag);
  }
  if (tag == kUntagged) return;
  Entry& e = entries_[tag - 1u];
  if (e.first < 0) {
    e.first = id;
    return;
  }
  if (e.more < 0) {
    if (freeMore_.empty()) {
      e.more = static_cast<int>(more_.size());
      more_.emplace_back();
    } else {
      e.more = freeMore_.back();
      freeMore_.pop_back();
    }
  }
  more_[static_cast<std::size_t>(e.more)].push_back(id);
}

void VolumeTags::remove(Object& object, int id) {
  const std::uint16_t tag = object.watchTag();
  if (tag == 0 || tag == kUntagged) return;
  Entry& e = entries_[tag - 1u];
  if (e.more >= 0) {
    std::vector<int>& more = more_[static_cast<std::size_t>(e.more)];
    if (e.first == id) {
      // Keeps first filled while a list exists: with first 4 and more {7, 9}, removing 4 leaves 9
      // and {7}.
      e.first = more.back();
      more.pop_back();
    } else {
      std::erase(more, id);
    }
    if (more.empty()) {
      freeMore_.push_back(e.more);
      e.more = -1;
    }
    return;
  }
  if (e.first != id) return;
  // No list is left here, so the entry goes back blank for the tag's next object.
  e.first = -1;
  freeTags_.push_back(tag);
  object.watch(0);
}

}  // namespace engine
