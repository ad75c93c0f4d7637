#pragma once
// Solid contacts between a capsule and a box in closed form.
//
// Bullet meets a capsule and a box with GJK (and EPA once the capsule's segment reaches
// into the box), thousands of instructions for each pair on every step; the player's capsule
// rests on the floor box on all of them. The box is sharp (the volumes' boxes have no
// margin) and the capsule is its segment with a radius, so the nearest points of segment and
// box give the contact: its normal points from the box toward the capsule's axis and its
// depth is their distance less the radius. A segment that reaches into the box is pushed out
// through the face that needs the shortest push.

#include <btBulletCollisionCommon.h>

#include <memory>

namespace engine {

/// One contact of a capsule against a box, in world space, as Bullet's manifolds take it: the
/// point on the box's surface, the normal on the box (pointing out toward the capsule) and
/// the signed distance (negative while they overlap).
struct CapsuleBoxContact {
  btVector3 pointOnBox;
  btVector3 normalOnBox;
  btScalar distance;
};

/// The contact of a capsule (segment `from`..`to`, `radius`) with a box (`boxTransform`,
/// half extents `half`).
CapsuleBoxContact capsuleBoxContact(const btVector3& from, const btVector3& to, btScalar radius,
                                    const btTransform& boxTransform, const btVector3& half);

/// Makes `dispatcher` meet capsules and (margin-free) boxes through capsuleBoxContact.
/// `dispatcher` keeps a pointer to the functions, which must outlive it.
class CapsuleBoxAlgorithms {
 public:
  CapsuleBoxAlgorithms();
  ~CapsuleBoxAlgorithms();
  CapsuleBoxAlgorithms(const CapsuleBoxAlgorithms&) = delete;
  CapsuleBoxAlgorithms& operator=(const CapsuleBoxAlgorithms&) = delete;

  void registerWith(btCollisionDispatcher& dispatcher);

 private:
  struct Create;
  std::unique_ptr<Create> capsuleFirst_;
  std::unique_ptr<Create> boxFirst_;
};

}  // namespace engine
