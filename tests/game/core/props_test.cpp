/*
 * Tests the small movers and scene helpers one by one: the swerve control with its circle limit, a
 * walker, the figure that walks to a building, a sign and a tab bar. Each test builds a small
 * world, runs frames of 0.02 s where time matters and reads positions or active states. The swerve
 * and the walker wait for the game's running flag, whereas the figure starts without it.
 */
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/physics/volume.h"
#include "game/core/GameController.h"
#include "game/core/KarakterPaketiMovement.h"
#include "game/core/SwerveInputSystem.h"
#include "game/core/SwerveMovement.h"
#include "game/core/TabController.h"
#include "game/core/arastirmaBinasiBaslangicScripti.h"
#include "game/core/tabela.h"

namespace game {
namespace {

// The input component measures the drag and the movement component uses it, both on the same
// object. The radius of 100 keeps the circle out of the way unless a test makes it smaller.
struct Swerve : ::testing::Test {
  engine::World world;
  GameController& game = world.createObject("Game").addComponent<GameController>();
  engine::Object& centre = world.createObject("Centre");
  engine::Object& mover = world.createObject("Mover");
  SwerveInputSystem& input = mover.addComponent<SwerveInputSystem>();
  SwerveMovement& movement = addMovement();

  SwerveMovement& addMovement() {
    auto& m = mover.addComponent<SwerveMovement>();
    m._getPoint = centre;
    m._radius = 100.0f;
    return m;
  }
  void frame(bool pressed, float x) {
    // Set before the frame, so that the input component sees this pointer state in the same frame.
    world.input().setPointer(pressed, x, 0);
    world.frame(0.02f);
  }
};

// The factor is the change in x since the last frame while pressed, such as 130 - 100 = 30 and 120
// - 130 = -10. A new press first stores its position, so going from 120 to 500 gives 0 and not
// 380.
TEST_F(Swerve, TheFactorFollowsTheDragAndDropsToZero) {
  struct Step {
    bool pressed;
    float x;
    float factor;
  };
  const Step steps[] = {
      {true, 100, 0},    // press: only remembers where
      {true, 130, 30},   // drag
      {true, 130, 0},    // finger still: 0 on the next frame
      {true, 120, -10},  //
      {false, 120, 0},   // release
      {true, 500, 0},    // press again far away: no jump
      {true, 505, 5},
  };
  for (const Step& s : steps) {
    frame(s.pressed, s.x);
    EXPECT_FLOAT_EQ(input.MoveFactorX(), s.factor) << s.x;
  }
}

TEST_F(Swerve, MovesOnlyWhileTheGameRunsAlongItsOwnXAxis) {
  mover.setEulerAngles({0, 90, 0});  // own x is world -z
  world.frame(0.02f);
  frame(true, 0);
  frame(true, 50);
  // The drag of 50 was measured, but the game is not running yet, so nothing moves.
  EXPECT_EQ(mover.position(), engine::Vec3(0));
  game.isContinue = true;
  frame(true, 100);
  // Frame time x 0.5 x the drag of 50 gives 0.5 units, along world -z because of the rotation.
  EXPECT_NEAR(mover.position().z, -0.02f * 0.5f * 50, 1e-5f);
  EXPECT_NEAR(mover.position().x, 0.0f, 1e-5f);
}

TEST_F(Swerve, StartingOutsideTheCircleIsPulledOntoItsEdge) {
  movement._radius = 2.0f;
  mover.setPosition({0, 0, 10});
  world.frame(0.02f);
  EXPECT_EQ(mover.position(), engine::Vec3(0, 0, 10));  // before the first tap
  game.isContinue = true;
  world.frame(0.02f);
  // The centre is at the origin and the mover 10 away, so it is put back in the same direction at
  // the radius of 2.
  EXPECT_NEAR(mover.position().z, 2.0f, 1e-5f);
  world.frame(0.02f);
  EXPECT_NEAR(mover.position().z, 2.0f, 1e-5f);  // exactly on the edge it stays
}

// Turned by 90 degrees, its forward axis is world x. Fifty ticks of 0.02 s at speed 3 give 3
// units.
TEST(ForwardMover, WalksAlongItsForwardAxisEachPhysicsTick) {
  engine::World world;
  auto& game = world.createObject("Game").addComponent<GameController>();
  engine::Object& o = world.createObject("Walker");
  o.setEulerAngles({0, 90, 0});
  o.addComponent<KarakterPaketiMovement>()._speed = 3.0f;
  world.frame(0.02f);
  EXPECT_EQ(o.position(), engine::Vec3(0));
  game.isContinue = true;
  for (int i = 0; i < 50; ++i) world.frame(0.02f);
  EXPECT_NEAR(o.position().x, 3.0f, 1e-4f);
}

// The figure has to pass through the untagged fence at z = 1 and stop at the tagged building at z
// = 3. Arriving hides it and shows the table and the standing figure, which start-up had hidden.
TEST(ResearchFigure, WalksBeforeTheFirstTapAndStopsOnlyAtTheBuilding) {
  engine::World world;
  world.createObject("Game").addComponent<GameController>();
  engine::Object& table = world.createObject("Table");
  engine::Object& standing = world.createObject("Standing");
  engine::Object& figure = world.createObject("Figure");
  auto& walk = figure.addComponent<arastirmaBinasiBaslangicScripti>();
  walk.arastirmaMasasi = table;
  walk.duranAdam = standing;
  auto& v = figure.addComponent<engine::Volume>();
  // As a trigger the figure gets reports of overlaps without being blocked, so the fence cannot
  // hold it up.
  v.setTrigger(true);
  v.setSize({0.5f, 0.5f, 0.5f});
  auto wall = [&](const char* name, const char* tag, float z) {
    engine::Object& w = world.createObject(name);
    w.setTag(tag);
    w.setStatic(true);
    w.setPosition({0, 0, z});
    w.addComponent<engine::Volume>().setSize({4, 4, 0.2f});
  };
  wall("Fence", "Untagged", 1.0f);
  wall("Building", "ArastirmaBinasi", 3.0f);

  world.frame(0.02f);
  EXPECT_FALSE(table.activeSelf());
  EXPECT_FALSE(standing.activeSelf());
  // The limit of 200 frames, 4 s, ends the loop even if the figure never arrives; the check after
  // it then fails.
  for (int i = 0; i < 200 && figure.activeSelf(); ++i) world.frame(0.02f);
  EXPECT_FALSE(figure.activeSelf());
  EXPECT_TRUE(table.activeSelf());
  EXPECT_TRUE(standing.activeSelf());
  // Half the wall's depth is 0.1 and half the figure's is 0.25, so they touch at z = 2.65. The
  // tolerance is there because the figure moves in whole steps and can stop slightly past that.
  EXPECT_NEAR(figure.position().z, 3.0f - 0.1f - 0.25f, 0.06f);  // stopped at the building
}

// The sign gets no reference to the neighbour; it finds it through their common parent. The delay
// must be exceeded, not just reached, so ten frames are too few and the eleventh switches the
// children.
TEST(Sign, ChildrenFollowTheNeighbourAfterAFifthOfASecond) {
  engine::World world;
  engine::Object& parent = world.createObject("Parent");
  engine::Object& sign = world.createObject("Sign", &parent);
  engine::Object& neighbour = world.createObject("Neighbour", &parent);
  std::vector<engine::Object*> children;
  // Four children, one more than the sign controls, so the last shows where its reach ends.
  for (const char* n : {"a", "b", "c", "d"}) children.push_back(&world.createObject(n, &sign));
  sign.addComponent<tabela>();
  neighbour.setActive(false);
  for (int i = 0; i < 10; ++i) world.frame(0.02f);  // 0.2 s: not yet
  EXPECT_TRUE(children[0]->activeSelf());
  world.frame(0.02f);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(children[i]->activeSelf());
  EXPECT_TRUE(children[3]->activeSelf());  // only the first three follow
  neighbour.setActive(true);
  // One frame is enough now, because the delay applies once and does not start again with each
  // change.
  world.frame(0.02f);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(children[i]->activeSelf());
}

// The place is the sibling index in tabCount. Moving a from index 0 to 2 shifts the others down,
// so a, b, c becomes b, c, a.
TEST(Tabs, SetTabFrontMovesTheTabToItsPlace) {
  engine::World world;
  engine::Object& bar = world.createObject("Bar");
  engine::Object& a = world.createObject("a", &bar);
  engine::Object& b = world.createObject("b", &bar);
  engine::Object& c = world.createObject("c", &bar);
  auto& tabs = bar.addComponent<TabController>();
  tabs.tabCount = 2;
  tabs.SetTabFront(a);
  EXPECT_EQ(bar.child(0), &b);
  EXPECT_EQ(bar.child(1), &c);
  EXPECT_EQ(bar.child(2), &a);
}

}  // namespace
}  // namespace game
