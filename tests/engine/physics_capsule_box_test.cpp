// Capsule-box solid contacts in closed form, against Bullet's GJK on the same pairs.

#include <btBulletCollisionCommon.h>
#include <gtest/gtest.h>

#include <optional>
#include <random>

#include "engine/physics/bullet/capsule_box.h"
#include "tests/engine/bullet_pair.h"

namespace engine {
namespace {

struct Contact {
  btVector3 normalOnB;
  btVector3 pointOnB;
  btScalar distance;
};

// The deepest contact the pair's contact algorithm gives on a fresh manifold: Bullet's own,
// or ours once `ours` registers with the dispatcher.
class ContactOracle {
 public:
  explicit ContactOracle(bool ours) : dispatcher_(&config_) {
    if (ours) algorithms_.registerWith(dispatcher_);
  }

  std::optional<Contact> contact(const btCollisionShape& a, const btTransform& ta,
                                 const btCollisionShape& b, const btTransform& tb) {
    std::optional<Contact> deepest;
    test::forEachManifold(
        dispatcher_, a, ta, b, tb, [&](const btPersistentManifold& m, const btCollisionObject& oa) {
          const bool swapped = m.getBody0() != &oa;
          for (int k = 0; k < m.getNumContacts(); ++k) {
            const btManifoldPoint& p = m.getContactPoint(k);
            if (deepest && deepest->distance <= p.getDistance()) continue;
            // The manifold's B is the pair's second body unless it was made the other way.
            deepest = swapped
                          ? Contact{-p.m_normalWorldOnB, p.getPositionWorldOnA(), p.getDistance()}
                          : Contact{p.m_normalWorldOnB, p.getPositionWorldOnB(), p.getDistance()};
          }
        });
    return deepest;
  }

 private:
  btDefaultCollisionConfiguration config_;
  btCollisionDispatcher dispatcher_;
  CapsuleBoxAlgorithms algorithms_;
};

btQuaternion randomRotation(std::mt19937& rng) {
  std::normal_distribution<btScalar> n(0, 1);
  btQuaternion q(n(rng), n(rng), n(rng), n(rng));
  return q.normalized();
}

// Pairs near each other, from a hair apart to the segment just short of the box, at any
// angle; the segment reaching into the box is left to the next test (GJK's EPA answers it
// by another route).
TEST(CapsuleBoxContact, AgreesWithBulletOnNearbyPairsAtAnyAngle) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<btScalar> size(0.2f, 2.0f);
  std::uniform_real_distribution<btScalar> place(-2.5f, 2.5f);
  ContactOracle bullet(false);
  int compared = 0;
  for (int i = 0; i < 4000; ++i) {
    btBoxShape box(btVector3(size(rng), size(rng), size(rng)));
    box.setMargin(0);  // as the volumes' boxes are made
    const btCapsuleShape capsule(0.5f * size(rng), 2.0f * size(rng));
    const btTransform tb(randomRotation(rng), btVector3(place(rng), place(rng), place(rng)));
    const btTransform tc(randomRotation(rng), btVector3(place(rng), place(rng), place(rng)));
    const btVector3 axis = tc.getBasis().getColumn(1) * capsule.getHalfHeight();
    const CapsuleBoxContact ours =
        capsuleBoxContact(tc.getOrigin() - axis, tc.getOrigin() + axis, capsule.getRadius(), tb,
                          box.getHalfExtentsWithMargin());
    if (ours.distance + capsule.getRadius() < 0.01f || ours.distance > 0.01f) continue;
    const std::optional<Contact> theirs = bullet.contact(capsule, tc, box, tb);
    if (!theirs) continue;  // beyond Bullet's contact distance
    ++compared;
    SCOPED_TRACE(testing::Message() << "pair " << i << " distance " << ours.distance);
    EXPECT_NEAR(ours.distance, theirs->distance, 2e-3f);
    EXPECT_GT(ours.normalOnBox.dot(theirs->normalOnB), 0.995f);
    // On the box's surface, where Bullet puts it, up to the freedom of a flat contact.
    EXPECT_NEAR((ours.pointOnBox - theirs->pointOnB).dot(theirs->normalOnB), 0.0f, 2e-3f);
  }
  EXPECT_GT(compared, 150);
}

// With the segment inside the box the capsule is pushed out through the nearest face: moved
// by the contact's depth along its normal, it just touches the box.
TEST(CapsuleBoxContact, ASegmentInsideTheBoxIsPushedOutThroughTheNearestFace) {
  const btVector3 half(2.0f, 0.5f, 1.0f);
  const btTransform box(btQuaternion(btVector3(0, 1, 0), 0.3f), btVector3(1, -0.5f, 0));
  struct Case {
    btVector3 from;
    btVector3 to;
    btVector3 normal;  // in the box's axes
  };
  const Case cases[] = {
      {{-0.5f, 0.2f, 0}, {0.5f, 0.2f, 0}, {0, 1, 0}},  // lying just under the top
      {{0, -0.4f, 0}, {0, 0.4f, 0}, {0, 1, 0}},        // standing: up and down tie, up wins
      {{1.8f, -0.1f, 0}, {1.8f, 0.1f, 0}, {1, 0, 0}},  // near the +x end
      {{0, 0, -0.8f}, {0, 0.1f, -0.7f}, {0, 0, -1}},   // near the -z side
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "normal " << c.normal.x() << " " << c.normal.y() << " " << c.normal.z());
    const btScalar radius = 0.3f;
    const CapsuleBoxContact contact = capsuleBoxContact(box(c.from), box(c.to), radius, box, half);
    EXPECT_LT(contact.distance, -radius);
    EXPECT_GT(contact.normalOnBox.dot(box.getBasis() * c.normal), 0.9999f);
    const btVector3 push = contact.normalOnBox * -contact.distance;
    const CapsuleBoxContact after =
        capsuleBoxContact(box(c.from) + push, box(c.to) + push, radius, box, half);
    EXPECT_NEAR(after.distance, 0.0f, 1e-4f);
  }
}

// The pair in either order gives the same contact seen from each side.
TEST(CapsuleBoxContact, EitherOrderOfThePairGivesTheSameContact) {
  btBoxShape box(btVector3(3, 0.5f, 3));
  box.setMargin(0);
  const btCapsuleShape capsule(0.4f, 1.2f);
  const btTransform tb(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0));
  const btTransform tc(btQuaternion(btVector3(1, 0, 0), 0.4f), btVector3(0.5f, 0.9f, 0.2f));
  ContactOracle ours(true);
  const std::optional<Contact> capsuleFirst = ours.contact(capsule, tc, box, tb);
  const std::optional<Contact> boxFirst = ours.contact(box, tb, capsule, tc);
  ASSERT_TRUE(capsuleFirst && boxFirst);
  EXPECT_LT(capsuleFirst->distance, 0.0f);
  EXPECT_NEAR(capsuleFirst->distance, boxFirst->distance, 1e-6f);
  EXPECT_GT(capsuleFirst->normalOnB.dot(btVector3(0, 1, 0)), 0.9999f);  // up, off the box
  EXPECT_GT(boxFirst->normalOnB.dot(btVector3(0, -1, 0)), 0.9999f);     // down, off the capsule
  // The box's point, and the capsule's point a depth beyond it along the normal.
  EXPECT_NEAR(capsuleFirst->pointOnB.y(), 0.0f, 1e-5f);
  EXPECT_NEAR(boxFirst->pointOnB.y(), capsuleFirst->distance, 1e-5f);
}

}  // namespace
}  // namespace engine
