/*
 * Drives an Animator through a world stepped frame by frame and reads the outcome off object
 * transforms. Flags are set by name or by index. An AnimClip on a child object watches one flag
 * and writes interpolated position, rotation and scale keys to its target, or to the animator's
 * own object when no target is set. Clip time moves inside world.frame(), so a flag changed
 * between frames takes effect on the next one. The clip tests share a fixture with quarter-second
 * frames, so expected values are simple fractions of a key interval.
 */
#include "engine/animator.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/world.h"

namespace engine {
namespace {

TEST(Animator, FlagsReadWhatWasLastSetAndFalseWhenNeverSet) {
  World world;
  Animator& animator = world.createObject("Customer").addComponent<Animator>();
  EXPECT_FALSE(animator.getBool("run"));
  animator.setBool("run", true);
  animator.setBool("carryidle", false);
  EXPECT_TRUE(animator.getBool("run"));
  EXPECT_FALSE(animator.getBool("carryidle"));
  animator.setBool("run", false);
  animator.setBool("carryidle", true);
  EXPECT_FALSE(animator.getBool("run"));
  EXPECT_TRUE(animator.getBool("carryidle"));
  EXPECT_FALSE(animator.getBool("walking"));
}

TEST(Animator, AFlagSetByItsPlaceIsTheFlagOfThatName) {
  World world;
  Animator& animator = world.createObject("Customer").addComponent<Animator>();
  // Name and index must reach the same flag in both directions: "walking" is set by name and
  // cleared by index, and "run" is set by index and later cleared by name.
  animator.setBool("walking", true);
  const std::size_t run = animator.flagIndex("run");
  const std::size_t walking = animator.flagIndex("walking");
  EXPECT_NE(run, walking);
  EXPECT_EQ(animator.flagIndex("run"), run);
  EXPECT_FALSE(animator.getBool("run")) << "asking for a place adds the flag clear";
  animator.setBool(run, true);
  animator.setBool(walking, false);
  EXPECT_TRUE(animator.getBool("run"));
  EXPECT_FALSE(animator.getBool("walking"));
  // Places stay put as later flags are added.
  for (const char* name : {"carryidle", "carryrun", "carrywalk", "pickitem"})
    animator.setBool(name, true);
  EXPECT_EQ(animator.flagIndex("run"), run);
  animator.setBool("run", false);
  animator.setBool(walking, true);
  EXPECT_FALSE(animator.getBool("run"));
  EXPECT_TRUE(animator.getBool("walking"));
}

TEST(Animator, InitialFlagsAreSetFromCreationAndInEveryCopy) {
  World world;
  Object& prefab = world.createObject("Cashier");
  // The list is filled before the animator is attached and awakened, so the flags already read
  // true without a setBool call.
  auto animator = std::make_unique<Animator>();
  animator->initialFlags = {"idle"};
  prefab.attach(std::move(animator), componentType<Animator>());
  world.awaken(prefab);
  EXPECT_TRUE(prefab.getComponent<Animator>()->getBool("idle"));
  // Clearing the live flag on the prefab tells the two sources apart: the copy can only read true
  // if it starts from initialFlags and not from the prefab's current state.
  prefab.getComponent<Animator>()->setBool("idle", false);

  Object& copy = world.instantiate(prefab, nullptr);
  EXPECT_TRUE(copy.getComponent<Animator>()->getBool("idle"));
}

// A truck whose child "Drive" holds its clips; "Body" is a child that clips may move.
class AnimatorClips : public ::testing::Test {
 protected:
  AnimatorClips()
      : truck(world.createObject("Truck")),
        body(world.createObject("Body", &truck)),
        animator(truck.addComponent<Animator>()) {}

  // The clip sits on its own child object, so a test can switch it off without touching the truck.
  // Callers fill in keys and target before the next frame.
  AnimClip& addClip(const std::string& flag) {
    Object& o = world.createObject("Clip" + std::to_string(truck.childCount()), &truck);
    AnimClip& clip = o.addComponent<AnimClip>();
    clip.flag = flag;
    return clip;
  }
  // A clip advances on the first frame after its flag is set, so n default frames put it n * 0.25
  // s in.
  void run(int frames, float dt = 0.25f) {
    for (int i = 0; i < frames; ++i) world.frame(dt);
  }

