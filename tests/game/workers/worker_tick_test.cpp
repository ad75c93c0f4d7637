/*
 * Checks what a single physics step of the worker does, judged by the lines it logs and by the
 * task flag, set point and agent state it leaves behind. Each test fills the bag by hand, and the
 * need point list where one is wanted, then advances a few steps; there is no floor, so nobody has
 * to walk. The log keeps the lines of earlier frames, so takeLog() empties it right before a
 * measured step.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/workers/worker_fixture.h"

namespace game::workers_test {
namespace {

using Lines = std::vector<std::string>;

class WorkerTick : public ::testing::Test, protected WorkerWorld {};

TEST_F(WorkerTick, LogsCountBagFlagAndTaskFlagOnEveryPhysicsStep) {
  start();
  takeLog();
  ticks();
  EXPECT_EQ(takeLog(), (Lines{"0", "_cantaDoluMu:True", "_gorevAtandı:False"}));

  carry(1);
  carry(2);
  // Reporting once per frame would give three lines here; the nine expected show that the report
  // belongs to the physics step.
  world.frame(3 * kStep);  // three physics steps in one frame
  EXPECT_EQ(takeLog(), (Lines{"2", "_cantaDoluMu:True", "_gorevAtandı:False",  //
                              "2", "_cantaDoluMu:True", "_gorevAtandı:False",  //
                              "2", "_cantaDoluMu:True", "_gorevAtandı:False"}));
}

TEST_F(WorkerTick, TheBagFlagHoldsThroughTheFirstSecondThenFollowsTheBag) {
  start();
  // With the start-up step this makes 46 steps, or 0.92 s, just short of the first second. The
  // next ten bring it to 1.12 s.
  ticks(45);
  EXPECT_TRUE(ai->_cantaDoluMu);
  EXPECT_EQ(ai->_setPoint.get(), spawn);
  ticks(10);
  EXPECT_FALSE(ai->_cantaDoluMu);
  EXPECT_NEAR(ai->_cantaSayac, 56 * kStep, 1e-4f);  // the start-up frame's step counts too
  takeLog();
  ticks();
  EXPECT_EQ(takeLog(), (Lines{"0", "_cantaDoluMu:False", "_gorevAtandı:False"}));

  carry(3);
  ticks();
  EXPECT_TRUE(ai->_cantaDoluMu);
}

TEST_F(WorkerTick, TheTickRunsInFullWhileTheGameIsNotRunning) {
  const NeedPoint machine = needPoint(4, 4, {20.0f, 0.0f, 0.0f});
  setNeedPoint(4, machine);
  ai->_urunTipi1 = 4;
  start(false);
  carry(4);
  takeLog();
  ticks();
  // The task flag is logged before the same step chooses a delivery, so it reads False although
  // the step ends with the task set. The next step logs True and no kind line, because a set task
  // keeps the choice from running again.
  EXPECT_EQ(takeLog(),
            (Lines{"1", "_cantaDoluMu:True", "_gorevAtandı:False", "_cantadakiUrunTipi:4"}));
  EXPECT_TRUE(ai->_gorevAtandı);
  EXPECT_EQ(ai->_setPoint.get(), machine.container);
  takeLog();
  ticks();
  EXPECT_EQ(takeLog(), (Lines{"1", "_cantaDoluMu:True", "_gorevAtandı:True"}));
}

// Kinds carried, the kind the worker delivers, how the need point's children are filled, and
// whether the delivery choice sends the worker there.
enum class Filled { Nothing, AreaObjectAndEvenSlots, DeliverySlots };
// `logsKind` and `assigned` are separate because the kind is logged even when the need point then
// turns out to have no free place.
struct DeliveryCase {
  const char* name;
  std::vector<int> carried;
  int urunTipi1;
  Filled filled;
  bool logsKind;
  bool assigned;
};

class WorkerDeliveryChoice : public ::testing::TestWithParam<DeliveryCase>,
                             protected WorkerWorld {};

TEST_P(WorkerDeliveryChoice, SendsTheWorkerToTheNeedPointOfTheFirstCarriedKind) {
  const DeliveryCase& c = GetParam();
  const NeedPoint machine = needPoint(c.urunTipi1, 7, {20.0f, 0.0f, 0.0f});
  if (c.filled == Filled::AreaObjectAndEvenSlots) {
    // Children 1, 3 and 5 stay free, yet the expected result is no task: only even children count
    // as places.
    for (std::size_t j = 0; j < 7; j += 2) world.createObject("Dolu", &machine.child(j));
  } else if (c.filled == Filled::DeliverySlots) {
    // Leaves child 0, the area object, as the only free even child, which is enough for a task.
    for (std::size_t j = 2; j < 7; ++j) world.createObject("Dolu", &machine.child(j));
  }
  setNeedPoint(static_cast<std::size_t>(c.urunTipi1), machine);
  ai->_urunTipi1 = c.urunTipi1;
  start();
  for (const int kind : c.carried) carry(kind);
  // Switched off first, so that finding it enabled afterwards proves the choice turned it on.
  agent->setEnabled(false);
  takeLog();
  ticks();

  const Lines lines = takeLog();
  EXPECT_EQ(lines.size(), c.logsKind ? 4u : 3u);
  if (c.logsKind) {
    EXPECT_EQ(lines.back(), "_cantadakiUrunTipi:" + std::to_string(c.urunTipi1));
  }
  EXPECT_EQ(ai->_gorevAtandı, c.assigned);
  EXPECT_EQ(agent->enabled(), c.assigned);
  EXPECT_EQ(ai->_setPoint.get(), c.assigned ? machine.container : spawn);
}

// "First" does not mean picked up first: with 9 carried before 4, kind 4 is still the one
// delivered, and a worker set to 9 gets no task.
INSTANTIATE_TEST_SUITE_P(
    Cases, WorkerDeliveryChoice,
    ::testing::Values(
        DeliveryCase{"ProcessedCotton", {4}, 4, Filled::Nothing, true, true},
        DeliveryCase{"CottonBeforeAShoe", {9, 4}, 4, Filled::Nothing, true, true},
        DeliveryCase{"ShoeBehindCotton", {9, 4}, 9, Filled::Nothing, false, false},
        DeliveryCase{"RawKindsAreNotDelivered", {2}, 2, Filled::Nothing, false, false},
        DeliveryCase{"ShoeBehindRawCotton", {3, 14}, 14, Filled::Nothing, true, true},
        DeliveryCase{"EveryEvenChildTaken", {5}, 5, Filled::AreaObjectAndEvenSlots, true, false},
        DeliveryCase{"FreeAreaObjectIsEnough", {5}, 5, Filled::DeliverySlots, true, true}),
    [](const ::testing::TestParamInfo<DeliveryCase>& tp) { return std::string(tp.param.name); });

TEST_F(WorkerTick, ADeliveryToAMissingNeedPointIsNotChosen) {
  ai->_urunTipi1 = 6;  // the need point list is empty
  start();
  carry(6);
  ticks();
  EXPECT_FALSE(ai->_gorevAtandı);
  EXPECT_EQ(ai->_setPoint.get(), spawn);
}

}  // namespace
}  // namespace game::workers_test
