/*
 * Moves a player by joystick input over a floor and checks its velocity, facing and animation
 * flags. Input is written to the world, a frame runs, and the mover turns it into body velocity
 * and the velocity fields that other code can read. Whether the character moves depends on the
 * game's running flag and on the tutorial's camera flag, while the bag's count list chooses
 * between the plain and the carrying animations.
 */
#include <gtest/gtest.h>

#include "engine/animator.h"
#include "engine/core/world.h"
#include "engine/physics/body.h"
#include "engine/physics/volume.h"
#include "engine/ui/floating_joystick.h"
#include "game/carry/ObjeToplamaPlayer.h"
#include "game/core/GameController.h"
#include "game/core/JoystickController.h"

namespace game {
namespace {

// The order of the members matters: makePlayer() adds the body and the animator before the
// references to them are taken, and addMover() needs the joystick, the body and the animator.
struct Mover : ::testing::Test {
  engine::World world;
  GameController& game = world.createObject("Game").addComponent<GameController>();
  engine::FloatingJoystick& joystick =
      world.createObject("Joystick").addComponent<engine::FloatingJoystick>();
  engine::Object& player = makePlayer();
  engine::Body& body = *player.getComponent<engine::Body>();
  engine::Animator& animator = *player.getComponent<engine::Animator>();
  ObjeToplamaPlayer& bag = player.addComponent<ObjeToplamaPlayer>();
  JoystickController& mover = addMover();

  engine::Object& makePlayer() {
    engine::Object& floor = world.createObject("Floor");
    floor.setStatic(true);
    // The floor is 1 high and centred at -0.5, so its top is at 0. The capsule, 2 high and centred
    // at 1, stands exactly on it.
    floor.setPosition({0, -0.5f, 0});
    auto& f = floor.addComponent<engine::Volume>();
    f.setSize({100, 1, 100});
    engine::Object& p = world.createObject("Player");
    p.setTag("Player");
    p.setPosition({0, 1, 0});
    auto& v = p.addComponent<engine::Volume>();
    v.setShape(engine::Shape::Capsule);
    v.setSize({1, 2, 1});
    auto& b = p.addComponent<engine::Body>();
    // With rotation frozen, contact with the floor cannot tip or turn the capsule, so its facing
    // comes from the mover.
    b.freezeRotationX = b.freezeRotationY = b.freezeRotationZ = true;
    p.addComponent<engine::Animator>();
    return p;
  }
  JoystickController& addMover() {
    auto& m = player.addComponent<JoystickController>();
    m._speed = 5.0f;
    m._floatingJoystick = joystick;
    m._rigidbody = body;
    m._animator = animator;
    return m;
  }
  // Start-up clears the running flag, so the game starts after the first frame.
  void begin() {
    world.frame(0.02f);
    game.isContinue = true;
  }
  // The input stays set after the call, so the stick counts as held until the next push.
  void push(float h, float v, int steps = 1) {
    world.input().horizontal = h;
    world.input().vertical = v;
    for (int i = 0; i < steps; ++i) world.frame(0.02f);
  }
  // Joins the flags that are on in a fixed order. Comparing the whole string thus also proves that
  // the others are off.
  std::string flags() const {
    std::string s;
    for (const char* f : {"run", "carryrun", "carryidle"}) {
      if (animator.getBool(f)) s += std::string(s.empty() ? "" : ",") + f;
    }
    return s;
  }
};

TEST_F(Mover, HeldStillUntilTheGameRuns) {
  push(1, 0, 10);
  EXPECT_NEAR(player.position().x, 0.0f, 1e-4f);
  EXPECT_EQ(mover._velocityX, 0.0f);
  begin();
  push(1, 0, 10);
  // Ten steps at speed 5 cover at most 10 x 0.02 x 5 = 1 unit; half of that leaves room for the
  // physics.
  EXPECT_GT(player.position().x, 0.5f);
  EXPECT_FLOAT_EQ(mover._velocityX, 5.0f);
}

TEST_F(Mover, FacesItsWayAndKeepsFacingWhenReleased) {
  begin();
  push(0, 1, 5);
  EXPECT_EQ(mover._velocityX, 0.0f);  // exactly 0 along one axis: paying relies on it
  EXPECT_FLOAT_EQ(mover._velocityZ, 5.0f);
  EXPECT_EQ(flags(), "run");
  push(1, 0, 5);
  EXPECT_NEAR(player.forward().x, 1.0f, 1e-3f);
  // Zero input has no direction, so the character must stop without turning back to a default
  // facing.
  push(0, 0, 2);
  EXPECT_EQ(mover._velocityX, 0.0f);
  EXPECT_EQ(mover._velocityZ, 0.0f);
  EXPECT_NEAR(player.forward().x, 1.0f, 1e-3f);
  EXPECT_EQ(flags(), "");
}

TEST_F(Mover, CarryingSwitchesTheAnimationOnTheNextTick) {
  begin();
  push(1, 0, 2);
  EXPECT_EQ(flags(), "run");
  engine::Object& item = world.createObject("Item");
  // The count list alone decides whether the character is carrying; the item is not put in a slot.
  bag._cantadakilerinSayisiIcinListe.push_back(item);
  push(1, 0, 1);
  EXPECT_EQ(flags(), "carryrun");
  push(0, 0, 1);
  EXPECT_EQ(flags(), "carryidle");
  bag._cantadakilerinSayisiIcinListe.clear();
  push(0, 0, 1);
  EXPECT_EQ(flags(), "");
}

// The flag stops the body but skips the rest of the tick, so the fields and the animation stay as
// they were: 0.5 x 5 = 2.5 and still running.
TEST_F(Mover, ATutorialCameraMoveStopsTheCharacterButKeepsItsFlags) {
  begin();
  push(0.5f, 0.5f, 3);
  game._kameraHareketli = true;
  push(1, 0, 3);
  EXPECT_NEAR(body.velocity().x, 0.0f, 1e-4f);
  EXPECT_NEAR(body.velocity().z, 0.0f, 1e-4f);
  EXPECT_FLOAT_EQ(mover._velocityX, 2.5f);  // the last free tick's values stay
  EXPECT_EQ(flags(), "run");
}

}  // namespace
}  // namespace game
