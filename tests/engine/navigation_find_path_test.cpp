#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/navigation/navigation.h"
#include "engine/physics/volume.h"

namespace engine {
namespace {

float pathLength(const std::vector<Vec3>& path) {
  float length = 0.0f;
  for (std::size_t i = 1; i < path.size(); ++i) length += glm::distance(path[i - 1], path[i]);
  return length;
}

// True when the segment a-b passes through the box (centre, half extents) on the floor plane.
bool crossesBox(const Vec3& a, const Vec3& b, const Vec3& center, const Vec3& half) {
  for (int i = 0; i <= 100; ++i) {
    const Vec3 p = a + (b - a) * (static_cast<float>(i) / 100.0f);
    if (std::abs(p.x - center.x) < half.x && std::abs(p.z - center.z) < half.z) return true;
  }
  return false;
}

// A 40 x 40 floor with its top at y 0; walls are added per case before the first frame bakes.
class NavigationFindPathTest : public ::testing::Test {
 protected:
  NavigationFindPathTest() { addBox("Floor", Vec3(0, -0.5f, 0), Vec3(40, 1, 40)); }

  void addBox(const std::string& name, const Vec3& center, const Vec3& size) {
    Object& box = world.createObject(name);
    box.setStatic(true);
    box.setPosition(center);
    box.addComponent<Volume>().setSize(size);
  }

  void bake() {
    world.frame(0.02f);
    ASSERT_TRUE(world.navigation().hasMesh()) << world.navigation().bakeError();
  }

  World world;
  std::vector<Vec3> path;
};

TEST_F(NavigationFindPathTest, OpenFloorGivesTheStraightLineBetweenTheMeshPoints) {
  bake();
  ASSERT_TRUE(world.navigation().findPath(Vec3(-5, 0, -5), Vec3(6, 1.5f, 4), path));
  ASSERT_EQ(path.size(), 2u);
  EXPECT_LT(engine::flatDistance(path.front(), Vec3(-5, 0, -5)), 0.05f);
  // The end lies on the floor under the target, not up in the air.
  EXPECT_LT(engine::flatDistance(path.back(), Vec3(6, 0, 4)), 0.05f);
  EXPECT_NEAR(path.back().y, 0.0f, 0.15f);
}

TEST_F(NavigationFindPathTest, WallInTheWayIsWalkedAroundAtAgentRadius) {
  const Vec3 wallCenter(0, 1, 0);
  const Vec3 wallSize(10, 2, 1);
  addBox("Wall", wallCenter, wallSize);
  bake();
  const Vec3 from(0.5f, 0, -6);
  const Vec3 to(0.5f, 0, 6);
  ASSERT_TRUE(world.navigation().findPath(from, to, path));
  ASSERT_GE(path.size(), 3u);
  EXPECT_LT(engine::flatDistance(path.back(), to), 0.05f);
  // Every leg keeps the baked agent radius (less a voxel) from the wall.
  const Vec3 clearance = wallSize * 0.5f + Vec3(0.5f - 0.2f);
  for (std::size_t i = 1; i < path.size(); ++i) {
    EXPECT_FALSE(crossesBox(path[i - 1], path[i], wallCenter, clearance)) << "leg " << i;
  }
  // Around the end of a 10-unit wall: longer than the 12 units straight through it.
  EXPECT_GT(pathLength(path), 14.0f);
}

TEST_F(NavigationFindPathTest, WalledOffTargetGivesThePathToTheNearestReachablePoint) {
  // A closed pen of four walls around (10, 10).
  addBox("North", Vec3(10, 1, 13), Vec3(7, 2, 1));
  addBox("South", Vec3(10, 1, 7), Vec3(7, 2, 1));
  addBox("West", Vec3(7, 1, 10), Vec3(1, 2, 7));
  addBox("East", Vec3(13, 1, 10), Vec3(1, 2, 7));
  bake();
  const Vec3 inside(10, 0, 10);
  ASSERT_TRUE(world.navigation().findPath(Vec3(-10, 0, -10), inside, path));
  ASSERT_FALSE(path.empty());
  const Vec3 end = path.back();
  // The path stops outside the pen, by its wall, not inside it.
  const bool outsidePen = std::abs(end.x - 10) > 3.4f || std::abs(end.z - 10) > 3.4f;
  EXPECT_TRUE(outsidePen) << end.x << ", " << end.z;
  EXPECT_LT(engine::flatDistance(end, inside), 5.0f);
}

TEST_F(NavigationFindPathTest, NoMeshNearAnEndGivesNoPathAndAnEmptyList) {
  bake();
  path.assign(3, Vec3(1.0f));
  EXPECT_FALSE(world.navigation().findPath(Vec3(0, 0, 0), Vec3(80, 0, 0), path));
  EXPECT_TRUE(path.empty());
  EXPECT_FALSE(world.navigation().findPath(Vec3(0, 40, 0), Vec3(1, 0, 1), path));
  EXPECT_TRUE(path.empty());
}

// Nearest points are remembered until the next bake: a new mesh, or another search box for
// the same point, must be asked again.
TEST_F(NavigationFindPathTest, NearestPointFollowsARebakeAndTheSearchBox) {
  bake();
  Navigation& navigation = world.navigation();
  const Vec3 p(3, 0, 3);
  ASSERT_TRUE(navigation.nearestPoint(p).has_value());
  EXPECT_LT(engine::flatDistance(*navigation.nearestPoint(p), p), 0.01f);

  // A machine put down on the spot (its top too small to walk on): the nearest walkable point
  // is now beyond its edge and the agent radius.
  addBox("Machine", Vec3(3, 1, 3), Vec3(2, 2, 2));
  navigation.rebake();
  ASSERT_TRUE(navigation.nearestPoint(p).has_value());
  EXPECT_GT(engine::flatDistance(*navigation.nearestPoint(p), p), 1.4f);

  // Three units above the floor: found within the default box, not within a flat one.
  const Vec3 above(-5, 3, -5);
  EXPECT_TRUE(navigation.nearestPoint(above).has_value());
  NavSettings settings = navigation.settings();
  const Vec3 wide = settings.destinationSearchExtents;
  settings.destinationSearchExtents = Vec3(5, 0.5f, 5);
  navigation.setSettings(settings);
  EXPECT_FALSE(navigation.nearestPoint(above).has_value());
  settings.destinationSearchExtents = wide;
  navigation.setSettings(settings);
  EXPECT_TRUE(navigation.nearestPoint(above).has_value());
}

TEST(NavigationFindPathNoMeshTest, WorldWithoutFloorFindsNothing) {
  World world;
  world.frame(0.02f);
  std::vector<Vec3> path{Vec3(0.0f)};
  EXPECT_FALSE(world.navigation().findPath(Vec3(0.0f), Vec3(1, 0, 1), path));
  EXPECT_TRUE(path.empty());
}

}  // namespace
}  // namespace engine
