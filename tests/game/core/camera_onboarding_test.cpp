/*
 * Checks how the camera follows its target and how the tutorial sequences borrow it. The camera
 * takes its offset from the player at start-up, then closes part of the distance in each step. A
 * tutorial sequence changes the camera's target, moves an arrow and sets the game's camera flag,
 * and undoes this when it ends. Because sequences share these three things, the last test runs two
 * at once and follows which one wrote last.
 */
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "game/core/CameraMovement.h"
#include "game/core/GameController.h"
#include "game/core/keys.h"
#include "game/tutorial/OnBoardingController.h"

namespace game {
namespace {

// The player is found by its tag, since no test hands it to the camera. The start position (4, 10,
// -8) becomes the offset, as the player stands at the origin.
struct CameraFixture : ::testing::Test {
  engine::World world;
  engine::Object& player = tagged("Player", "Player", {0, 0, 0});
  engine::Object& camera = tagged("Camera", "MainCamera", {4, 10, -8});
  CameraMovement& follow = camera.addComponent<CameraMovement>();

  engine::Object& tagged(const char* name, const char* tag, engine::Vec3 at) {
    engine::Object& o = world.createObject(name);
    o.setTag(tag);
    o.setPosition(at);
    return o;
  }
};

TEST_F(CameraFixture, ClosesTenPercentPerStepAndCentresOnX) {
  world.frame(0.02f);  // start-up takes the offset, then the first step glides
  EXPECT_EQ(follow.aradakiFark, engine::Vec3(4, 10, -8));
  EXPECT_NEAR(camera.position().x, 3.6f, 1e-5f);  // x heads for the player's x, not x + 4
  EXPECT_NEAR(camera.position().y, 10.0f, 1e-5f);
  player.setPosition({0, 0, 10});
  world.frame(0.02f);
  // The target z is 10 - 8 = 2, which is 10 away from -8, so one step covers a tenth of it, 1
  // unit.
  EXPECT_NEAR(camera.position().z, -8.0f + 1.0f, 1e-4f);
  // After 400 steps the remaining distance is 0.9 to the power of 400, which is practically
  // nothing.
  for (int i = 0; i < 400; ++i) world.frame(0.02f);
  EXPECT_NEAR(camera.position().x, 0.0f, 1e-3f);
  EXPECT_NEAR(camera.position().z, 2.0f, 1e-3f);
}

// A tenth per 0.02 s step is a rate of 5 per second, so a step of 0.2 s covers the whole distance
// at once.
TEST(CameraStep, ALongStepJumpsOntoTheTarget) {
  engine::World world(engine::WorldConfig{.fixedStep = 0.2f});
  engine::Object& player = world.createObject("Player");
  player.setTag("Player");
  engine::Object& camera = world.createObject("Camera");
  camera.setPosition({0, 5, -5});
  camera.addComponent<CameraMovement>();
  world.frame(0.2f);
  player.setPosition({7, 1, 3});
  world.frame(0.2f);
  // The offset is (0, 5, -5): x is the player's own 7, y is 1 + 5 = 6 and z is 3 - 5 = -2.
  EXPECT_EQ(camera.position(), engine::Vec3(7, 6, -2));
}

// Adds the game, the arrow and the points that the sequences visit. The points have heights above
// zero, which shows that the arrow does not simply copy their positions.
struct TutorialFixture : CameraFixture {
  GameController& game = world.createObject("Game").addComponent<GameController>();
  engine::Object& arrow = world.createObject("Arrow");
  engine::Object& stuff = tagged("Stuff", "Untagged", {5, 3, 5});
  engine::Object& lounger = tagged("Lounger", "Untagged", {-5, 3, 9});
  engine::Object& hide = tagged("Hide", "Untagged", {1, 1, 1});
  engine::Object& machineInput = tagged("Input", "Untagged", {2, 1, 2});
  OnBoardingController& tutorial = makeTutorial();

