#pragma once
// The Bullet side of physics: one dynamics world on a dynamic-AABB-tree broadphase, the
// filter that decides which pairs of colliders may exist, and the narrowphase that turns the
// step's trigger pairs into overlaps.

#include <btBulletDynamicsCommon.h>

#include <cstddef>
#include <memory>

#include "engine/math.h"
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
  /// Refreshes the broadphase bounds of a static or kinematic collider whose transform or
  /// shape changed. The bounds are kept a margin larger, renewed when the collider leaves
  /// them: the broadphase finds candidates, the exact test decides.
  void moved(btCollisionObject& collider);

  /// Integrates the dynamic bodies by `dt` and notes the overlapping trigger pairs in `pairs`.
  void step(float dt, TriggerPairs& pairs);

  Vec3 gravity() const;
  void setGravity(const Vec3& gravity);
  /// Pairs the broadphase keeps.
  std::size_t pairCount() const;

 private:
  class Filter;
  class Dispatcher;
  static void nearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                           const btDispatcherInfo& info);
  void testTrigger(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                   const btDispatcherInfo& info);

  std::unique_ptr<btDefaultCollisionConfiguration> config_;
  std::unique_ptr<Dispatcher> dispatcher_;
  std::unique_ptr<btDbvtBroadphase> broadphase_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<Filter> filter_;
  std::unique_ptr<btDiscreteDynamicsWorld> world_;
  btManifoldArray manifolds_;
  TriggerPairs* pairs_ = nullptr;
};

}  // namespace engine
