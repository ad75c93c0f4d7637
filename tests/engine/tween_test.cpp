/*
 * Steps worlds by fixed frame times and compares positions, rotations, scales and completion
 * counts with values worked out by hand. A tween is started through the world's tween service,
 * advances with World::frame, writes its target value on its last frame and then calls its
 * completion. The later cases cover what can happen to a running tween: its object is destroyed,
 * it is killed by handle or by object, its slot is reused, or a completion starts, kills and
 * destroys during the advance. Cases that need a frame count from zero make their own World.
 */
#include "engine/tween.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/world.h"

namespace engine {
namespace {

constexpr float kDt = 1.0f / 60.0f;

// Starts a tween on its own object from onDestroy, after the world has reported the object
// gone, and possibly before the world has made its tween service at all.
struct TweensWhenDestroyed : Component {
  static constexpr std::string_view kTypeName = "TweensWhenDestroyed";
  template <class V>
  void fields(V&) {}
  bool* completed = nullptr;
  void onDestroy() override {
    world().tweens().move(object(), Vec3(1, 0, 0), 0.0f).onComplete([c = completed] { *c = true; });
  }
};

// Asks for the tween service as soon as the world exists, because members are built in declaration
// order. Tests in which onDestroy may be the first to ask for it use plain TEST instead.
class TweenTest : public ::testing::Test {
 protected:
  void frames(int n) {
    for (int i = 0; i < n; ++i) world.frame(kDt);
  }

