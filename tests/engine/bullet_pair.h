#pragma once
// Runs a dispatcher's contact algorithm on one pair of shapes, on a fresh manifold, for the
// tests that hold our closed forms against Bullet's own algorithms.

#include <btBulletCollisionCommon.h>

#include <utility>

namespace engine::test {

/// Calls `visit(manifold, firstObject)` for each manifold the pair's algorithm fills; the
/// manifold's bodies may come in either order, `firstObject` is the one that stands for `a`.
template <class Visit>
void forEachManifold(btCollisionDispatcher& dispatcher, const btCollisionShape& a,
                     const btTransform& ta, const btCollisionShape& b, const btTransform& tb,
                     Visit&& visit) {
  btCollisionObject oa;
  btCollisionObject ob;
  oa.setCollisionShape(const_cast<btCollisionShape*>(&a));
  ob.setCollisionShape(const_cast<btCollisionShape*>(&b));
  oa.setWorldTransform(ta);
  ob.setWorldTransform(tb);
  const btCollisionObjectWrapper wa(nullptr, &a, &oa, ta, -1, -1);
  const btCollisionObjectWrapper wb(nullptr, &b, &ob, tb, -1, -1);
  btCollisionAlgorithm* algorithm =
      dispatcher.findAlgorithm(&wa, &wb, nullptr, BT_CONTACT_POINT_ALGORITHMS);
  btManifoldResult result(&wa, &wb);
  btDispatcherInfo info;
  algorithm->processCollision(&wa, &wb, info, &result);
  btManifoldArray manifolds;
  algorithm->getAllContactManifolds(manifolds);
  for (int i = 0; i < manifolds.size(); ++i) visit(*manifolds[i], std::as_const(oa));
  algorithm->~btCollisionAlgorithm();
  dispatcher.freeCollisionAlgorithm(algorithm);
}

}  // namespace engine::test
