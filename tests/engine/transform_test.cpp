/*
 * Builds small object trees in a World and checks the numbers that come back from the transform
 * and hierarchy calls. Rotation conventions come first, on bare quaternions; the fixture then puts
 * a child under a moved, turned and scaled parent, so a mistake in the order of scale, rotation
 * and translation shows in the result. The last group covers child order, path lookup, inherited
 * activity and tag lookup. No frame is run here: a setter must be visible to the very next read.
 */
#include <gtest/gtest.h>

#include "engine/core/world.h"

namespace engine {
namespace {

void expectNear(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// fmod keeps the sign of its first argument, so a negative angle needs one more turn: -135 stays
// -135 and then becomes 225.
float wrap(float a) {
  a = std::fmod(a, 360.0f);
  return a < 0 ? a + 360.0f : a;
}

TEST(Euler, PositiveTurnAboutYTakesForwardTowardRight) {
  expectNear(quatFromEuler({0, 90, 0}) * Vec3(0, 0, 1), {1, 0, 0});
  expectNear(quatFromEuler({90, 0, 0}) * Vec3(0, 0, 1), {0, -1, 0});
  expectNear(quatFromEuler({0, 0, 90}) * Vec3(1, 0, 0), {0, 1, 0});
}

TEST(Euler, AppliesZThenXThenY) {
  const Vec3 e{20, 45, -135};
  // A quaternion product acts on a vector from the right, so Z is applied first and Y last.
  const Quat expected =
      quatFromEuler({0, 45, 0}) * quatFromEuler({20, 0, 0}) * quatFromEuler({0, 0, -135});
  EXPECT_LT(angleBetween(quatFromEuler(e), expected), 1e-3f);
}

TEST(Euler, RoundTripsAtTheAnglesTheGameUses) {
  const float angles[] = {0, 20, 45, 90, -135};
  for (float x : angles) {
    for (float y : angles) {
      for (float z : angles) {
        const Quat q = quatFromEuler({x, y, z});
        const Vec3 back = eulerFromQuat(q);
        // Rotations are compared, not triples, because at x = 90 many y and z pairs give the same
        // rotation.
        EXPECT_LT(angleBetween(quatFromEuler(back), q), 0.05f) << x << " " << y << " " << z;
        if (std::abs(x) < 90) {
          // With x in (-90, 90) the angles themselves come back, in [0, 360); other x have
          // an equal triple with x there.
          EXPECT_NEAR(back.x, wrap(x), 0.05f);
          EXPECT_NEAR(back.y, wrap(y), 0.05f);
          EXPECT_NEAR(back.z, wrap(z), 0.05f);
        }
      }
    }
  }
}

struct TransformFixture : ::testing::Test {
  World world;
  Object& parent = world.createObject("parent");
  Object& child = world.createObject("child", &parent);
  void SetUp() override {
    parent.setLocalPosition({1, 2, 3});
    parent.setLocalEulerAngles({0, 90, 0});
    parent.setLocalScale({2, 2, 2});
  }
};

TEST_F(TransformFixture, WorldFollowsRotatedScaledParent) {
  child.setLocalPosition({0, 0, 1});
  expectNear(child.position(), {3, 2, 3});  // local +z turned to +x, doubled
  child.setLocalEulerAngles({0, 45, 0});
  EXPECT_NEAR(child.eulerAngles().y, 135.0f, 1e-3f);
  expectNear(child.lossyScale(), {2, 2, 2});
  // Yaw 90 + 45 = 135 gives (sin 135, 0, cos 135), which points along (1, 0, -1).
  expectNear(child.forward(), glm::normalize(Vec3(1, 0, -1)));
}

TEST_F(TransformFixture, SettingWorldValuesSolvesTheLocalOnes) {
  child.setPosition({1, 2, 5});
  // The world offset (0, 0, 2) turned back by 90 degrees is (-2, 0, 0), and divided by the
  // parent's scale (-1, 0, 0).
  expectNear(child.localPosition(), {-1, 0, 0});
  expectNear(child.position(), {1, 2, 5});
  child.setEulerAngles({0, 0, 0});
  // The local yaw that cancels the parent's 90 is -90, reported as 270.
  EXPECT_NEAR(child.localEulerAngles().y, 270.0f, 1e-3f);
  expectNear(parent.inverseTransformPoint(parent.transformPoint({0.3f, -2, 7})), {0.3f, -2, 7});
}

TEST_F(TransformFixture, ReparentingKeepsWorldOrLocal) {
  Object& other = world.createObject("other");
  other.setPosition({5, 5, 5});
  other.setEulerAngles({0, 20, 0});

  // Keeping the world pose is the default, so the local scale must drop to 0.5 under the parent's
  // 2.
  other.setParent(&parent);
  expectNear(other.position(), {5, 5, 5});
  EXPECT_LT(angleBetween(other.rotation(), quatFromEuler({0, 20, 0})), 1e-3f);
  expectNear(other.lossyScale(), {1, 1, 1});
  EXPECT_EQ(other.parent(), &parent);
  EXPECT_EQ(other.siblingIndex(), 1);

  Object& kept = world.createObject("kept");
  kept.setLocalPosition({0, 0, 1});
  // Passing false keeps the local values instead, so the object jumps to where they place it under
  // the parent.
  kept.setParent(&parent, false);
  expectNear(kept.localPosition(), {0, 0, 1});
  expectNear(kept.position(), {3, 2, 3});

  other.setParent(nullptr);
  expectNear(other.position(), {5, 5, 5});
  expectNear(other.localScale(), {1, 1, 1});
}

TEST_F(TransformFixture, ParentingUnderADescendantIsIgnored) {
  parent.setParent(&child);
  // Accepting the call would close a loop between the two, so both links must stay as they were.
  EXPECT_EQ(parent.parent(), nullptr);
  EXPECT_EQ(child.parent(), &parent);
}

TEST_F(TransformFixture, TranslateUsesOwnAxesByDefault) {
  Object& o = world.createObject("o");
  o.setEulerAngles({0, 90, 0});
  o.translate({0, 0, 2});
  expectNear(o.position(), {2, 0, 0});
  o.translate({0, 0, 2}, Space::World);
  expectNear(o.position(), {2, 0, 2});
}

TEST(Hierarchy, SiblingIndexOrdersChildren) {
  World world;
  Object& p = world.createObject("p");
  Object& a = world.createObject("a", &p);
  Object& b = world.createObject("b", &p);
  Object& c = world.createObject("c", &p);
  c.setSiblingIndex(0);
  EXPECT_EQ(p.child(0), &c);
  EXPECT_EQ(p.child(1), &a);
  EXPECT_EQ(p.child(2), &b);
  // An index past the end is clamped to the last place: c, a, b becomes c, b, a.
  a.setSiblingIndex(99);
  EXPECT_EQ(p.child(2), &a);
  EXPECT_EQ(p.child(3), nullptr);
  EXPECT_EQ(world.find("p/b"), &b);
  EXPECT_EQ(world.find("/p/b"), &b);
  EXPECT_EQ(b.path(), "p/b");
  EXPECT_EQ(world.find("p/x"), nullptr);
}

TEST(Hierarchy, ActiveInHierarchyFollowsAncestors) {
  World world;
  Object& a = world.createObject("a");
  Object& b = world.createObject("b", &a);
  Object& c = world.createObject("c", &b);
  c.setTag("T");
  a.setActive(false);
  EXPECT_FALSE(c.activeInHierarchy());
  EXPECT_TRUE(c.activeSelf());
  EXPECT_EQ(world.findWithTag("T"), nullptr);
  c.setActive(false);
  a.setActive(true);
  EXPECT_TRUE(b.activeInHierarchy());
  EXPECT_FALSE(c.activeInHierarchy());
  c.setActive(true);
  EXPECT_EQ(world.findWithTag("T"), &c);
  c.setParent(nullptr);
  b.setActive(false);
  EXPECT_TRUE(c.activeInHierarchy());
}

TEST(Hierarchy, FindWithTagReturnsTheFirstCreated) {
  World world;
  Object& first = world.createObject("first");
  Object& second = world.createObject("second");
  second.setTag("Player");
  // Tagged in reverse of creation, so an answer ordered by tagging time would return second.
  first.setTag("Player");
  EXPECT_EQ(world.findWithTag("Player"), &first);
  EXPECT_EQ(world.findAllWithTag("Player").size(), 2u);
  first.setTag("Other");
  EXPECT_EQ(world.findWithTag("Player"), &second);
}

}  // namespace
}  // namespace engine