  World world;
  Tweens& tweens = world.tweens();
};

// q and -q are the same rotation, hence the absolute value. The dot product is the cosine of half
// the angle between them, so the bound allows roughly 0.16 degrees.
void expectSameRotation(const Quat& actual, const Quat& expected) {
  EXPECT_GT(std::abs(glm::dot(glm::normalize(actual), glm::normalize(expected))), 1.0f - 1e-6f)
      << "actual " << eulerFromQuat(actual).y << ", expected " << eulerFromQuat(expected).y;
}

TEST_F(TweenTest, MoveReachesItsTargetOnItsLastFrameAndThenCompletesOnce) {
  Object& box = world.createObject("box");
  box.setPosition(Vec3(1, 2, 3));
  const Vec3 target(4, 5, 6);
  std::vector<Vec3> seenByCompletion;
  Tween t = tweens.move(box, target, 1.0f).onComplete([&] {
    seenByCompletion.push_back(box.position());
  });

  frames(59);
  // One frame short of a second the end value must not show yet; on frame 60 it must be exact,
  // which is why EXPECT_EQ is used there instead of a tolerance.
  EXPECT_NE(box.position(), target);
  EXPECT_TRUE(seenByCompletion.empty());
  EXPECT_TRUE(t.active());

  frames(1);
  EXPECT_EQ(box.position(), target);
  EXPECT_EQ(seenByCompletion, std::vector<Vec3>{target});
  EXPECT_FALSE(t.active());
  EXPECT_EQ(tweens.running(), 0u);

  frames(10);
  EXPECT_EQ(seenByCompletion.size(), 1u);
}

// Float frame times summed over a tween fall a hair short of its duration in some of these.
TEST_F(TweenTest, CompletesOnTheFrameItsDurationIsReached) {
  struct Case {
    float dt;
    float duration;
    int frame;
  };
  for (const Case c : {Case{1.0f / 60, 1.0f, 60}, Case{0.02f, 0.5f, 25}, Case{0.1f, 0.3f, 3},
                       Case{1.0f / 30, 0.01f, 1}}) {
    SCOPED_TRACE(testing::Message() << "dt " << c.dt << ", duration " << c.duration);
    World w;
    Object& box = w.createObject("box");
    int completedAt = 0;
    w.tweens().scale(box, Vec3(2.0f), c.duration).onComplete([&] {
      // frameCount() does not yet include the frame in progress when completions run, hence the +
      // 1. A completedAt left at 0 means no completion came.
      completedAt = static_cast<int>(w.frameCount()) + 1;
    });
    // Two frames extra, so that a late completion shows up with its own frame number.
    for (int i = 0; i < c.frame + 2; ++i) w.frame(c.dt);
    EXPECT_EQ(completedAt, c.frame);
  }
}

TEST_F(TweenTest, StartValueIsReadWhenTheTweenStarts) {
  Object& box = world.createObject("box");
  tweens.localMove(box, Vec3(8, 0, 0), 1.0f);
  // This write comes after the start value 0 was taken and is overwritten by the next frame.
  // Halfway the result is 0.75 * 8 = 6; a tween that started from 4 would give 7.
  box.setLocalPosition(Vec3(4, 0, 0));
  frames(30);
  EXPECT_NEAR(box.localPosition().x, 0.75f * 8.0f, 1e-4f);
}

// Each row tweens a child of a parent that is moved and scaled, so a tween that works in the
// wrong space lands elsewhere. Out-quad: a quarter of the time covers 0.4375, half covers 0.75.
struct EaseCase {
  std::string name;
  std::function<Tween(Tweens&, Object&)> start;
  std::function<Vec3(const Object&)> read;
  Vec3 from;
  Vec3 to;
};

TEST_F(TweenTest, MovesAndScalesEaseOutInTheirOwnSpace) {
  const std::vector<EaseCase> cases = {
      {"move", [](Tweens& t, Object& o) { return t.move(o, Vec3(14, 0, 4), 1.0f); },
       [](const Object& o) { return o.position(); }, Vec3(10, 0, 0), Vec3(14, 0, 4)},
      {"localMove", [](Tweens& t, Object& o) { return t.localMove(o, Vec3(4, 0, 4), 1.0f); },
       [](const Object& o) { return o.localPosition(); }, Vec3(0, 0, 0), Vec3(4, 0, 4)},
      {"scale", [](Tweens& t, Object& o) { return t.scale(o, Vec3(5, 3, 1), 1.0f); },
       [](const Object& o) { return o.localScale(); }, Vec3(1, 1, 1), Vec3(5, 3, 1)},
  };
  for (const EaseCase& c : cases) {
    SCOPED_TRACE(c.name);
    World w;
    Object& parent = w.createObject("parent");
    // The parent makes the spaces differ: a world target (14, 0, 4) taken as local would end at
    // (38, 0, 8).
    parent.setPosition(Vec3(10, 0, 0));
    parent.setLocalScale(Vec3(2.0f));
    Object& child = w.createObject("child", &parent);
    c.start(w.tweens(), child);
    // Frames 15 and 30 are a quarter and half of the one-second tween. For move at frame 15, x is
    // 10 + 4 * 0.4375 = 11.75.
    for (const auto& [frame, eased] : {std::pair{15, 0.4375f}, {30, 0.75f}}) {
      while (w.frameCount() < static_cast<std::uint64_t>(frame)) w.frame(kDt);
      const Vec3 expected = c.from + (c.to - c.from) * eased;
      for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(c.read(child)[axis], expected[axis], 1e-4f);
      }
    }
    while (w.frameCount() < 60) w.frame(kDt);
    EXPECT_EQ(c.read(child), c.to);
  }
}

TEST_F(TweenTest, JumpGoesStraightInXZWhileYRidesItsArcs) {
  struct Sample {
    int frame;
    Vec3 expected;
  };
  struct JumpCase {
    std::string name;
    float power;
    // Number of arcs over the whole way; with 0 the fraction f stays 0 and just the straight line
    // remains.
    int jumps;
    std::vector<Sample> samples;
  };
  // From (0, 0, 0) to (4, 1, 8) over 1 s: y = s + power * 4f(1 - f), f = frac(s * jumps).
  const std::vector<JumpCase> cases = {
      {"one arc",
       2.0f,
       1,
       {{15, {1, 0.25f + 0.75f * 2, 2}}, {30, {2, 0.5f + 2, 4}}, {45, {3, 0.75f + 0.75f * 2, 6}}}},
      {"two arcs", 1.0f, 2, {{15, {1, 0.25f + 1, 2}}, {30, {2, 0.5f, 4}}, {45, {3, 0.75f + 1, 6}}}},
      {"no arcs", 3.0f, 0, {{30, {2, 0.5f, 4}}}},
  };
  // At frame 15 of two arcs, s = 0.25 and f = 0.5, so the arc adds its full power of 1 to the
  // line's 0.25. x and z advance in step with s, without easing.
  for (const JumpCase& c : cases) {
    SCOPED_TRACE(c.name);
    World w;
    Object& item = w.createObject("item");
    w.tweens().jump(item, Vec3(4, 1, 8), c.power, c.jumps, 1.0f);
    for (const Sample& s : c.samples) {
      while (w.frameCount() < static_cast<std::uint64_t>(s.frame)) w.frame(kDt);
      for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(item.position()[axis], s.expected[axis], 1e-4f);
      }
    }
    while (w.frameCount() < 60) w.frame(kDt);
    EXPECT_EQ(item.position(), Vec3(4, 1, 8));
  }
}

