/*
 * Checks coroutine sequences that components start and a World steps: when waits end, what ends a
 * sequence early, and when its coroutine frames are destroyed. The small coroutines at the top are
 * the subjects, reporting through references to a journal, flags or counters that must outlive
 * their last resume. The fixture steps its world at 60 frames a second and counts the frames,
 * which turns a wait into an exact number: 3 s end on frame 180. The SequenceWorld tests each
 * build a World of their own.
 */
#include "engine/sequence.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/world.h"

namespace engine {
namespace {

constexpr float kDt = 1.0f / 60.0f;

struct Owner : Component {
  static constexpr std::string_view kTypeName = "Owner";
  template <class V>
  void fields(V&) {}
};

// Counts how many coroutine frames holding one were destroyed.
struct FrameGuard {
  // Points at a counter in the test body. The fixture's world outlives that body, so a sequence
  // holding a guard must have ended before the test returns, or the destructor would write to a
  // dead local.
  int* destroyed;
  ~FrameGuard() { ++*destroyed; }
};

// The journal of a sequence's steps, each with the number of the frame it ran in (or of the
// last frame run, between frames; 0 before the first).
struct Journal {
  const int* frame;
  std::vector<std::pair<std::string, int>> entries;
  void note(std::string what) { entries.emplace_back(std::move(what), *frame); }
};

using Entries = std::vector<std::pair<std::string, int>>;

Sequence threeThenThree(Journal& j) {
  j.note("begin");
  co_await wait(3.0f);
  j.note("3 s");
  co_await wait(3.0f);
  j.note("6 s");
}

Sequence markAfter(float seconds, bool& reached, int& destroyed) {
  // The guard lives in the coroutine frame, so it counts both a body that ran through and a
  // suspended frame that was destroyed; `reached` is set only in the first case.
  FrameGuard guard{&destroyed};
  co_await wait(seconds);
  reached = true;
}

Sequence inner(Journal& j, int& destroyed) {
  FrameGuard guard{&destroyed};
  j.note("inner begin");
  co_await wait(1.0f);
  j.note("inner end");
}

Sequence outer(Journal& j, int& destroyed) {
  FrameGuard guard{&destroyed};
  j.note("outer begin");
  co_await inner(j, destroyed);
  j.note("outer after inner");
  co_await wait(1.0f);
  j.note("outer end");
}

// `name` is taken by value so that the coroutine frame keeps its own copy; a reference would
// dangle after the first wait, once the caller's temporary string is gone.
Sequence ticker(Journal& j, std::string name, float every, int times) {
  for (int i = 0; i < times; ++i) {
    co_await wait(every);
    j.note(name);
  }
}

Sequence throwsAfter(float seconds, bool& after) {
  co_await wait(seconds);
  throw std::runtime_error("the press jammed");
  after = true;
}

Sequence outerOfThrowing(bool& innerAfter, bool& outerAfter) {
  co_await throwsAfter(0.5f, innerAfter);
  outerAfter = true;
}

Sequence countFrames(int& resumes) {
  for (;;) {
    ++resumes;
    co_await nextFrame();
  }
}

Sequence startsAnother(Component& owner, int& resumes) {
  co_await wait(0.5f);
  owner.startSequence(countFrames(resumes));
}

Sequence stopsItself(Component& owner, bool& beforeWait, bool& afterWait) {
  co_await wait(0.5f);
  // Called from inside the very sequence it stops, which is still running here: its frame must
  // last until the next co_await, and `beforeWait` shows that this stretch is finished.
  owner.stopAllSequences();
  beforeWait = true;
  co_await wait(0.5f);
  afterWait = true;
}

// Starts a sequence from onDestroy, after the world has reported its object gone, and
// possibly before the world has made its sequence service at all.
struct SequencesWhenDestroyed : Component {
  static constexpr std::string_view kTypeName = "SequencesWhenDestroyed";
  template <class V>
  void fields(V&) {}
  int* steps = nullptr;
  void onDestroy() override { startSequence(ticker(*steps)); }
  static Sequence ticker(int& steps) {
    for (;;) {
      ++steps;
      co_await wait(0.1f);
    }
  }
};

class SequenceTest : public ::testing::Test {
 protected:
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      // Counted before the step, so that whatever runs inside world.frame is noted with that
      // frame's number, the first being 1.
      ++frame;
      world.frame(kDt);
    }
  }

  int frame = 0;
  World world;
  Owner& owner = world.createObject("owner").addComponent<Owner>();
  Journal journal{&frame, {}};
};

