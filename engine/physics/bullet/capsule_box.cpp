/*
 * Replaces Bullet's generic capsule-box collision with a direct calculation. The dispatcher, once
 * registerWith has run, asks a Create object for a CapsuleBoxAlgorithm when a capsule and a box
 * pair up. That algorithm holds the pair's manifold and, when processed, turns the capsule into a
 * world-space segment, gets one contact from capsuleBoxContact and adds it to the manifold.
 * capsuleBoxContact works in the box's axes, taking the nearest points when the segment stays
 * outside and pushOut when it reaches in.
 */
#include "engine/physics/bullet/capsule_box.h"

#include <BulletCollision/CollisionDispatch/btActivatingCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/physics/bullet/overlap.h"

namespace engine {
namespace {

// Nearer than this the segment counts as reaching into the box: the direction between the
// nearest points is no longer to be trusted.
constexpr btScalar kTouching = btScalar(1e-6);

// The segment (in the box's axes) reaches into the box: it leaves through the face whose
// plane the segment's deepest end is nearest to.
CapsuleBoxContact pushOut(const btVector3& a, const btVector3& b, const btVector3& half) {
  int axis = 0;
  btScalar sign = 1;
  btScalar shortest = std::numeric_limits<btScalar>::max();
  for (int i = 0; i < 3; ++i) {
    // Each push is measured to the end that lies farthest behind that face, so the whole segment
    // clears it. With half extents of 1 and ends at y 0.8 and 2.8, up is 0.2 and down is 3.8 on y,
    // so +y wins with distance -0.2.
    const btScalar up = half[i] - std::min(a[i], b[i]);    // push toward +i
    const btScalar down = half[i] + std::max(a[i], b[i]);  // push toward -i
    if (up < shortest) {
      shortest = up;
      axis = i;
      sign = 1;
    }
    if (down < shortest) {
      shortest = down;
      axis = i;
      sign = -1;
    }
  }
  // The deepest end along the push, moved onto the face.
  btVector3 deepest = sign * a[axis] < sign * b[axis] ? a : b;
  deepest[axis] = sign * half[axis];
  btVector3 normal(0, 0, 0);
  normal[axis] = sign;
  for (int i = 0; i < 3; ++i) {
    // The chosen end may stick out sideways past the face, so its other two coordinates are
    // brought back onto the box.
    if (i != axis) deepest[i] = std::clamp(deepest[i], -half[i], half[i]);
  }
  return {deepest, normal, -shortest};
}

}  // namespace

CapsuleBoxContact capsuleBoxContact(const btVector3& from, const btVector3& to, btScalar radius,
                                    const btTransform& boxTransform, const btVector3& half) {
  const btMatrix3x3& basis = boxTransform.getBasis();
  // A vector times a matrix multiplies by the transpose, which undoes the basis only while it is a
  // pure rotation.
  const btVector3 q0 = (from - boxTransform.getOrigin()) * basis;  // into the box's axes
  const btVector3 d = (to - from) * basis;
  const SegmentBoxClosest near = segmentBoxClosest(q0, d, half);
  CapsuleBoxContact local;
  // Both sides are squared, so the root is taken only when needed; passing this test also keeps
  // the division by distance away from zero.
  if (near.distance2 > kTouching * kTouching) {
    const btVector3 onAxis = q0 + d * near.t;
    const btVector3 onBox(std::clamp(onAxis.x(), -half.x(), half.x()),
                          std::clamp(onAxis.y(), -half.y(), half.y()),
                          std::clamp(onAxis.z(), -half.z(), half.z()));
    const btScalar distance = std::sqrt(near.distance2);
    local = {onBox, (onAxis - onBox) / distance, distance};
  } else {
    local = pushOut(q0, q0 + d, half);
  }
  // The radius comes off here for both branches: an axis 0.3 from the box with radius 0.4 gives
  // -0.1.
  return {boxTransform(local.pointOnBox), basis * local.normalOnBox, local.distance - radius};
}

namespace {

class CapsuleBoxAlgorithm final : public btActivatingCollisionAlgorithm {
 public:
  CapsuleBoxAlgorithm(btPersistentManifold* shared, const btCollisionAlgorithmConstructionInfo& ci,
                      const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b,
                      bool boxFirst)
      : btActivatingCollisionAlgorithm(ci, a, b), manifold_(shared), boxFirst_(boxFirst) {
    const btCollisionObject* capsule = (boxFirst ? b : a)->getCollisionObject();
    const btCollisionObject* box = (boxFirst ? a : b)->getCollisionObject();
    // Without a manifold from the caller, one is requested, unless the dispatcher rejects the
    // pair; manifold_ then stays null and processCollision does nothing.
    if (manifold_ == nullptr && m_dispatcher->needsCollision(capsule, box)) {
      manifold_ = m_dispatcher->getNewManifold(capsule, box);
      ownManifold_ = true;
    }
  }

