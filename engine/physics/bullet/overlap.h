#pragma once
// Exact overlap tests for the shapes volumes use, for trigger pairs.
//
// A trigger pair only needs a yes or no: do the two shapes overlap with a positive depth?
// Bullet answers it by building contact points (box-box clipping, GJK and EPA for anything
// with a capsule), which made these tests the largest single cost of a physics step. The
// closed forms below give the same answer: shapes that merely touch do not overlap, as in
// Bullet, where such a contact has distance 0 and a trigger needs one below 0.
//
// Shapes: btBoxShape (the volumes' boxes have no margin), btSphereShape, btCapsuleShape
// along y, and compounds of these (a dynamic body's solid volumes).

#include <btBulletCollisionCommon.h>

#include <optional>

namespace engine {

/// The point of the segment q0 + t d, t in [0, 1], nearest the box [-half, half] (in the
/// box's axes), and its squared distance to the box (0 inside it).
struct SegmentBoxClosest {
  btScalar t = 0;
  btScalar distance2 = 0;
};
SegmentBoxClosest segmentBoxClosest(const btVector3& q0, const btVector3& d, const btVector3& half);

/// Whether the two shapes at these world transforms overlap; empty when a shape is of a kind
/// not handled here (the caller then asks Bullet). Boxes turned only about y, against each
/// other or against upright capsules and spheres, take shorter exact tests.
std::optional<bool> shapesOverlap(const btCollisionShape& a, const btTransform& ta,
                                  const btCollisionShape& b, const btTransform& tb);

/// shapesOverlap by the tests for any pose only, without the shorter ones, so that tests can
/// hold the two against each other.
std::optional<bool> shapesOverlapInGeneral(const btCollisionShape& a, const btTransform& ta,
                                           const btCollisionShape& b, const btTransform& tb);

}  // namespace engine