TEST_F(TweenTest, LocalJumpArcsInTheParentsSpace) {
  Object& carrier = world.createObject("carrier");
  carrier.setPosition(Vec3(0, 10, 0));
  carrier.setLocalScale(Vec3(2.0f));
  Object& shoe = world.createObject("shoe", &carrier);
  shoe.setLocalPosition(Vec3(2, 0, 0));
  tweens.localJump(shoe, Vec3(0, 0, 0), 3.0f, 1, 0.5f);
  frames(15);
  // Frame 15 is halfway: the shoe is at the top of its single arc, local y 3. In the world this is
  // 10 + 2 * 3 = 16, since the arc is scaled with the parent.
  EXPECT_NEAR(shoe.localPosition().x, 1.0f, 1e-4f);
  EXPECT_NEAR(shoe.localPosition().y, 3.0f, 1e-4f);
  EXPECT_NEAR(shoe.position().y, 16.0f, 1e-3f);
  frames(15);
  EXPECT_EQ(shoe.localPosition(), Vec3(0, 0, 0));
}

TEST_F(TweenTest, RotateTakesTheShortestWay) {
  Object& customer = world.createObject("customer");
  customer.setEulerAngles(Vec3(0, 350, 0));
  tweens.rotate(customer, Vec3(0, 10, 0), 1.0f);
  // The short way is 20 degrees through 0, so yaw must stay within 350 to 360 or 0 to 10 on each
  // frame. Easing out covers 0.75 of it by frame 30: 350 + 15 = 365, which is 5.
  for (int frame = 1; frame <= 60; ++frame) {
    frames(1);
    const float yaw = eulerFromQuat(customer.rotation()).y;
    EXPECT_TRUE(yaw >= 349.99f || yaw <= 10.01f) << "frame " << frame << " yaw " << yaw;
    if (frame == 30) expectSameRotation(customer.rotation(), quatFromEuler(Vec3(0, 5, 0)));
  }
  expectSameRotation(customer.rotation(), quatFromEuler(Vec3(0, 10, 0)));
}

TEST_F(TweenTest, RotateTargetsTheWorldRotationAndLocalRotateTheLocalOne) {
  Object& parent = world.createObject("parent");
  parent.setEulerAngles(Vec3(0, 90, 0));
  Object& byWorld = world.createObject("byWorld", &parent);
  Object& byLocal = world.createObject("byLocal", &parent);
  tweens.rotate(byWorld, Vec3(0, 45, 0), 0.5f);
  tweens.localRotate(byLocal, Vec3(0, 45, 0), 0.5f);
  frames(30);
  // Under a parent turned by 90 the world target 45 needs a local yaw of -45, while the local
  // target 45 ends at 135 in the world.
  expectSameRotation(byWorld.rotation(), quatFromEuler(Vec3(0, 45, 0)));
  expectSameRotation(byLocal.localRotation(), quatFromEuler(Vec3(0, 45, 0)));
  expectSameRotation(byLocal.rotation(), quatFromEuler(Vec3(0, 135, 0)));
}

TEST_F(TweenTest, TweensOnOneObjectApplyInStartOrderEvenInReusedSlots) {
  Object& box = world.createObject("box");
  tweens.move(box, Vec3(10, 0, 0), 1.0f);
  tweens.move(box, Vec3(0, 0, 10), 1.0f);
  frames(1);
  // Both tweens write the whole position, so the one started last decides: x stays at its start
  // value 0.
  EXPECT_EQ(box.position().x, 0.0f);
  EXPECT_GT(box.position().z, 0.0f);

  // The short tween's slot is free after one frame; the one started next takes it but must
  // still apply after the long tween that was started before it.
  World w;
  Object& crate = w.createObject("crate");
  w.tweens().move(crate, Vec3(5, 0, 0), 0.01f);
  w.tweens().move(crate, Vec3(10, 0, 0), 1.0f);
  w.frame(kDt);
  EXPECT_EQ(w.tweens().running(), 1u);
  w.tweens().move(crate, Vec3(0, 0, 10), 1.0f);
  w.frame(kDt);
  // The long tween writes z = 0, so z is positive only if the newer tween is applied after it.
  EXPECT_GT(crate.position().z, 0.0f);
}

