// The closed-form trigger overlap tests against Bullet's own collision algorithms.

#include <btBulletCollisionCommon.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "engine/physics/bullet/overlap.h"
#include "tests/engine/bullet_pair.h"

namespace engine {
namespace {

// Bullet's answer, the way the trigger narrowphase asks when it has no closed form: the
// contact algorithm for the pair on a fresh manifold, overlapping when a point is deeper
// than 0.
class BulletOracle {
 public:
  BulletOracle() : dispatcher_(&config_) {}

  // A single point below zero in any manifold makes the answer true. The comparison is strict, so
  // a contact at distance exactly 0 counts as apart, and so does a pair for which no contact is
  // reported.
  bool overlap(const btCollisionShape& a, const btTransform& ta, const btCollisionShape& b,
               const btTransform& tb) {
    bool hit = false;
    test::forEachManifold(dispatcher_, a, ta, b, tb,
                          [&](const btPersistentManifold& m, const btCollisionObject&) {
                            for (int k = 0; k < m.getNumContacts(); ++k) {
                              if (m.getContactPoint(k).getDistance() < 0) hit = true;
                            }
                          });
    return hit;
  }

 private:
  // Must stay declared before dispatcher_, whose constructor takes its address. Members are built
  // in declaration order and destroyed in reverse, so the configuration outlives the dispatcher
  // that uses it.
  btDefaultCollisionConfiguration config_;
  btCollisionDispatcher dispatcher_;
};

std::unique_ptr<btBoxShape> box(btScalar hx, btScalar hy, btScalar hz) {
  auto b = std::make_unique<btBoxShape>(btVector3(hx, hy, hz));
  b->setMargin(0);  // as the volumes' boxes are made
  return b;
}

btTransform at(btScalar x, btScalar y, btScalar z,
               const btQuaternion& q = btQuaternion::getIdentity()) {
  return btTransform(q, btVector3(x, y, z));
}

// Expects a closed form for the pair. An empty result is recorded as a non-fatal failure and read
// as false, so the caller's loop carries on. Pairs meant to have no closed form have to call
// shapesOverlap directly.
bool overlaps(const btCollisionShape& a, const btTransform& ta, const btCollisionShape& b,
              const btTransform& tb) {
  const std::optional<bool> hit = shapesOverlap(a, ta, b, tb);
  EXPECT_TRUE(hit.has_value());
  return hit.value_or(false);
}

TEST(TriggerOverlap, TouchingIsNotOverlappingAndAHairDeeperIs) {
  const auto unit = box(0.5, 0.5, 0.5);
  const btSphereShape ball(0.5);
  const btCapsuleShape capsule(0.3, 1.0);  // radius, straight length along y
  const btQuaternion turned(btVector3(0, 1, 0), SIMD_HALF_PI / 2);  // 45 degrees about y
  // The shapes are held by reference, so they have to be declared before the table and outlive it.
  // The transforms are copies.
  struct Case {
    const char* what;
    const btCollisionShape& a;
    btTransform ta;
    const btCollisionShape& b;
    btTransform tb;
    bool expected;
  };
  // Most distances sit 0.001 either side of touching. The box turned by 45 degrees reaches
  // sqrt(0.5), about 0.707, along x, so its edge meets the other box's face at 0.5 + 0.707. The
  // capsule reaches 0.5 + 0.3 = 0.8 along y, so its cap meets the box's top at 1.3. The ball off
  // the corner is 0.35 past it on each axis, 0.606 away and beyond its radius of 0.5, although the
  // bounding boxes do overlap.
  const Case cases[] = {
      {"boxes face to face", *unit, at(0, 0, 0), *unit, at(1, 0, 0), false},
      {"boxes a hair into each other", *unit, at(0, 0, 0), *unit, at(0.999f, 0, 0), true},
      {"a box resting on a box", *unit, at(0, 0, 0), *unit, at(0.3f, 1, -0.2f), false},
      {"boxes apart", *unit, at(0, 0, 0), *unit, at(0, 0, 1.5f), false},
      {"a turned box's edge short of a face", *unit, at(0, 0, 0), *unit,
       at(0.5f + std::sqrt(0.5f) + 0.001f, 0, 0, turned), false},
      {"a turned box's edge into a face", *unit, at(0, 0, 0), *unit,
       at(0.5f + std::sqrt(0.5f) - 0.001f, 0, 0, turned), true},
      {"a ball touching a face", *unit, at(0, 0, 0), ball, at(0, 1, 0), false},
      {"a ball a hair into a face", *unit, at(0, 0, 0), ball, at(0, 0.999f, 0), true},
      {"a ball off a corner", *unit, at(0, 0, 0), ball, at(0.85f, 0.85f, 0.85f), false},
      {"a ball inside a box", *unit, at(0, 0, 0), ball, at(0.1f, 0, 0), true},
      {"a capsule beside a box", *unit, at(0, 0, 0), capsule, at(0.8f, 0.2f, 0), false},
      {"a capsule a hair into a box", *unit, at(0, 0, 0), capsule, at(0.799f, 0.2f, 0), true},
      {"a capsule's cap above a box", *unit, at(0, 0, 0), capsule, at(0, 1.301f, 0), false},
      {"a capsule's cap into a box", *unit, at(0, 0, 0), capsule, at(0, 1.299f, 0), true},
      {"a capsule through a box", *unit, at(0, 0, 0), capsule, at(0, 0, 0), true},
      {"a lying capsule across a box's edge", *unit, at(0, 0, 0), capsule,
       at(0, 0.7f, 0.7f, btQuaternion(btVector3(1, 0, 0), SIMD_HALF_PI)), true},
      {"capsules side by side", capsule, at(0, 0, 0), capsule, at(0.601f, 0.5f, 0), false},
      {"capsules a hair apart the other way", capsule, at(0, 0, 0), capsule, at(0.599f, 0.5f, 0),
       true},
      {"a ball on a capsule's cap", capsule, at(0, 0, 0), ball, at(0, 1.301f, 0), false},
      {"a ball into a capsule's cap", capsule, at(0, 0, 0), ball, at(0, 1.299f, 0), true},
      {"a turned box resting on a box", *unit, at(0, 0, 0), *unit, at(0.2f, 1, 0.1f, turned),
       false},
      {"a turned box a hair into a box from above", *unit, at(0, 0, 0), *unit,
       at(0.2f, 0.999f, 0.1f, turned), true},
      {"a capsule off a turned box's corner", *unit, at(0, 0, 0, turned), capsule,
       at(std::sqrt(0.5f) + 0.301f, 0.4f, 0), false},
      {"a capsule into a turned box's corner", *unit, at(0, 0, 0, turned), capsule,
       at(std::sqrt(0.5f) + 0.299f, 0.4f, 0), true},
      {"a capsule's cap above a turned box's edge", *unit, at(0, 0, 0, turned), capsule,
       at(std::sqrt(0.5f) - 0.01f, 1.301f, 0), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(overlaps(c.a, c.ta, c.b, c.tb), c.expected) << c.what;
    // Swapping the arguments must not change the answer, so each row also covers the dispatch for
    // the opposite order of shape types.
    EXPECT_EQ(overlaps(c.b, c.tb, c.a, c.ta), c.expected) << c.what << ", the other way round";
  }
}

TEST(TriggerOverlap, CompoundsMeetThroughAnyPartAtItsPlace) {
  // A dynamic body's solid volumes: a capsule raised by 1 and a box off to the side.
  const btCapsuleShape capsule(0.4f, 1.0f);
  const auto side = box(0.2f, 0.2f, 0.2f);
  // False turns off the compound's bounding tree, and 2 is the initial child capacity. The
  // compound keeps plain pointers to its children without owning them, so capsule and side have to
  // outlive body.
  btCompoundShape body(false, 2);
  body.addChildShape(at(0, 1, 0), const_cast<btCapsuleShape*>(&capsule));
  body.addChildShape(at(2, 0, 0), side.get());
  const auto zone = box(0.5f, 0.1f, 0.5f);
  const btTransform bodyAt = at(10, 0, 0);
  // The capsule spans y from 0.1 to 1.9 once raised, and the zone spans 0.4 to 0.6.
  EXPECT_TRUE(overlaps(body, bodyAt, *zone, at(10, 0.5f, 0)));    // the capsule
  EXPECT_TRUE(overlaps(*zone, at(12.5f, 0, 0), body, bodyAt));    // the box, other way round
  // The zone covers x from 10.7 to 11.7, while the capsule ends at 10.4 and the box starts at
  // 11.8. A test against the bounds of the whole body would wrongly report a hit.
  EXPECT_FALSE(overlaps(body, bodyAt, *zone, at(11.2f, 0, 0)));   // between the two parts
  // The zone's top is at -0.5 and the raised capsule's bottom at 0.1. If the child's offset were
  // ignored, the capsule would reach down to -0.9 and hit.
  EXPECT_FALSE(overlaps(body, bodyAt, *zone, at(10, -0.6f, 0)));  // under the raised capsule
}

TEST(TriggerOverlap, ShapesWithoutAClosedFormAreLeftToBullet) {
  const btCylinderShape cylinder(btVector3(0.5f, 0.5f, 0.5f));
  btBoxShape rounded(btVector3(0.5f, 0.5f, 0.5f));  // keeps Bullet's default margin
  const auto unit = box(0.5f, 0.5f, 0.5f);
  // The shapes share a centre and plainly overlap, so what is checked is that no answer is given,
  // not that the answer is false. The unsupported shape comes first here and second in the next
  // check.
  EXPECT_FALSE(shapesOverlap(cylinder, at(0, 0, 0), *unit, at(0, 0, 0)).has_value());
  EXPECT_FALSE(shapesOverlap(*unit, at(0, 0, 0), rounded, at(0, 0, 0)).has_value());
}

// Random pairs of every kind agree with Bullet, except where the two are within a millimetre
// of touching, where the answer turns on rounding: in any pose, and turned only about y (boxes
// as zones and carried items are, capsules upright), which takes the shorter tests. The
// general tests alone give the same answers there too.
TEST(TriggerOverlap, AgreesWithBulletOnRandomPairs) {
  // The fixed seed makes a failing pair repeatable. Adding, removing or reordering draws changes
  // the pairs that follow.
  std::mt19937 rng(20261222);
  std::uniform_real_distribution<btScalar> size(0.05f, 1.5f);
  std::uniform_real_distribution<btScalar> unitRange(-1.0f, 1.0f);
  std::uniform_int_distribution<int> kind(0, 3);
  // Has to stay below the smallest size, 0.05, so that shrinking a part by this much leaves its
  // dimensions positive.
  constexpr btScalar kNear = 1e-3f;

  // Owns the shapes, with shape pointing at the one to test. The parts live on the heap, so that
  // pointer and a compound's child pointers stay valid when the vector grows or the struct is
  // moved.
  struct Made {
    std::vector<std::unique_ptr<btCollisionShape>> parts;
    btCollisionShape* shape = nullptr;
  };
  // grow widens every part by that much, to tell cases near touching.
  auto make = [&](int k, const std::array<btScalar, 4>& s, btScalar grow) {
    Made m;
    auto primitive = [&](int which) -> btCollisionShape* {
      if (which == 0) {
        auto b = box(s[0] + grow, s[1] + grow, s[2] + grow);
        m.parts.push_back(std::move(b));
      } else if (which == 1) {
        m.parts.push_back(std::make_unique<btSphereShape>(s[0] + grow));
      } else {
        // Only the radius grows: that alone moves the sides and both caps outward by grow.
        // Lengthening the segment too would move the caps twice as far.
        m.parts.push_back(std::make_unique<btCapsuleShape>(s[0] + grow, 2 * s[1]));
      }
      return m.parts.back().get();
    };
    if (k < 3) {
      m.shape = primitive(k);
    } else {
      btCollisionShape* capsule = primitive(2);
      btCollisionShape* cube = primitive(0);
      auto compound = std::make_unique<btCompoundShape>(false, 2);
      compound->addChildShape(at(0, s[3], 0), capsule);
      compound->addChildShape(at(s[3], 0, 0), cube);
      m.parts.push_back(std::move(compound));
      m.shape = m.parts.back().get();
    }
    return m;
  };
  auto anyRotation = [&] {
    btQuaternion q(unitRange(rng), unitRange(rng), unitRange(rng), unitRange(rng));
    // A quaternion this close to zero has no dependable direction to normalize, so it becomes no
    // rotation.
    if (q.length2() < 1e-4f) return btQuaternion::getIdentity();
    return q.normalized();
  };
  auto aboutY = [&] { return btQuaternion(btVector3(0, 1, 0), SIMD_PI * unitRange(rng)); };
  struct Poses {
    const char* what;
    std::function<btQuaternion()> rotation;
  };
  const Poses poses[] = {{"any pose", anyRotation}, {"turned about y", aboutY}};

  BulletOracle bullet;
  for (const Poses& pose : poses) {
    int compared = 0;
    int overlapping = 0;
    int nearTouching = 0;
    for (int n = 0; n < 4000; ++n) {
      const int ka = kind(rng);
      // Two compounds never make a trigger pair (a trigger volume is never part of a body's
      // compound), and Bullet tests them only through trees these compounds do not keep.
      const int kb = ka == 3 ? kind(rng) % 3 : kind(rng);
      const std::array<btScalar, 4> sa{size(rng), size(rng), size(rng), size(rng)};
      const std::array<btScalar, 4> sb{size(rng), size(rng), size(rng), size(rng)};
      const btTransform ta(pose.rotation(),
                           btVector3(unitRange(rng), unitRange(rng), unitRange(rng)));
      const btTransform tb(pose.rotation(),
                           btVector3(2 * unitRange(rng), 2 * unitRange(rng), 2 * unitRange(rng)));
      const Made a = make(ka, sa, 0);
      const Made b = make(kb, sb, 0);
      const bool ours = overlaps(*a.shape, ta, *b.shape, tb);
      const std::optional<bool> general = shapesOverlapInGeneral(*a.shape, ta, *b.shape, tb);
      ASSERT_TRUE(general.has_value());
      const bool theirs = bullet.overlap(*a.shape, ta, *b.shape, tb);
      // A disagreement is excused only if Bullet's own answer flips between b grown and b shrunk
      // by kNear. With a gap of 0.0004 the grown shape hits and the shrunk one misses, so the pair
      // is skipped. With a gap of 0.005 both miss, and the assertions below fail.
      if (ours != theirs || *general != theirs) {
        const Made bigger = make(kb, sb, kNear);
        const Made smaller = make(kb, sb, -kNear);
        const bool near = bullet.overlap(*a.shape, ta, *bigger.shape, tb) !=
                          bullet.overlap(*a.shape, ta, *smaller.shape, tb);
        if (near) {
          ++nearTouching;
          continue;
        }
      }
      ASSERT_EQ(ours, theirs) << pose.what << ", pair " << n << " of kinds " << ka << " and " << kb;
      ASSERT_EQ(*general, theirs) << pose.what << ", pair " << n << " of kinds " << ka << " and "
                                  << kb << " by the general tests";
      ++compared;
      if (ours) ++overlapping;
    }
    // These limits keep the test from passing emptily: few pairs may be excused, and both
    // overlapping and separate pairs must be well represented, so a constant answer could not get
    // through.
    EXPECT_LT(nearTouching, 40) << pose.what;
    EXPECT_GT(overlapping, 800) << pose.what;
    EXPECT_GT(compared - overlapping, 800) << pose.what;
  }
}

}  // namespace
}  // namespace engine
