#pragma once
// Finds the step's overlapping trigger pairs from the colliders' bounds, with the backend's
// exact test deciding each candidate.
//
// Only an object that listens can be part of a trigger pair, and on most steps only a few
// colliders move, so the pairs are kept from step to step and only those of a collider that
// moved are looked for again, in grids of bounds (trigger_grid.h). Bullet's broadphase would
// keep a pair cache for every moving collider and re-collide each one that left its box; with
// a hundred carried items moving every step that was the larger part of a step.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/physics/detail/backend.h"
#include "engine/physics/detail/collider_info.h"
#include "engine/physics/triggers/trigger_grid.h"
#include "engine/physics/triggers/trigger_pairs.h"

namespace engine {

class TriggerFinder {
 public:
  /// The collider joins at its bounds when some pair of it can report: a solid volume that
  /// meets only solids, or a volume that never reports, stays out. A dynamic collider's
  /// bounds are taken from the backend at every step. `info` must stay where it is until
  /// leave().
  void join(ColliderInfo& info);
  /// The collider leaves; its pairs go at once.
  void leave(ColliderInfo& info);
  /// The collider now stands within its bounds: its pairs are tested again, and looked for
  /// again if it left its grid boxes. Inline: a thousand carried items call it every step.
  void moved(ColliderInfo& info) {
    const Bounds& b = info.bounds;
    info.posedStep = step_;
    // Both boxes are always the same, so the second renews when the first does.
    if (!gridOf(info).move(info.triggerBox, b.lo, b.hi)) return;
    if (info.listenerBox >= 0) listenerGrid_.move(info.listenerBox, b.lo, b.hi);
    markReboxed(info);
  }
  /// The pairs of a collider are to be tested again, as if it moved: what it moves with
  /// changed.
  void touched(ColliderInfo& info);

  /// Notes the step's overlapping trigger pairs in `pairs`, in the order they report in,
  /// with dynamic bodies where `backend` has them now.
  void findPairs(PhysicsBackend& backend, TriggerPairs& pairs);

  /// Candidate pairs whose boxes met and that the rules let through.
  std::size_t candidateCount() const { return candidates_.size(); }

 private:
  // The candidate pairs are those whose grid boxes meet and that the rules let through.
  // They change only when a box is renewed, which most moves do not do (a box is a margin
  // larger than its collider), so they are kept from step to step with the last answer of
  // their exact test. Each step, the pairs of colliders whose box was renewed are dropped and
  // looked for again from that side; a pair one of whose colliders moved only within its box
  // is tested again; the rest keep their answers.
  struct Candidate {
    ColliderInfo* a;  // the end that reports first, so that a pair found from both sides is one
    ColliderInfo* b;
    bool hit;
  };
  static bool reportsBefore(const Candidate& x, const Candidate& y);

  void markReboxed(ColliderInfo& info);
  // The steps of findPairs, inline there (trigger_finder.cpp alone calls them).
  inline void keepOrDropCandidates(std::size_t& kept);
  inline void searchReboxed();
  inline void mergeFresh(std::size_t kept);
  void meet(ColliderInfo& self, ColliderInfo& other);
  bool hit(const ColliderInfo& a, const ColliderInfo& b);

  // Static volumes never pair with each other, so they have a grid of their own that only
  // colliders that move ask. Listeners are in a third grid as well, which a moved collider
  // that does not listen asks: it can pair with nothing else.
  TriggerGrid staticGrid_;
  TriggerGrid movingGrid_;
  TriggerGrid listenerGrid_;
  TriggerGrid& gridOf(const ColliderInfo& info) {
    return info.isStatic ? staticGrid_ : movingGrid_;
  }
  std::vector<ColliderInfo*> dynamics_;  // dynamic bodies among the boxes, moved by the backend

  std::vector<Candidate> candidates_;  // in the order the pairs report in
  std::vector<Candidate> merged_;      // the step's new pairs, while they go in
  std::vector<ColliderInfo*> reboxed_;
  std::uint64_t step_ = 1;  // counts the steps, for ColliderInfo::reboxedStep and posedStep
  PhysicsBackend* backend_ = nullptr;  // while findPairs runs
};

}  // namespace engine
