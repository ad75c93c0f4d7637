#pragma once
// The broadphase of trigger pairs: boxes binned on a uniform grid over the floor (x and z),
// asked once per step by each listener for the boxes that meet its bounds.
//
// A box is kept a margin larger than what it holds and binned again only once its content
// leaves it, so an item carried about costs a containment test on most steps. Cells hash into
// a fixed table; cells far apart may share a bucket, which only adds candidates that the box
// test turns away. A box over very many cells is kept in a list that every query tests.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/core/math.h"

namespace engine {

class TriggerGrid {
 public:
  /// Edge of a grid cell, in world units.
  static constexpr float kCell = 4.0f;
  /// How far content may move inside its box before the box is renewed.
  static constexpr float kMargin = 0.5f;

  TriggerGrid();

  /// Adds a box around `lo`..`hi` that stands for `data`; returns its id.
  int add(const Vec3& lo, const Vec3& hi, void* data);
  /// The content of box `id` is now `lo`..`hi`. Returns true when the box was renewed (the
  /// content left it), false when it still holds the content as it was.
  bool move(int id, const Vec3& lo, const Vec3& hi);
  void remove(int id);

  /// Calls `visit(data)` once for every box that meets `lo`..`hi` (touching counts).
  template <class Visit>
  void query(const Vec3& lo, const Vec3& hi, Visit&& visit);

  std::size_t size() const { return entries_.size() - free_.size(); }

  /// The box kept for `id`: its content's bounds and the margin around them.
  const Vec3& boxLo(int id) const { return entries_[static_cast<std::size_t>(id)].lo; }
  const Vec3& boxHi(int id) const { return entries_[static_cast<std::size_t>(id)].hi; }

 private:
  struct Range {
    int x0 = 0, z0 = 0, x1 = -1, z1 = -1;
    bool operator==(const Range&) const = default;
  };
  struct Entry {
    Vec3 lo{0.0f};
    Vec3 hi{0.0f};
    void* data = nullptr;
    Range cells;
    bool large = false;
    bool used = false;
  };
  // A bucket keeps a copy of each box, so that a query reads one run of memory.
  struct Slot {
    Vec3 lo;
    Vec3 hi;
    int id;
    bool meets(const Vec3& l, const Vec3& h) const {
      return lo.x <= h.x && l.x <= hi.x && lo.y <= h.y && l.y <= hi.y && lo.z <= h.z && l.z <= hi.z;
    }
  };

  // The table starts at this many buckets and doubles to stay at least twice the boxes, so
  // that a larger floor does not crowd more cells into each bucket.
  static constexpr std::size_t kFirstBuckets = 512;  // a power of two
  // Boxes (and queries) over more cells than this are not binned: a 64-unit floor still is,
  // so that ten floors side by side are not tested by every query.
  static constexpr int kMostCells = 256;
  // Cell coordinates stay within this, so a far or broken position cannot overflow them.
  static constexpr float kFarthestCell = 1.0e6f;

  static int cellOf(float v);
  static Range rangeOf(const Vec3& lo, const Vec3& hi);
  static bool isLarge(const Range& r);
  std::vector<Slot>& bucket(int x, int z);
  bool firstMeeting(int id);
  void bin(int id);
  void unbin(int id);
  void reshape(int id);
  void grow();

  std::vector<Entry> entries_;
  std::vector<std::uint32_t> stamps_;  // per box, the last query that met it
  std::vector<int> free_;
  std::vector<std::vector<Slot>> buckets_;
  std::vector<int> large_;
  std::uint32_t stamp_ = 0;
};

inline int TriggerGrid::cellOf(float v) {
  float c = v * (1.0f / kCell);
  // Written so that NaN lands on the lower bound.
  if (!(c > -kFarthestCell)) c = -kFarthestCell;
  if (!(c < kFarthestCell)) c = kFarthestCell;
  // Rounds toward minus infinity without a call to floor.
  const int i = static_cast<int>(c);
  return c < static_cast<float>(i) ? i - 1 : i;
}

inline TriggerGrid::Range TriggerGrid::rangeOf(const Vec3& lo, const Vec3& hi) {
  return Range{cellOf(lo.x), cellOf(lo.z), cellOf(hi.x), cellOf(hi.z)};
}

inline bool TriggerGrid::isLarge(const Range& r) {
  const long long cells =
      (static_cast<long long>(r.x1) - r.x0 + 1) * (static_cast<long long>(r.z1) - r.z0 + 1);
  return cells > kMostCells;
}

inline std::vector<TriggerGrid::Slot>& TriggerGrid::bucket(int x, int z) {
  const auto h =
      (static_cast<std::uint32_t>(x) * 73856093u) ^ (static_cast<std::uint32_t>(z) * 19349663u);
  return buckets_[h & (buckets_.size() - 1)];
}

// Boxes over several cells sit in several buckets; the stamp lets a query meet each once.
inline bool TriggerGrid::firstMeeting(int id) {
  std::uint32_t& seen = stamps_[static_cast<std::size_t>(id)];
  if (seen == stamp_) return false;
  seen = stamp_;
  return true;
}

template <class Visit>
void TriggerGrid::query(const Vec3& lo, const Vec3& hi, Visit&& visit) {
  if (++stamp_ == 0) {
    // After four billion queries the stamps start again from a clean slate.
    std::fill(stamps_.begin(), stamps_.end(), 0u);
    stamp_ = 1;
  }
  for (const int id : large_) {
    const Entry& e = entries_[static_cast<std::size_t>(id)];
    if (Slot{e.lo, e.hi, id}.meets(lo, hi)) visit(e.data);
  }
  const Range r = rangeOf(lo, hi);
  if (isLarge(r)) {
    // A query this large walks every box once.
    for (std::size_t id = 0; id < entries_.size(); ++id) {
      const Entry& e = entries_[id];
      if (e.used && !e.large && Slot{e.lo, e.hi, 0}.meets(lo, hi)) visit(e.data);
    }
    return;
  }
  for (int x = r.x0; x <= r.x1; ++x) {
    for (int z = r.z0; z <= r.z1; ++z) {
      for (const Slot& slot : bucket(x, z)) {
        if (slot.meets(lo, hi) && firstMeeting(slot.id)) {
          visit(entries_[static_cast<std::size_t>(slot.id)].data);
        }
      }
    }
  }
}

}  // namespace engine
