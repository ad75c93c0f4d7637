/*
 * Sorts boxes into buckets by the x/z cells they cover, height playing no part, and keeps those
 * too large for that in a separate list. Each box is stored a margin larger than given, so a small
 * move changes nothing. The entry remembers the cells and list chosen by bin, and unbin relies on
 * them to find the box again.
 */
#include "engine/physics/triggers/trigger_grid.h"

#include <algorithm>

namespace engine {

TriggerGrid::TriggerGrid() : buckets_(kFirstBuckets) {}

void TriggerGrid::bin(int id) {
  Entry& e = entries_[static_cast<std::size_t>(id)];
  e.cells = rangeOf(e.lo, e.hi);
  e.large = isLarge(e.cells);
  if (e.large) {
    large_.push_back(id);
    return;
  }
  for (int x = e.cells.x0; x <= e.cells.x1; ++x) {
    for (int z = e.cells.z0; z <= e.cells.z1; ++z) {
      std::vector<Slot>& b = bucket(x, z);
      // Cells that share a bucket list the box once.
      if (std::none_of(b.begin(), b.end(), [id](const Slot& s) { return s.id == id; })) {
        b.push_back(Slot{e.lo, e.hi, id});
      }
    }
  }
}

// Works from the cells and large flag that bin stored, so it must run before bin or a reset
// overwrites them.
void TriggerGrid::unbin(int id) {
  const Entry& e = entries_[static_cast<std::size_t>(id)];
  if (e.large) {
    const auto it = std::find(large_.begin(), large_.end(), id);
    if (it != large_.end()) {
      *it = large_.back();
      large_.pop_back();
    }
    return;
  }
  for (int x = e.cells.x0; x <= e.cells.x1; ++x) {
    for (int z = e.cells.z0; z <= e.cells.z1; ++z) {
      std::vector<Slot>& b = bucket(x, z);
      const auto it = std::find_if(b.begin(), b.end(), [id](const Slot& s) { return s.id == id; });
      // An earlier cell sharing this bucket already took the box out.
      if (it == b.end()) continue;
      *it = b.back();
      b.pop_back();
    }
  }
}

// Slots carry copies of the bounds, which must follow the entry; valid only while the cells stay
// the same.
void TriggerGrid::reshape(int id) {
  const Entry& e = entries_[static_cast<std::size_t>(id)];
  for (int x = e.cells.x0; x <= e.cells.x1; ++x) {
    for (int z = e.cells.z0; z <= e.cells.z1; ++z) {
      for (Slot& s : bucket(x, z)) {
        if (s.id == id) {
          s.lo = e.lo;
          s.hi = e.hi;
        }
      }
    }
  }
}

int TriggerGrid::add(const Vec3& lo, const Vec3& hi, void* data) {
  int id;
  if (!free_.empty()) {
    id = free_.back();
    free_.pop_back();
  } else {
    id = static_cast<int>(entries_.size());
    entries_.emplace_back();
    stamps_.push_back(0);
  }
  // The new entry is not yet marked used, so grow skips it and the bin below places it once.
  if (2 * size() > buckets_.size()) grow();
  Entry& e = entries_[static_cast<std::size_t>(id)];
  e.lo = lo - Vec3(kMargin);
  e.hi = hi + Vec3(kMargin);
  e.data = data;
  e.used = true;
  stamps_[static_cast<std::size_t>(id)] = 0;
  bin(id);
  return id;
}

// Returns true when the stored box was renewed. With a margin of 1, a box given as 0..2 is kept as
// -1..3, so moving to 0.5..2.5 returns false.
bool TriggerGrid::move(int id, const Vec3& lo, const Vec3& hi) {
  Entry& e = entries_[static_cast<std::size_t>(id)];
  if (e.lo.x <= lo.x && e.lo.y <= lo.y && e.lo.z <= lo.z && hi.x <= e.hi.x && hi.y <= e.hi.y &&
      hi.z <= e.hi.z) {
    return false;
  }
  const Vec3 nextLo = lo - Vec3(kMargin);
  const Vec3 nextHi = hi + Vec3(kMargin);
  if (!e.large && rangeOf(nextLo, nextHi) == e.cells) {
    e.lo = nextLo;
    e.hi = nextHi;
    reshape(id);
    return true;
  }
  unbin(id);
  e.lo = nextLo;
  e.hi = nextHi;
  bin(id);
  return true;
}

void TriggerGrid::grow() {
  for (std::vector<Slot>& b : buckets_) b.clear();
  buckets_.resize(2 * buckets_.size());
  for (std::size_t id = 0; id < entries_.size(); ++id) {
    // Large boxes stay in their own list; binning them again would list them twice.
    if (entries_[id].used && !entries_[id].large) bin(static_cast<int>(id));
  }
}

void TriggerGrid::remove(int id) {
  Entry& e = entries_[static_cast<std::size_t>(id)];
  // A second removal must not put the id on the free list twice.
  if (!e.used) return;
  unbin(id);
  e = Entry{};
  free_.push_back(id);
}

}  // namespace engine