TEST_F(TweenTest, ObjectGoneStopsItsTweensWithoutCallingBack) {
  Object& pile = world.createObject("pile");
  Object& bundle = world.createObject("bundle", &pile);
  Object& other = world.createObject("other");
  int calls = 0;
  tweens.move(pile, Vec3(1, 0, 0), 1.0f).onComplete([&] { ++calls; });
  Tween childTween = tweens.scale(bundle, Vec3(2.0f), 1.0f).onComplete([&] { ++calls; });
  int otherCalls = 0;
  tweens.move(other, Vec3(1, 0, 0), 1.0f).onComplete([&] { ++otherCalls; });

  frames(10);
  world.destroy(pile);
  frames(100);
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(childTween.active());
  EXPECT_EQ(otherCalls, 1);
  EXPECT_EQ(tweens.running(), 0u);
}

TEST(TweenWorld, TweenStartedFromOnDestroyStopsWithoutCallingBack) {
  bool completed = false;
  World world;
  Object& box = world.createObject("box");
  box.addComponent<TweensWhenDestroyed>().completed = &completed;
  // No call to tweens() comes before this, so onDestroy may be the first to ask for the service.
  world.destroy(box);
  world.frame(kDt);
  world.frame(kDt);
  EXPECT_FALSE(completed);
  EXPECT_EQ(world.tweens().running(), 0u);
}

TEST_F(TweenTest, KillStopsInPlaceWithoutCallingBack) {
  Object& a = world.createObject("a");
  Object& b = world.createObject("b");
  int calls = 0;
  Tween one = tweens.move(a, Vec3(10, 0, 0), 1.0f).onComplete([&] { ++calls; });
  tweens.scale(a, Vec3(3.0f), 1.0f).onComplete([&] { ++calls; });
  tweens.move(b, Vec3(10, 0, 0), 1.0f).onComplete([&] { ++calls; });
  frames(30);
  const Vec3 stoppedAt = a.position();

  one.kill();
  EXPECT_FALSE(one.active());
  // Reaches the scale tween, whose handle was dropped. Left running it would have ended at 3; only
  // b's tween may complete.
  tweens.killAll(a);
  frames(60);
  EXPECT_EQ(a.position(), stoppedAt);
  EXPECT_LT(a.localScale().x, 3.0f);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(b.position(), Vec3(10, 0, 0));
}

// An object's running tweens are listed through their slots, newest first: a kill anywhere
// in that list, and killAll after it, must leave the rest of it and other objects' alone.
TEST_F(TweenTest, KillsAnywhereInAnObjectsTweensLeaveTheOthersRunning) {
  struct Case {
    const char* name;
    std::vector<int> killed;  // by start order
  };
  // Newest first the list is 3, 2, 1, 0, so the cases remove its tail, its head, an inner entry,
  // two entries with one between them, and finally the lot.
  for (const Case& c : {Case{"oldest", {0}}, Case{"newest", {3}}, Case{"middle", {1}},
                        Case{"two apart", {0, 2}}, Case{"all one by one", {3, 1, 0, 2}}}) {
    SCOPED_TRACE(c.name);
    World w;
    Object& box = w.createObject("box");
    Object& other = w.createObject("other");
    std::vector<Tween> started;
    std::vector<int> completed;
    for (int i = 0; i < 4; ++i) {
      started.push_back(w.tweens()
                            .localMove(box, Vec3(0, 0, static_cast<float>(i + 1)),
                                       0.1f * static_cast<float>(i + 1))
                            .onComplete([&completed, i] { completed.push_back(i); }));
    }
    bool otherDone = false;
    w.tweens().move(other, Vec3(1, 0, 0), 0.5f).onComplete([&] { otherDone = true; });
    // One frame is well short of the shortest duration, 0.1 s or six frames, so no tween has
    // finished before the kills.
    w.frame(kDt);
    for (int k : c.killed) started[static_cast<std::size_t>(k)].kill();
    std::vector<int> expected;
    for (int i = 0; i < 4; ++i) {
      const bool killed = std::find(c.killed.begin(), c.killed.end(), i) != c.killed.end();
      EXPECT_EQ(started[static_cast<std::size_t>(i)].active(), !killed) << i;
      if (!killed) expected.push_back(i);
    }
    for (int i = 0; i < 40; ++i) w.frame(kDt);
    EXPECT_EQ(completed, expected);
    EXPECT_TRUE(otherDone);

    // The object's list is empty again: new tweens on it run and killAll reaches them.
    Tween again = w.tweens().scale(box, Vec3(2.0f), 1.0f);
    Tween kept = w.tweens().scale(other, Vec3(2.0f), 1.0f);
    w.tweens().killAll(box);
    EXPECT_FALSE(again.active());
    EXPECT_TRUE(kept.active());
    EXPECT_EQ(w.tweens().running(), 1u);
  }
}