TEST_F(SequenceTest, WaitsResumeOnTheFrameTheirTimeIsReached) {
  owner.startSequence(threeThenThree(journal));
  EXPECT_EQ(journal.entries, (Entries{{"begin", 0}}));
  frames(400);
  EXPECT_EQ(journal.entries, (Entries{{"begin", 0}, {"3 s", 180}, {"6 s", 360}}));
  EXPECT_EQ(world.sequences().running(), 0u);
}

// Float frame times summed into the world's clock fall a hair short of the wait in some of
// these.
TEST(SequenceWorld, WaitEndsOnTheFrameItsTimeIsReached) {
  struct Case {
    float dt;
    float seconds;
    int frame;
  };
  // The expected frame is the wait over the frame time: 0.5 / 0.02 = 25 and 0.3 / 0.1 = 3. A wait
  // of 0 s still suspends and ends on frame 1, not at once.
  for (const Case c : {Case{1.0f / 60, 3.0f, 180}, Case{0.02f, 0.5f, 25}, Case{0.1f, 0.3f, 3},
                       Case{1.0f / 30, 0.0f, 1}}) {
    SCOPED_TRACE(testing::Message() << "dt " << c.dt << ", wait " << c.seconds);
    World world;
    int frame = 0;
    Journal journal{&frame, {}};
    world.createObject("o").addComponent<Owner>().startSequence(ticker(journal, "t", c.seconds, 1));
    // Goes two frames past the expected one, so that a wait ending slightly late is still noted,
    // with its wrong number.
    for (; frame < c.frame + 2;) {
      ++frame;
      world.frame(c.dt);
    }
    EXPECT_EQ(journal.entries, (Entries{{"t", c.frame}}));
  }
}

// Calling the coroutine function runs none of its body; startSequence runs it up to the first wait
// before returning, so "begin" carries 200, the last frame run.
TEST_F(SequenceTest, NothingRunsUntilAComponentStartsIt) {
  Sequence s = threeThenThree(journal);
  frames(200);
  EXPECT_TRUE(journal.entries.empty());
  owner.startSequence(std::move(s));
  EXPECT_EQ(journal.entries, (Entries{{"begin", 200}}));
}

// Only scaled time counts towards the wait: 60 frames, 600 at scale 0 that add nothing, and 119
// more make 179 of the 180 needed.
TEST_F(SequenceTest, PausedTimeHoldsTheWait) {
  owner.startSequence(threeThenThree(journal));
  frames(60);
  world.setTimeScale(0.0f);
  frames(600);
  world.setTimeScale(1.0f);
  frames(119);
  EXPECT_EQ(journal.entries.size(), 1u);
  frames(1);
  EXPECT_EQ(journal.entries.size(), 2u);
}

TEST_F(SequenceTest, EndsWithItsOwnersObject) {
  Object& customer = world.createObject("customer");
  Object& cart = world.createObject("cart", &customer);
  Owner& onChild = cart.addComponent<Owner>();
  bool reached = false;
  bool childReached = false;
  int destroyed = 0;
  customer.addComponent<Owner>().startSequence(markAfter(1.0f, reached, destroyed));
  onChild.startSequence(markAfter(1.0f, childReached, destroyed));
  bool otherReached = false;
  int otherDestroyed = 0;
  owner.startSequence(markAfter(1.0f, otherReached, otherDestroyed));

  frames(30);
  // The coroutine frames outlive this call and go during the next world frame, the child's along
  // with its parent's. Both were halfway through their 1 s wait; the unrelated owner's ends at
  // frame 60.
  world.destroy(customer);
  EXPECT_EQ(destroyed, 0);
  frames(1);
  EXPECT_EQ(destroyed, 2);
  frames(60);
  EXPECT_FALSE(reached);
  EXPECT_FALSE(childReached);
  EXPECT_TRUE(otherReached);
  EXPECT_EQ(otherDestroyed, 1);
  EXPECT_EQ(world.sequences().running(), 0u);
}

TEST_F(SequenceTest, NestedSequenceRunsToItsEndThenTheOuterGoesOn) {
  int destroyed = 0;
  // The inner sequence begins within the outer's first stretch, and when it ends at frame 60 the
  // outer goes on in that same frame, so the outer's own 1 s wait ends at 120.
  owner.startSequence(outer(journal, destroyed));
  frames(130);
  EXPECT_EQ(journal.entries, (Entries{{"outer begin", 0},
                                      {"inner begin", 0},
                                      {"inner end", 60},
                                      {"outer after inner", 60},
                                      {"outer end", 120}}));
  EXPECT_EQ(destroyed, 2);
}

TEST_F(SequenceTest, OwnerGoneDuringANestedWaitEndsBothFrames) {
  Object& machine = world.createObject("machine");
  int destroyed = 0;
  machine.addComponent<Owner>().startSequence(outer(journal, destroyed));
  frames(30);
  world.destroy(machine);
  frames(100);
  EXPECT_EQ(destroyed, 2);
  EXPECT_EQ(journal.entries.size(), 2u);
}

