#pragma once
// Bullet's dynamics world for solid contacts: the bodies it integrates, the solid colliders
// they meet, and the filter that lets a pair exist only where the pair rules allow it. Also
// the exact overlap test of two collision objects, for trigger pairs.
//
// Trigger colliders never enter it: the trigger machinery (triggers/) finds their pairs.

#include <btBulletDynamicsCommon.h>

#include <cstddef>
#include <memory>

#include "engine/physics/bullet/capsule_box.h"
#include "engine/physics/detail/collider_info.h"
#include "engine/physics/triggers/trigger_grid.h"

namespace engine {

class BulletWorld {
 public:
  BulletWorld();
  ~BulletWorld();
  BulletWorld(const BulletWorld&) = delete;
  BulletWorld& operator=(const BulletWorld&) = delete;

  /// Adds a static or kinematic solid collider whose bounds are `lo`..`hi`. Its user pointer,
  /// the collider's ColliderInfo, must outlive its stay in the world.
  void add(btCollisionObject& collider, const btVector3& lo, const btVector3& hi);
  /// Adds a dynamic body. Its user pointer, the body's ColliderInfo, must outlive its stay in
  /// the world.
  void add(btRigidBody& body);
  /// Gives a body another collision shape, in the world or not. The collision algorithms of
  /// its pairs, made for the old shape, go; the next step makes them for the new one.
  void setShape(btRigidBody& body, btCollisionShape& shape);
  /// Removes a collider or body; its pairs go with it.
  void remove(btCollisionObject& collider);
  /// Refreshes the broadphase box of a solid collider now within `lo`..`hi`. The box is kept
  /// a margin larger, renewed when the collider leaves it: the box finds candidates, the
  /// exact test decides. Inline: every moved collider calls it on every step.
  void moved(btCollisionObject& collider, const btVector3& lo, const btVector3& hi) {
    // A collider that moves a little each step would otherwise be taken out of Bullet's tree
    // and matched against the others on every step (the trigger grid keeps its boxes alike).
    btBroadphaseProxy* proxy = collider.getBroadphaseHandle();
    if (proxy == nullptr) return;
    const btVector3& kept0 = proxy->m_aabbMin;
    const btVector3& kept1 = proxy->m_aabbMax;
    if (kept0.x() <= lo.x() && kept0.y() <= lo.y() && kept0.z() <= lo.z() && hi.x() <= kept1.x() &&
        hi.y() <= kept1.y() && hi.z() <= kept1.z()) {
      return;
    }
    const btVector3 margin(kBroadphaseMargin, kBroadphaseMargin, kBroadphaseMargin);
    broadphase_->setAabb(proxy, lo - margin, hi + margin, dispatcher_.get());
  }

  /// Whether the two collision objects' shapes overlap where they stand, by Bullet's own
  /// algorithm for the pair: for shapes the closed forms of overlap.h do not know.
  bool overlapsByAlgorithm(const btCollisionObject& a, const btCollisionObject& b);

  /// Integrates the dynamic bodies by `dt`.
  void step(float dt) { world_->stepSimulation(dt, 0); }
  btVector3 gravity() const { return world_->getGravity(); }
  void setGravity(const btVector3& gravity) { world_->setGravity(gravity); }
  /// Solid pairs that passed the filter in the last step.
  std::size_t pairCount() const;

 private:
  class Filter;

  // How far a solid collider may move before its broadphase box is renewed: as far as in the
  // trigger grid.
  static constexpr btScalar kBroadphaseMargin = TriggerGrid::kMargin;

  std::unique_ptr<btDefaultCollisionConfiguration> config_;
  CapsuleBoxAlgorithms capsuleBox_;  // before the dispatcher, which points at it
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btDbvtBroadphase> broadphase_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<Filter> filter_;
  std::unique_ptr<btDiscreteDynamicsWorld> world_;
  btManifoldArray manifolds_;
};

}  // namespace engine