  // Declaration order matters: the constructor makes the truck from the world, then the body and
  // the animator from the truck.
  World world;
  Object& truck;
  Object& body;
  Animator& animator;
};

// Away along z and back, over two seconds.
void setDrive(AnimClip& clip) {
  clip.times = {0, 1, 2};
  clip.positions = {{0, 0, 0}, {0, 0, 10}, {0, 0, 0}};
}

TEST_F(AnimatorClips, AOnceClipPlaysWhileItsFlagIsSetAndHoldsItsLastKey) {
  AnimClip& drive = addClip("runforward");
  setDrive(drive);
  run(2);
  EXPECT_EQ(truck.localPosition().z, 0.0f);

  // With the flag clear the clip stood still; from here two frames reach 0.5 s and z 5, two more
  // the key at 1 s, and a fifth 1.25 s, a quarter of the way back at 7.5.
  animator.setBool("runforward", true);
  run(2);
  EXPECT_FLOAT_EQ(truck.localPosition().z, 5.0f);
  run(2);
  EXPECT_FLOAT_EQ(truck.localPosition().z, 10.0f);
  run(1);
  EXPECT_FLOAT_EQ(truck.localPosition().z, 7.5f);
  run(8);
  EXPECT_FLOAT_EQ(truck.localPosition().z, 0.0f);

  // Held at the end: the clip leaves the truck alone while the flag stays set.
  truck.setLocalPosition(Vec3(3, 0, 0));
  // A clip that went on writing its last key would pull x back to 0 here.
  run(2);
  EXPECT_EQ(truck.localPosition(), Vec3(3, 0, 0));
}

// A clip that is switched off sees nothing of its flag: cleared and set again meanwhile, the
// flag does not restart it once it is back; cleared while it is on, it does.
TEST_F(AnimatorClips, AClipSwitchedOffMissesWhatItsFlagDidMeanwhile) {
  AnimClip& drive = addClip("runforward");
  setDrive(drive);
  animator.setBool("runforward", true);
  run(3);
  ASSERT_FLOAT_EQ(truck.localPosition().z, 7.5f);

  // Off at 0.75 s. If it noticed the flag change while off, the frame after its return would show
  // 0.25 s and z 2.5; going on gives 1.0 s and z 10.
  drive.object().setActive(false);
  animator.setBool("runforward", false);
  run(2);
  animator.setBool("runforward", true);
  run(2);
  drive.object().setActive(true);
  run(1);
  EXPECT_FLOAT_EQ(truck.localPosition().z, 10.0f) << "it went on from where it was";

  animator.setBool("runforward", false);
  // This single frame with the clip still on is what lets it see the flag clear. Without it the
  // clip would resume at 1.25 s and z 7.5 instead of restarting at 2.5.
  run(1);
  drive.object().setActive(false);
  run(2);
  animator.setBool("runforward", true);
  drive.object().setActive(true);
  run(1);
  EXPECT_FLOAT_EQ(truck.localPosition().z, 2.5f) << "it had seen the flag cleared: a restart";
}

TEST_F(AnimatorClips, ClearingTheFlagStopsWhereItIsAndSettingItAgainRestarts) {
  setDrive(addClip("runforward"));
  animator.setBool("runforward", true);
  run(3);
  EXPECT_FLOAT_EQ(truck.localPosition().z, 7.5f);
  animator.setBool("runforward", false);
  run(4);
  EXPECT_FLOAT_EQ(truck.localPosition().z, 7.5f);
  // The restart counts from zero, not from the 0.75 s where it stopped: one frame gives 0.25 s and
  // z 2.5.
  animator.setBool("runforward", true);
  run(1);
  EXPECT_FLOAT_EQ(truck.localPosition().z, 2.5f);
}

TEST_F(AnimatorClips, ALoopingClipWrapsAtItsLastKey) {
  AnimClip& bob = addClip("run");
  bob.loop = true;
  bob.target = body.ref();
  bob.times = {0, 1};
  bob.positions = {{0, 0, 0}, {2, 0, 0}};
  animator.setBool("run", true);
  run(3);
  EXPECT_FLOAT_EQ(body.localPosition().x, 1.5f);
  // Five frames make 1.25 s, which wraps to 0.25 s and x 0.5. The eight frames after that are two
  // whole loops, so x comes out the same.
  run(2);
  EXPECT_FLOAT_EQ(body.localPosition().x, 0.5f);
  run(8);
  EXPECT_FLOAT_EQ(body.localPosition().x, 0.5f);
  EXPECT_EQ(truck.localPosition(), Vec3(0.0f));
}

TEST_F(AnimatorClips, RotationsAndScalesAreKeyedAndUnkeyedChannelsStay) {
  body.setLocalPosition(Vec3(1, 2, 3));
  AnimClip& turn = addClip("turn");
  turn.target = body.ref();
  turn.times = {0, 1};
  // Angles are interpolated as plain numbers: halfway from 0 to 270 is 135. Taking the shorter way
  // round would pass through 315 instead.
  turn.rotations = {{0, 0, 0}, {0, 270, 0}};
  turn.scales = {{1, 1, 1}, {1, 3, 1}};
  animator.setBool("turn", true);
  run(2);
  EXPECT_NEAR(body.localEulerAngles().y, 135.0f, 1e-3f);
  EXPECT_FLOAT_EQ(body.localScale().y, 2.0f);
  EXPECT_EQ(body.localPosition(), Vec3(1, 2, 3));
  run(2);
  // Keys turn more than half a circle the way they are written.
  EXPECT_NEAR(body.localEulerAngles().y, 270.0f, 1e-3f);
}

TEST_F(AnimatorClips, KeysHoldBeforeTheFirstTimeAndAnEmptyFlagPlaysAlways) {
  AnimClip& idle = addClip("");
  idle.target = body.ref();
  idle.times = {1, 2};
  idle.positions = {{0, 4, 0}, {0, 8, 0}};
  // At 0.5 s the clip is still before its first key at 1 s, so that key's value is held; four more
  // frames reach 1.5 s, halfway from 4 to 8.
  run(2);
  EXPECT_FLOAT_EQ(body.localPosition().y, 4.0f);
  run(4);
  EXPECT_FLOAT_EQ(body.localPosition().y, 6.0f);
}

TEST_F(AnimatorClips, AClipWithMismatchedKeysIsNotPlayedAndSaysSo) {
  AnimClip& broken = addClip("run");
  broken.times = {0, 1};
  broken.positions = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  AnimClip& unordered = addClip("run");
  unordered.times = {1, 0};
  animator.setBool("run", true);
  // Two frames but one log line per bad clip: a rejected clip is reported once and not again on
  // later frames.
  run(2);
  EXPECT_EQ(animator.clipCount(), 0u);
  EXPECT_EQ(truck.localPosition(), Vec3(0.0f));
  ASSERT_EQ(world.log().lines().size(), 2u);
  EXPECT_NE(world.log().lines()[0].find("positions has 3 keys for 2 times"), std::string::npos);
  EXPECT_NE(world.log().lines()[1].find("times do not rise"), std::string::npos);
}

TEST_F(AnimatorClips, ACopiedTreePlaysItsOwnClipsOnItsOwnObjects) {
  AnimClip& lift = addClip("lift");
  lift.target = body.ref();
  lift.times = {0, 1};
  lift.positions = {{0, 0, 0}, {0, 1, 0}};
  // The clip's target points into the original tree, so the copy has to redirect it to its own
  // Body. The flag is set on the copy alone, which leaves the original at rest.
  Object& copy = world.instantiate(truck, Vec3(20, 0, 0), kIdentityRotation);
  copy.getComponent<Animator>()->setBool("lift", true);
  run(2);
  EXPECT_FLOAT_EQ(copy.findChild("Body")->localPosition().y, 0.5f);
  EXPECT_EQ(body.localPosition(), Vec3(0.0f));
}

TEST_F(AnimatorClips, AClipWhoseTargetIsGoneDoesNothing) {
  AnimClip& lift = addClip("lift");
  lift.target = body.ref();
  lift.times = {0, 1};
  lift.positions = {{0, 0, 0}, {0, 1, 0}};
  animator.setBool("lift", true);
  // A destroyed target must not be taken for one that was never set, since a clip without a target
  // moves the truck.
  world.destroy(body);
  run(2);
  EXPECT_EQ(truck.localPosition(), Vec3(0.0f));
}

}  // namespace
}  // namespace engine