TEST_F(SequenceTest, SeveralOnOneComponentInterleave) {
  owner.startSequence(ticker(journal, "a", 1.0f, 3));
  owner.startSequence(ticker(journal, "b", 1.5f, 2));
  EXPECT_EQ(world.sequences().running(), 2u);
  frames(200);
  // Both are due at frame 180 (3 x 60 and 2 x 90). `a`, started first, goes first, although `b`
  // began its wait earlier, at 90 against 120.
  EXPECT_EQ(journal.entries, (Entries{{"a", 60}, {"b", 90}, {"a", 120}, {"a", 180}, {"b", 180}}));
}

TEST_F(SequenceTest, StopAllEndsOnlyThatComponentsSequences) {
  Owner& sibling = owner.object().addComponent<Owner>();
  bool first = false;
  bool second = false;
  bool siblings = false;
  int destroyed = 0;
  owner.startSequence(markAfter(1.0f, first, destroyed));
  owner.startSequence(markAfter(2.0f, second, destroyed));
  sibling.startSequence(markAfter(1.0f, siblings, destroyed));
  frames(10);
  owner.stopAllSequences();
  // Unlike world.destroy, stopping destroys the waiting frames before it returns. The sibling
  // shares the object but is another component, so its sequence goes on.
  EXPECT_EQ(destroyed, 2);
  EXPECT_EQ(world.sequences().running(), 1u);
  frames(200);
  EXPECT_FALSE(first);
  EXPECT_FALSE(second);
  EXPECT_TRUE(siblings);
}

TEST_F(SequenceTest, StoppingItselfEndsAtItsNextWait) {
  bool beforeWait = false;
  bool afterWait = false;
  owner.startSequence(stopsItself(owner, beforeWait, afterWait));
  frames(100);
  EXPECT_TRUE(beforeWait);
  EXPECT_FALSE(afterWait);
  EXPECT_EQ(world.sequences().running(), 0u);
}

TEST_F(SequenceTest, NextFrameResumesOnTheFollowingFrameStepOnly) {
  int fromOutside = 0;
  owner.startSequence(countFrames(fromOutside));
  EXPECT_EQ(fromOutside, 1);
  frames(3);
  EXPECT_EQ(fromOutside, 4);

  // Started inside the frame step at 0.5 s: runs at once, then once per later frame.
  int fromStep = 0;
  owner.startSequence(startsAnother(owner, fromStep));
  frames(30);
  EXPECT_EQ(fromStep, 1);
  frames(1);
  EXPECT_EQ(fromStep, 2);
}

TEST_F(SequenceTest, ExceptionIsLoggedAndEndsOnlyThatSequence) {
  bool after = false;
  bool innerAfter = false;
  bool outerAfter = false;
  owner.startSequence(throwsAfter(0.5f, after));
  owner.startSequence(outerOfThrowing(innerAfter, outerAfter));
  owner.startSequence(ticker(journal, "tick", 1.0f, 2));
  frames(130);
  EXPECT_FALSE(after);
  EXPECT_FALSE(innerAfter);
  EXPECT_FALSE(outerAfter);
  EXPECT_EQ(journal.entries.size(), 2u);
  int logged = 0;
  for (const std::string& line : world.log().lines()) {
    if (line.find("the press jammed") != std::string::npos) ++logged;
  }
  // One line per started sequence: the nested throw passes through the inner and the outer frame
  // but is logged once.
  EXPECT_EQ(logged, 2);
  EXPECT_EQ(world.sequences().running(), 0u);
}

TEST(SequenceWorld, StartedFromOnDestroyNeverResumesAfterItsOwnerWent) {
  int steps = 0;
  World world;
  Object& box = world.createObject("box");
  box.addComponent<SequencesWhenDestroyed>().steps = &steps;
  world.destroy(box);
  for (int i = 0; i < 30; ++i) world.frame(kDt);
  // The one step is the run up to the first wait; the 30 frames last 0.5 s, so several 0.1 s waits
  // would have ended had it been resumed.
  EXPECT_EQ(steps, 1);
  EXPECT_EQ(world.sequences().running(), 0u);
}

TEST(SequenceWorld, WorldEndDestroysRunningSequences) {
  // Declared outside the block because the guard writes to `destroyed` while the world is being
  // torn down.
  int destroyed = 0;
  bool reached = false;
  {
    World world;
    Owner& owner = world.createObject("o").addComponent<Owner>();
    owner.startSequence(markAfter(5.0f, reached, destroyed));
    world.frame(kDt);
  }
  EXPECT_EQ(destroyed, 1);
  EXPECT_FALSE(reached);
}

}  // namespace
}  // namespace engine