// The object that started a tween from its onDestroy goes without telling the tweens; the
// memory it leaves is reused by the objects made after it, which tween as any other.
TEST(TweenWorld, ObjectsMadeAfterOneThatTweenedFromItsOnDestroyTweenAsUsual) {
  bool completed = false;
  World world;
  for (int i = 0; i < 20; ++i) {
    Object& box = world.createObject("box");
    box.addComponent<TweensWhenDestroyed>().completed = &completed;
    world.destroy(box);
  }
  world.frame(kDt);
  std::vector<Object*> fresh;
  int done = 0;
  // Forty objects with two tweens each; killAll takes both from the first twenty before any frame
  // runs, which leaves 40 completions and fresh[0] still at its origin.
  for (int i = 0; i < 40; ++i) {
    Object& o = world.createObject("fresh");
    fresh.push_back(&o);
    world.tweens().move(o, Vec3(1, 0, 0), 0.1f).onComplete([&done] { ++done; });
    world.tweens().scale(o, Vec3(2.0f), 0.1f).onComplete([&done] { ++done; });
  }
  for (int i = 0; i < 20; ++i) world.tweens().killAll(*fresh[static_cast<std::size_t>(i)]);
  for (int i = 0; i < 10; ++i) world.frame(kDt);
  EXPECT_FALSE(completed);
  EXPECT_EQ(done, 40);
  EXPECT_EQ(world.tweens().running(), 0u);
  EXPECT_EQ(fresh[0]->position(), Vec3(0.0f));
  EXPECT_EQ(fresh[39]->position(), Vec3(1, 0, 0));
}

// Turning to the angles asked for just before is answered from memory: each rotation must
// still be the one for its own angles, to the bit.
TEST_F(TweenTest, RotatesEndAtTheRotationOfTheirOwnAnglesToTheBit) {
  // Some targets repeat the one just before. -0.0f equals 0.0f in a comparison but not in its
  // bits, so a lookup by == would hand the fourth target's answer to the fifth.
  const std::vector<Vec3> targets = {Vec3(0.0f), Vec3(0.0f),     Vec3(0, 90, 0), Vec3(-0.0f, 0, 0),
                                     Vec3(0.0f), Vec3(0, 90, 0), Vec3(0, 90, 0), Vec3(10, -20, 30)};
  Object& turned = world.createObject("turned");
  Object& reference = world.createObject("reference");
  for (std::size_t i = 0; i < targets.size(); ++i) {
    SCOPED_TRACE(i);
    const bool local = i % 2 == 0;
    if (local) {
      tweens.localRotate(turned, targets[i], 0.0f);
    } else {
      tweens.rotate(turned, targets[i], 0.0f);
    }
    frames(1);
    reference.setLocalRotation(quatFromEuler(targets[i]));
    const Quat got = turned.localRotation();
    const Quat want = reference.localRotation();
    // memcmp tells -0.0f from 0.0f, which a comparison of floats would not.
    EXPECT_EQ(std::memcmp(&got, &want, sizeof(Quat)), 0)
        << got.w << " " << got.x << " " << got.y << " " << got.z;
  }
}

