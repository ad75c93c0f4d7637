#pragma once
// The Bullet side of physics: one dynamics world for solid contacts, the filter that decides
// which pairs of colliders may exist, and the trigger pass that finds the step's overlapping
// trigger pairs.
//
// Trigger pairs never enter Bullet's world. Only an object that listens can be part of one,
// and listeners are few beside the items they meet, so each listener asks a grid of bounds
// (trigger_grid.h) for what it touches, once per step. Bullet's broadphase would keep a pair
// cache for every moving collider and re-collide each one that left its box; with a hundred
// carried items moving every step that was the larger part of a step.

#include <btBulletDynamicsCommon.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math.h"
#include "engine/physics/trigger_grid.h"
#include "engine/physics/trigger_pairs.h"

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
  std::uint64_t pose = 0;  // renewed whenever the collider moves or joins
  int triggerBox = -1;    // its bounds in the trigger grid, if it can trigger
  int listenerSlot = -1;  // its place among the listeners
  int dynamicSlot = -1;   // its place among the dynamic bodies in the trigger grid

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
  /// Removes a collider or body; its pairs go with it.
  void remove(btCollisionObject& collider);
  /// Refreshes the bounds of a static or kinematic collider whose transform or shape changed.
  /// The bounds are kept a margin larger, renewed when the collider leaves them: the bounds
  /// find candidates, the exact test decides.
  void moved(btCollisionObject& collider);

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
  void findTriggerPairs();
  void meet(const btCollisionObject& listener, const ColliderInfo& info,
            const btCollisionObject& other);
  bool overlaps(const btCollisionObject& a, const btCollisionObject& b);
  std::size_t memoSlot(const void* a, const void* b) const;

  std::unique_ptr<btDefaultCollisionConfiguration> config_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btDbvtBroadphase> broadphase_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<Filter> filter_;
  std::unique_ptr<btDiscreteDynamicsWorld> world_;
  btManifoldArray manifolds_;
  TriggerPairs* pairs_ = nullptr;

  // Static volumes never pair with each other, so they have a grid of their own that only
  // listeners that move ask.
  TriggerGrid staticGrid_;
  TriggerGrid movingGrid_;
  TriggerGrid& gridOf(const ColliderInfo& info) { return info.isStatic ? staticGrid_ : movingGrid_; }
  // Colliders in the grid whose object listens, with their bounds as of their last move.
  struct Listener {
    btCollisionObject* collider;
    Vec3 lo;
    Vec3 hi;
  };
  std::vector<Listener> listeners_;
  std::vector<btCollisionObject*> dynamics_;   // dynamic bodies in the grid, moved by Bullet
  std::size_t triggerCandidates_ = 0;

  // The last answer of the exact test per pair, kept while neither collider moves: most
  // pairs that overlap are zones and the items resting in them. A slot holds one pair; two
  // pairs that share it take turns.
  struct Memo {
    const void* a = nullptr;
    const void* b = nullptr;
    std::uint64_t poseA = 0;
    std::uint64_t poseB = 0;
    bool hit = false;
  };
  std::vector<Memo> memo_ = std::vector<Memo>(256);
  std::uint64_t poses_ = 0;
};

}  // namespace engine