  ~CapsuleBoxAlgorithm() override {
    if (ownManifold_ && manifold_ != nullptr) m_dispatcher->releaseManifold(manifold_);
  }

  void processCollision(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b,
                        const btDispatcherInfo&, btManifoldResult* result) override {
    if (manifold_ == nullptr) return;
    result->setPersistentManifold(manifold_);
    const btCollisionObjectWrapper* capsuleWrap = boxFirst_ ? b : a;
    const btCollisionObjectWrapper* boxWrap = boxFirst_ ? a : b;
    const auto& capsule = static_cast<const btCapsuleShape&>(*capsuleWrap->getCollisionShape());
    const auto& box = static_cast<const btBoxShape&>(*boxWrap->getCollisionShape());
    const btTransform& t = capsuleWrap->getWorldTransform();
    const btVector3 axis = t.getBasis().getColumn(capsule.getUpAxis()) * capsule.getHalfHeight();
    const CapsuleBoxContact c =
        capsuleBoxContact(t.getOrigin() - axis, t.getOrigin() + axis, capsule.getRadius(),
                          boxWrap->getWorldTransform(), box.getHalfExtentsWithMargin());
    // Gaps slightly above zero are stored too, so a contact exists before the shapes touch; a
    // caller wanting real overlap must check the sign, as overlapsByAlgorithm does.
    if (c.distance < manifold_->getContactBreakingThreshold()) {
      // Manifolds take the normal on their second body and the point on it, whatever order
      // the pair came in: the box, unless a shared manifold has the capsule second.
      if (manifold_->getBody1() == boxWrap->getCollisionObject()) {
        result->addContactPoint(c.normalOnBox, c.pointOnBox, c.distance);
      } else {
        // With the capsule second, the normal flips and the point moves from the box's surface to
        // the capsule's.
        result->addContactPoint(-c.normalOnBox, c.pointOnBox + c.normalOnBox * c.distance,
                                c.distance);
      }
    }
    // Runs even when no point was added, so stored points that have drifted apart are dropped. A
    // shared manifold is left to its owner.
    if (ownManifold_ && manifold_->getNumContacts() > 0) result->refreshContactPoints();
  }

  btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                 btManifoldResult*) override {
    // A full fraction of 1 means this pair never shortens a step.
    return 1;
  }

  void getAllContactManifolds(btManifoldArray& manifolds) override {
    // A shared manifold is not reported, since its owner lists it.
    if (manifold_ != nullptr && ownManifold_) manifolds.push_back(manifold_);
  }

 private:
  btPersistentManifold* manifold_;
  bool ownManifold_ = false;
  bool boxFirst_;
};

}  // namespace

struct CapsuleBoxAlgorithms::Create final : btCollisionAlgorithmCreateFunc {
  explicit Create(bool boxFirst) : boxFirst(boxFirst) {}

  btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                 const btCollisionObjectWrapper* a,
                                                 const btCollisionObjectWrapper* b) override {
    // The memory belongs to the dispatcher, so the algorithm is ended by an explicit destructor
    // call and freeCollisionAlgorithm, not by delete.
    void* memory = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(CapsuleBoxAlgorithm));
    return new (memory) CapsuleBoxAlgorithm(ci.m_manifold, ci, a, b, boxFirst);
  }

  bool boxFirst;
};

CapsuleBoxAlgorithms::CapsuleBoxAlgorithms()
    : capsuleFirst_(std::make_unique<Create>(false)), boxFirst_(std::make_unique<Create>(true)) {}

// Defined here because unique_ptr needs the complete Create to destroy it.
CapsuleBoxAlgorithms::~CapsuleBoxAlgorithms() = default;

// The dispatcher looks functions up by ordered shape types, so both orders are registered, each
// with the matching boxFirst flag. The casts in processCollision rely on that match.
void CapsuleBoxAlgorithms::registerWith(btCollisionDispatcher& dispatcher) {
  dispatcher.registerCollisionCreateFunc(CAPSULE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE,
                                         capsuleFirst_.get());
  dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, CAPSULE_SHAPE_PROXYTYPE,
                                         boxFirst_.get());
}

}  // namespace engine