TEST_F(TweenTest, StaleHandleDoesNotReachTheTweenThatReusedItsSlot) {
  Object& box = world.createObject("box");
  Tween old = tweens.move(box, Vec3(1, 0, 0), 0.0f);
  frames(1);
  Tween fresh = tweens.move(box, Vec3(2, 0, 0), 1.0f);
  // The first tween is done and its slot taken over, so neither kill nor onComplete through the
  // old handle may reach the new tween. A completion set here by mistake would fail the test when
  // fresh finishes.
  old.kill();
  old.onComplete([] { FAIL() << "a stale handle set a completion"; });
  EXPECT_TRUE(fresh.active());
  frames(60);
  EXPECT_EQ(box.position(), Vec3(2, 0, 0));
}

TEST_F(TweenTest, ZeroDurationCompletesAtTheNextAdvance) {
  Object& box = world.createObject("box");
  int calls = 0;
  tweens.localMove(box, Vec3(0, 0, -3), 0.0f).onComplete([&] { ++calls; });
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(box.localPosition(), Vec3(0, 0, 0));
  frames(1);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(box.localPosition(), Vec3(0, 0, -3));
}

TEST_F(TweenTest, TweenStartedByACompletionBeginsOnTheNextFrame) {
  Object& carrier = world.createObject("carrier");
  bool done = false;
  tweens.localMove(carrier, Vec3(5, 0, 0), 0.5f).onComplete([&] {
    tweens.localMove(carrier, Vec3(5, 0, 5), 0.5f).onComplete([&] { done = true; });
  });
  frames(30);
  EXPECT_EQ(carrier.localPosition(), Vec3(5, 0, 0));
  EXPECT_EQ(tweens.running(), 1u);
  // The second tween is started during frame 30 but first advances on frame 31, so its 30 frames
  // end on frame 60, not 59.
  frames(29);
  EXPECT_FALSE(done);
  frames(1);
  EXPECT_TRUE(done);
  EXPECT_EQ(carrier.localPosition(), Vec3(5, 0, 5));
}

TEST_F(TweenTest, CompletionsMayKillStartAndDestroyDuringTheAdvance) {
  Object& first = world.createObject("first");
  Object& victim = world.createObject("victim");
  Object& doomed = world.createObject("doomed");
  std::vector<Object*> spawned;
  int victimCalls = 0;
  int doomedCalls = 0;
  int spawnedCalls = 0;

  Tween victimTween;
  tweens.move(first, Vec3(1, 0, 0), 0.1f).onComplete([&] {
    // victim would end on the same frame as first but was started later, so the kill must still
    // stop it within this advance.
    victimTween.kill();
    world.destroy(doomed);
    // Enough to grow the pool while the advance loop is walking it.
    for (int i = 0; i < 200; ++i) {
      Object& o = world.createObject("spawned");
      spawned.push_back(&o);
      tweens.jump(o, Vec3(0, 0, 1), 1.0f, 1, 0.1f).onComplete([&] { ++spawnedCalls; });
    }
  });
  victimTween = tweens.move(victim, Vec3(1, 0, 0), 0.1f).onComplete([&] { ++victimCalls; });
  tweens.move(doomed, Vec3(1, 0, 0), 1.0f).onComplete([&] { ++doomedCalls; });

  frames(6);
  EXPECT_EQ(victimCalls, 0);
  // Just the spawned tweens remain: first is done, victim killed, and doomed stopped with its
  // object.
  EXPECT_EQ(tweens.running(), 200u);
  frames(6);
  EXPECT_EQ(spawnedCalls, 200);
  EXPECT_EQ(doomedCalls, 0);
  EXPECT_EQ(tweens.running(), 0u);
  for (const Object* o : spawned) EXPECT_EQ(o->position(), Vec3(0, 0, 1));
}

TEST(InlineFunction, MovesItsCaptureAndDestroysItOnce) {
  auto counter = std::make_shared<int>(0);
  TweenCompletion a = [counter] { ++*counter; };
  // The count is counter itself plus the live captures: still 2 after a move means the capture was
  // moved, not copied.
  EXPECT_EQ(counter.use_count(), 2);
  TweenCompletion b = std::move(a);
  EXPECT_FALSE(a);
  ASSERT_TRUE(b);
  b();
  EXPECT_EQ(*counter, 1);
  EXPECT_EQ(counter.use_count(), 2);
  a = std::move(b);
  a.reset();
  // Just counter is left, so b kept nothing after being moved from and reset destroyed the
  // capture.
  EXPECT_EQ(counter.use_count(), 1);
}

}  // namespace
}  // namespace engine
