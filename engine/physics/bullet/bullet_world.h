#pragma once
// The Bullet side of physics: one dynamics world for solid contacts, the filter that decides
// which pairs of colliders may exist, and the trigger pass that finds the step's overlapping
// trigger pairs.
//
// Trigger pairs never enter Bullet's world. Only an object that listens can be part of one,
// and on most steps only a few colliders move, so the pairs are kept from step to step and
// only those of a collider that moved are looked for again, in grids of bounds
// (trigger_grid.h). Bullet's broadphase would keep a pair cache for every moving collider and
// re-collide each one that left its box; with a hundred carried items moving every step that
// was the larger part of a step.

#include <btBulletDynamicsCommon.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/physics/bullet/capsule_box.h"
#include "engine/physics/triggers/trigger_grid.h"
#include "engine/physics/triggers/trigger_pairs.h"

namespace engine {

/// What the pair filter and the trigger narrowphase know of a collider. The collider's user
/// pointer points at it; it must not change while the collider is in the world.
struct ColliderInfo {
  /// The volume the collider reports as; volume -1 never reports.
  PairEnd end;
  bool isStatic = false;
  bool dynamic = false;
  bool trigger = false;
  /// Some component of the object listens to trigger reports.
  bool listens = false;
  /// A solid volume of an object that bears a trigger volume of its own: it meets only solid
  /// volumes, and that trigger volume stands for the object in trigger pairs.
  bool solidsOnly = false;
  /// The body the collider moves with (one on its object or the nearest ancestor), or null;
  /// colliders that move with one body never meet. Kept current by the owner.
  const void* mover = nullptr;

  // Kept by BulletWorld while the collider is in it.
  const btCollisionObject* collider = nullptr;
  int triggerBox = -1;   // its box in the trigger grid, if it can trigger
  int listenerBox = -1;  // its box in the listeners' grid, if it also listens
  int dynamicSlot = -1;  // its place among the dynamic bodies in the trigger grid
  int reboxedSlot = -1;  // its place in the step's list of colliders whose box was renewed...
  std::uint64_t reboxedStep = 0;  // ...while this is the step about to run
  std::uint64_t posedStep = 0;    // the step about to run, once the collider moved for it
  Vec3 lo{0.0f};                  // its bounds as last pushed (the grid boxes are a margin larger)
  Vec3 hi{0.0f};

  bool sameRules(const ColliderInfo& o) const {
    return isStatic == o.isStatic && dynamic == o.dynamic && trigger == o.trigger &&
           listens == o.listens && solidsOnly == o.solidsOnly;
  }
};

/// True when the two colliders may form a pair at all (before any overlap test).
bool mayPair(const ColliderInfo& a, const ColliderInfo& b);

class BulletWorld {
 public:
  BulletWorld();
  ~BulletWorld();
  BulletWorld(const BulletWorld&) = delete;
  BulletWorld& operator=(const BulletWorld&) = delete;

  /// Adds a static or kinematic collider; `info` must outlive its stay in the world.
  void add(btCollisionObject& collider, ColliderInfo& info);
  /// Adds a dynamic body; `info` must outlive its stay in the world.
  void add(btRigidBody& body, ColliderInfo& info);
  /// Gives a body another collision shape, in the world or not. The collision algorithms of
  /// its pairs, made for the old shape, go; the next step makes them for the new one.
  void setShape(btRigidBody& body, btCollisionShape& shape);
  /// Removes a collider or body; its pairs go with it.
  void remove(btCollisionObject& collider);
  /// Refreshes the bounds of a static or kinematic collider whose transform or shape changed.
  /// The bounds are kept a margin larger, renewed when the collider leaves them: the bounds
  /// find candidates, the exact test decides.
  void moved(btCollisionObject& collider);

  /// The pairs of a collider are to be found again, as if it moved: what it moves with
  /// changed.
  void touched(btCollisionObject& collider);

  /// Notes the overlapping trigger pairs in `pairs`, with dynamic bodies where the step
  /// starts, then integrates the dynamic bodies by `dt`.
  void step(float dt, TriggerPairs& pairs);

  Vec3 gravity() const;
  void setGravity(const Vec3& gravity);
  /// Pairs that passed the filter in the last step: solid pairs Bullet keeps and trigger
  /// candidates whose bounds met.
  std::size_t pairCount() const;

 private:
  class Filter;

  void joinTriggers(btCollisionObject& collider, ColliderInfo& info);
  void leaveTriggers(ColliderInfo& info);
  void markReboxed(ColliderInfo& info);
  void place(ColliderInfo& info, const btVector3& lo, const btVector3& hi);
  void findTriggerPairs();
  void meet(ColliderInfo& self, ColliderInfo& other);
  bool hit(const ColliderInfo& a, const ColliderInfo& b);
  bool overlaps(const btCollisionObject& a, const btCollisionObject& b);

  std::unique_ptr<btDefaultCollisionConfiguration> config_;
  CapsuleBoxAlgorithms capsuleBox_;  // before the dispatcher, which points at it
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btDbvtBroadphase> broadphase_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<Filter> filter_;
  std::unique_ptr<btDiscreteDynamicsWorld> world_;
  btManifoldArray manifolds_;
  TriggerPairs* pairs_ = nullptr;

  // Static volumes never pair with each other, so they have a grid of their own that only
  // colliders that move ask. Listeners are in a third grid as well, which a moved collider
  // that does not listen asks: it can pair with nothing else.
  TriggerGrid staticGrid_;
  TriggerGrid movingGrid_;
  TriggerGrid listenerGrid_;
  TriggerGrid& gridOf(const ColliderInfo& info) {
    return info.isStatic ? staticGrid_ : movingGrid_;
  }
  std::vector<btCollisionObject*> dynamics_;  // dynamic bodies in the grid, moved by Bullet

  // The candidate pairs are those whose grid boxes meet and that the filter lets through.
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
  std::vector<Candidate> candidates_;  // in the order the pairs report in
  std::vector<Candidate> merged_;      // the step's new pairs, while they go in
  std::vector<ColliderInfo*> reboxed_;
  std::uint64_t step_ = 1;  // counts the steps, for ColliderInfo::reboxedStep and posedStep
};

}  // namespace engine