  OnBoardingController& makeTutorial() {
    engine::Object& o = tagged("Tutorial", "OnBoardingController", {0, 0, 0});
    return o.addComponent<OnBoardingController>();
  }
  void setPoints() {
    // Fields are private: set them through the component's own field list, as a scene does.
    struct Setter {
      TutorialFixture* f;
      // Called once for each object field with its name; a name that matches none of these leaves
      // the field as it was.
      void operator()(const char* name, engine::Ref<engine::Object>& r) {
        const std::string n = name;
        if (n == "_onBoardingOku") r = f->arrow;
        if (n == "_stuffKonum") r = f->stuff;
        if (n == "_sezlongKonum") r = f->lounger;
        if (n == "_hamMandaDerisi") r = f->hide;
        if (n == "_islemeMakinesiGiris") r = f->machineInput;
      }
      // Needed because the field list also holds a camera reference, which must have an overload
      // to go to. It is left unset here.
      void operator()(const char*, engine::Ref<CameraMovement>&) {}
    } setter{this};
    tutorial.fields(setter);
  }
  void runFor(float seconds) {
    // Adding 0.5 before the cast rounds to the nearest frame, so a product slightly below a whole
    // number does not lose one: 3 s gives 150 frames.
    const int frames = static_cast<int>(seconds * 50.0f + 0.5f);
    for (int i = 0; i < frames; ++i) world.frame(0.02f);
  }
};

TEST_F(TutorialFixture, TheOpeningVisitsTwoPointsThenGivesTheCameraBack) {
  setPoints();
  // Start-up hides the arrow, so it must run before the sequence shows it.
  world.frame(0.02f);
  EXPECT_FALSE(arrow.activeSelf());

  game.startSequence(tutorial.StartOnBoarding());
  // True before another frame has run: starting a sequence carries out its first part at once, up
  // to the first wait.
  EXPECT_TRUE(game._kameraHareketli);
  EXPECT_TRUE(arrow.activeSelf());
  // The arrow takes the point's x and z but not its height of 3. It stands at 2 here and at 0 for
  // the second point.
  EXPECT_EQ(arrow.position(), engine::Vec3(5, 2, 5));
  EXPECT_EQ(follow.Player.get(), &stuff);

  runFor(3.0f);
  EXPECT_EQ(arrow.position(), engine::Vec3(-5, 0, 9));
  EXPECT_EQ(follow.Player.get(), &lounger);
  EXPECT_TRUE(game._kameraHareketli);

  runFor(3.0f);
  EXPECT_FALSE(arrow.activeSelf());
  EXPECT_EQ(follow.Player.get(), &player);
  EXPECT_FALSE(game._kameraHareketli);
  EXPECT_EQ(world.sequences().running(), 0u);
}

// Neither sequence waits for the other, and both write the same arrow, camera target and flag, so
// the latest write wins. The opening runs from 0 to 6 s; the second starts at 4 s, moves on at 7 s
// and ends at 10 s.
TEST_F(TutorialFixture, ASecondSequenceInterleavesWithTheFirst) {
  setPoints();
  world.frame(0.02f);
  game.startSequence(tutorial.StartOnBoarding());
  runFor(4.0f);
  game.startSequence(tutorial.HamDeriIsleme());
  EXPECT_EQ(follow.Player.get(), &hide);
  EXPECT_EQ(arrow.position(), engine::Vec3(1, 0, 1));
  runFor(2.0f);  // 6 s: the opening ends and frees the player
  EXPECT_FALSE(arrow.activeSelf());
  EXPECT_FALSE(game._kameraHareketli);
  EXPECT_EQ(follow.Player.get(), &player);
  runFor(1.0f);  // 7 s: the raw-hide sequence moves on, arrow hidden, player free
  // The second sequence sets the camera target and the arrow's position again, but not the arrow's
  // visibility or the flag, which the opening has already cleared.
  EXPECT_EQ(follow.Player.get(), &machineInput);
  EXPECT_FALSE(arrow.activeSelf());
  EXPECT_FALSE(game._kameraHareketli);
  EXPECT_EQ(arrow.position(), engine::Vec3(2, 0, 2));
  runFor(3.0f);
  EXPECT_EQ(follow.Player.get(), &player);
  EXPECT_EQ(world.sequences().running(), 0u);
}

}  // namespace
}  // namespace game
