#include "engine/physics/triggers/trigger_finder.h"

#include <algorithm>
#include <functional>
#include <tuple>

namespace engine {
namespace {

// Pairs report in the order of their ends: by the object's creation serial, then the volume's
// place among its components (TriggerPairs sorts by the same).
bool endBefore(const PairEnd& a, const PairEnd& b) {
  return std::tie(a.serial, a.order) < std::tie(b.serial, b.order);
}

}  // namespace

// Two colliders never have the same ends, but the pointers break a tie all the same.
bool TriggerFinder::reportsBefore(const Candidate& x, const Candidate& y) {
  const auto key = [](const Candidate& c) {
    return std::tie(c.a->end.serial, c.a->end.order, c.b->end.serial, c.b->end.order);
  };
  if (key(x) != key(y)) return key(x) < key(y);
  const std::less<const ColliderInfo*> less;
  return less(x.a, y.a) || (x.a == y.a && less(x.b, y.b));
}

void TriggerFinder::join(ColliderInfo& info) {
  // An info copied from one that was among the boxes brings its old places along.
  info.triggerBox = -1;
  info.listenerBox = -1;
  info.dynamicSlot = -1;
  info.reboxedSlot = -1;
  info.reboxedStep = 0;
  if (info.end.volume < 0 || (!info.trigger && info.solidsOnly)) return;
  const Bounds& b = info.bounds;
  info.posedStep = step_;
  info.triggerBox = gridOf(info).add(b.lo, b.hi, &info);
  if (info.listens) info.listenerBox = listenerGrid_.add(b.lo, b.hi, &info);
  // A newcomer looks for its pairs at the next step.
  markReboxed(info);
  if (info.dynamic) {
    info.dynamicSlot = static_cast<int>(dynamics_.size());
    dynamics_.push_back(&info);
  }
}

void TriggerFinder::leave(ColliderInfo& info) {
  if (info.triggerBox < 0) return;
  gridOf(info).remove(info.triggerBox);
  info.triggerBox = -1;
  if (info.listenerBox >= 0) listenerGrid_.remove(info.listenerBox);
  info.listenerBox = -1;
  if (info.reboxedStep == step_) reboxed_[static_cast<std::size_t>(info.reboxedSlot)] = nullptr;
  info.reboxedSlot = -1;
  info.reboxedStep = 0;
  if (info.dynamicSlot >= 0) {
    // Swap the last into the gap, so the list stays dense.
    const auto slot = static_cast<std::size_t>(info.dynamicSlot);
    dynamics_[slot] = dynamics_.back();
    dynamics_[slot]->dynamicSlot = info.dynamicSlot;
    dynamics_.pop_back();
    info.dynamicSlot = -1;
  }
  // Its pairs go at once: the collider may be gone before the next step.
  std::erase_if(candidates_, [&](const Candidate& c) { return c.a == &info || c.b == &info; });
}

void TriggerFinder::markReboxed(ColliderInfo& info) {
  if (info.reboxedStep == step_) return;
  info.reboxedStep = step_;
  info.reboxedSlot = static_cast<int>(reboxed_.size());
  reboxed_.push_back(&info);
}

// What the collider moves with decides its answers, not which pairs it has.
void TriggerFinder::touched(ColliderInfo& info) {
  if (info.triggerBox < 0) return;
  info.posedStep = step_;
}

// Pairs of a renewed box go, to be found again by searchReboxed; pairs of a collider that
// moved within its box are tested again where they stand. `kept` counts those that stay, at
// the front.
inline void TriggerFinder::keepOrDropCandidates(std::size_t& kept) {
  for (const Candidate& c : candidates_) {
    if (c.a->reboxedStep == step_ || c.b->reboxedStep == step_) continue;
    Candidate& k = candidates_[kept++];
    k = c;
    if (c.a->posedStep == step_ || c.b->posedStep == step_) k.hit = hit(*c.a, *c.b);
  }
  candidates_.resize(kept);
}

// A listener meets anything; a collider that does not listen meets only listeners. Static
// colliders never meet static ones.
inline void TriggerFinder::searchReboxed() {
  for (ColliderInfo* self : reboxed_) {
    if (self == nullptr) continue;
    const TriggerGrid& own = gridOf(*self);
    const Vec3 boxLo = own.boxLo(self->triggerBox);
    const Vec3 boxHi = own.boxHi(self->triggerBox);
    const auto visit = [&](void* other) { meet(*self, *static_cast<ColliderInfo*>(other)); };
    if (self->listens) {
      movingGrid_.query(boxLo, boxHi, visit);
      if (!self->isStatic) staticGrid_.query(boxLo, boxHi, visit);
    } else {
      listenerGrid_.query(boxLo, boxHi, visit);
    }
  }
}

// The pairs found after the first `kept` are tested and go in among the kept ones. Two
// renewed colliders may each have found the pair. The list stays in the order the pairs
// report in, so that the step's overlaps come sorted.
inline void TriggerFinder::mergeFresh(std::size_t kept) {
  const auto fresh = candidates_.begin() + static_cast<std::ptrdiff_t>(kept);
  std::sort(fresh, candidates_.end(), reportsBefore);
  candidates_.erase(
      std::unique(fresh, candidates_.end(),
                  [](const Candidate& x, const Candidate& y) { return x.a == y.a && x.b == y.b; }),
      candidates_.end());
  for (auto c = candidates_.begin() + static_cast<std::ptrdiff_t>(kept); c != candidates_.end();
       ++c) {
    c->hit = hit(*c->a, *c->b);
  }
  // The few new pairs go in among the kept ones from the back.
  if (candidates_.size() > kept && kept > 0) {
    merged_.assign(candidates_.begin() + static_cast<std::ptrdiff_t>(kept), candidates_.end());
    std::size_t to = candidates_.size();
    std::size_t from = kept;
    std::size_t next = merged_.size();
    while (next > 0) {
      if (from > 0 && reportsBefore(merged_[next - 1], candidates_[from - 1])) {
        candidates_[--to] = candidates_[--from];
      } else {
        candidates_[--to] = merged_[--next];
      }
    }
  }
}

void TriggerFinder::findPairs(PhysicsBackend& backend, TriggerPairs& pairs) {
  backend_ = &backend;
  // The backend moves dynamic bodies itself; their bounds follow them here, from where the
  // step starts, and they count as moved at every step.
  for (ColliderInfo* body : dynamics_) {
    backend.bounds(body->collider, body->bounds);
    moved(*body);
  }
  std::size_t kept = 0;
  keepOrDropCandidates(kept);
  searchReboxed();
  mergeFresh(kept);
  for (const Candidate& c : candidates_) {
    if (c.hit) pairs.overlap(c.a->end, c.b->end);
  }
  reboxed_.clear();
  ++step_;
  backend_ = nullptr;
}

void TriggerFinder::meet(ColliderInfo& self, ColliderInfo& other) {
  if (&other == &self) return;
  if ((!self.trigger && !other.trigger) || !mayPair(self, other)) return;
  if (endBefore(self.end, other.end)) {
    candidates_.push_back(Candidate{&self, &other, false});
  } else {
    candidates_.push_back(Candidate{&other, &self, false});
  }
}

bool TriggerFinder::hit(const ColliderInfo& a, const ColliderInfo& b) {
  // Volumes that move with one body are parts of one thing and never meet each other.
  if (a.mover != nullptr && a.mover == b.mover) return false;
  // Colliders whose bounds stay apart by more than rounding cannot overlap.
  constexpr float kSlack = 0.01f;
  const Bounds& p = a.bounds;
  const Bounds& q = b.bounds;
  if (p.lo.x > q.hi.x + kSlack || q.lo.x > p.hi.x + kSlack || p.lo.y > q.hi.y + kSlack ||
      q.lo.y > p.hi.y + kSlack || p.lo.z > q.hi.z + kSlack || q.lo.z > p.hi.z + kSlack) {
    return false;
  }
  // The exact test sees a pair in one order whichever side found it: the listener first, of
  // two listeners the one made first.
  const bool aFirst = a.listens && (!b.listens || std::tie(a.end.serial, a.end.order) <
                                                      std::tie(b.end.serial, b.end.order));
  return aFirst ? backend_->overlaps(a.collider, b.collider)
                : backend_->overlaps(b.collider, a.collider);
}

}  // namespace engine
