#include <gtest/gtest.h>

#include <cstddef>
#include <functional>

#include "tests/game/workers/worker_fixture.h"

namespace game::workers_test {
namespace {

// The worker stands at the origin, far from every point, so only its ticks act.
class WorkerFetch : public ::testing::Test, protected WorkerWorld {
 protected:
  WorkerFetch() { ai->_urunTipi1 = 4; }

  /// Occupies child `j` of `p`.
  void fill(const NeedPoint& p, std::size_t j) { world.createObject("Dolu", &p.child(j)); }
  /// Runs ticks until a fetch is assigned (at most `limit`); returns how many it took, or -1.
  int ticksUntilAssigned(int limit) {
    for (int i = 1; i <= limit; ++i) {
      ticks();
      if (ai->_gorevAtandı) return i;
    }
    return -1;
  }
};

TEST_F(WorkerFetch, TwelveChildrenWithSixFreeEvenOnesAssignOnTheSecondTickOfTheSearch) {
  const NeedPoint machine = needPoint(4, 12, {20.0f, 0.0f, 0.0f});
  for (std::size_t j = 1; j < 12; j += 2) fill(machine, j);  // odd children play no part
  const CollectionPoint pile = collectionPoint(4, {-20.0f, 0.0f, 0.0f}, 3, 1);
  setNeedPoint(2, machine);
  setCollectionPoint(4, pile);
  start(false);

  ticks(40);
  EXPECT_EQ(ai->_ihtiyacSayac, 0);  // no search during the first second
  pastFirstSecond();
  EXPECT_EQ(ai->_ihtiyacSayac, 6);
  EXPECT_FALSE(ai->_gorevAtandı);
  EXPECT_EQ(ai->_setPoint.get(), spawn);

  ticks();
  EXPECT_TRUE(ai->_gorevAtandı);
  EXPECT_EQ(ai->_setPoint.get(), pile.container);
  EXPECT_EQ(ai->_ihtiyacSayac, 0);
}

// Without a restart of the need counter a worker got its first fetch and never another one.
TEST_F(WorkerFetch, AWorkerKeepsGettingFetchAssignments) {
  const NeedPoint machine = needPoint(4, 5, {20.0f, 0.0f, 0.0f});
  const CollectionPoint pile = collectionPoint(4, {-20.0f, 0.0f, 0.0f}, 3, 2);
  setNeedPoint(2, machine);
  setCollectionPoint(4, pile);
  start(false);
  pastFirstSecond();

  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    agent->setEnabled(false);
    EXPECT_NE(ticksUntilAssigned(3), -1);  // three even children: at most two ticks
    EXPECT_EQ(ai->_setPoint.get(), pile.container);
    EXPECT_TRUE(agent->enabled());
    // What the stay report at the collection point does while the bag is empty.
    ai->_gorevAtandı = false;
  }
}

// Twelve children give six counts a tick: the three-child need point behind them is met only
// because the count has to reach, not equal, its child count.
TEST_F(WorkerFetch, ACountCarriedPastASmallerNeedPointStillAssignsIt) {
  const NeedPoint big = needPoint(4, 12, {20.0f, 0.0f, 0.0f});
  const NeedPoint small = needPoint(5, 3, {20.0f, 0.0f, 5.0f});
  const CollectionPoint cotton = collectionPoint(4, {-20.0f, 0.0f, 0.0f}, 2, 1);
  const CollectionPoint snake = collectionPoint(5, {-20.0f, 0.0f, 5.0f}, 2, 1);
  ai->_urunTipi2 = 5;
  setNeedPoint(2, big);
  setNeedPoint(3, small);
  setCollectionPoint(4, cotton);
  setCollectionPoint(5, snake);
  start(false);
  pastFirstSecond();

  EXPECT_TRUE(ai->_gorevAtandı);
  EXPECT_EQ(ai->_setPoint.get(), snake.container);
  EXPECT_EQ(ai->_ihtiyacSayac, 1);  // counted again for the small point's child 2
}

TEST_F(WorkerFetch, TheSearchGoesOnAfterAnAssignmentAndTheLastOneWins) {
  const NeedPoint first = needPoint(4, 1, {20.0f, 0.0f, 0.0f});
  const NeedPoint second = needPoint(5, 1, {20.0f, 0.0f, 5.0f});
  const CollectionPoint cotton = collectionPoint(4, {-20.0f, 0.0f, 0.0f}, 2, 1);
  const CollectionPoint snake = collectionPoint(5, {-20.0f, 0.0f, 5.0f}, 2, 1);
  ai->_urunTipi3 = 5;
  setNeedPoint(2, first);
  setNeedPoint(3, second);
  setCollectionPoint(4, cotton);
  setCollectionPoint(5, snake);
  start(false);
  pastFirstSecond();
  EXPECT_EQ(ai->_setPoint.get(), snake.container);
}

TEST_F(WorkerFetch, AnOccupiedEvenChildEndsTheCountAtThatNeedPoint) {
  const NeedPoint machine = needPoint(4, 5, {20.0f, 0.0f, 0.0f});
  fill(machine, 2);
  const CollectionPoint pile = collectionPoint(4, {-20.0f, 0.0f, 0.0f}, 3, 1);
  setNeedPoint(2, machine);
  setCollectionPoint(4, pile);
  start(false);
  pastFirstSecond();
  EXPECT_EQ(ai->_ihtiyacSayac, 1);  // child 0 counted, child 2 taken
  EXPECT_EQ(ticksUntilAssigned(10), 4);
  EXPECT_EQ(ai->_setPoint.get(), pile.container);
}

// The input area is the one on child 0 of the need point the list names now: the list entry
// naming another need point, child 0 turning into another object, and back again.
TEST_F(WorkerFetch, TheInputAreaReadIsTheOneOnTheNeedPointNamedNow) {
  const NeedPoint machine = needPoint(4, 3, {20.0f, 0.0f, 0.0f});
  const NeedPoint other = needPoint(9, 3, {20.0f, 0.0f, 5.0f});  // a kind the worker does not fetch
  const CollectionPoint pile = collectionPoint(4, {-20.0f, 0.0f, 0.0f}, 3, 1);
  setNeedPoint(2, machine);
  setCollectionPoint(4, pile);
  start(false);
  pastFirstSecond();
  ASSERT_NE(ticksUntilAssigned(3), -1);

  struct Step {
    const char* name;
    std::function<void()> change;
    bool assigned;
  };
  engine::Object& areaObject = machine.child(0);
  const Step steps[] = {
      {"the entry names another need point", [&] { setNeedPoint(2, other); }, false},
      {"the entry names the first one again", [&] { setNeedPoint(2, machine); }, true},
      {"child 0 is the look now", [&] { areaObject.setSiblingIndex(1); }, false},
      {"the area object is child 0 again", [&] { areaObject.setSiblingIndex(0); }, true},
      {"child 0 is another object with an input area for another kind",
       [&] {
         engine::Object& spare = world.createObject("Yedek", machine.container);
         spare.addComponent<MakineGirisStackAlanlariKontrol>()._stacklenecekObjeNumarasi = 9;
         spare.setSiblingIndex(0);
       },
       false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    ai->_gorevAtandı = false;
    ai->_setPoint = spawn;
    step.change();
    EXPECT_EQ(ticksUntilAssigned(5) != -1, step.assigned);
  }
}

struct PassedByCase {
  const char* name;
  int acceptedKind;
  int stocked;
  std::size_t listIndex;
};

class WorkerFetchPassesBy : public WorkerFetch,
                            public ::testing::WithParamInterface<PassedByCase> {};

TEST_P(WorkerFetchPassesBy, NeverAssigns) {
  const PassedByCase& c = GetParam();
  const NeedPoint machine = needPoint(c.acceptedKind, 3, {20.0f, 0.0f, 0.0f});
  const CollectionPoint pile = collectionPoint(c.acceptedKind, {-20.0f, 0.0f, 0.0f}, 3, c.stocked);
  ai->_urunTipi2 = 5;
  ai->_ihtiyacNoktalari.resize(6);
  setNeedPoint(c.listIndex, machine);
  setCollectionPoint(c.acceptedKind, pile);
  start(false);
  pastFirstSecond();
  ticks(10);
  EXPECT_FALSE(ai->_gorevAtandı);
  EXPECT_EQ(ai->_ihtiyacSayac, 0);
  EXPECT_EQ(ai->_setPoint.get(), spawn);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WorkerFetchPassesBy,
    ::testing::Values(PassedByCase{"AcceptsNoneOfTheFourKinds", 9, 1, 2},
                      PassedByCase{"NothingWaitsAtTheCollectionPoint", 4, 0, 2},
                      PassedByCase{"ListEntryZero", 4, 1, 0},
                      PassedByCase{"ListEntryOne", 5, 1, 1}),
    [](const ::testing::TestParamInfo<PassedByCase>& tp) { return std::string(tp.param.name); });

TEST_F(WorkerFetch, AStockedCollectionPointIsFetchedFromOnceItemsArrive) {
  const NeedPoint machine = needPoint(4, 3, {20.0f, 0.0f, 0.0f});
  const CollectionPoint pile = collectionPoint(4, {-20.0f, 0.0f, 0.0f}, 3, 0);
  setNeedPoint(2, machine);
  setCollectionPoint(4, pile);
  start(false);
  pastFirstSecond();
  ticks(5);
  EXPECT_FALSE(ai->_gorevAtandı);
  item(4, pile.slots[1]->position()).setParent(pile.slots[1]);
  EXPECT_EQ(ticksUntilAssigned(3), 2);
  EXPECT_EQ(ai->_setPoint.get(), pile.container);
}

// Only the own active flags two and four levels above the need point count.
struct AncestorCase {
  int levelSwitchedOff;
  bool assigned;
};

class WorkerFetchAncestors : public WorkerFetch,
                             public ::testing::WithParamInterface<AncestorCase> {};

TEST_P(WorkerFetchAncestors, ANeedPointUnderASwitchedOffObjectTwoOrFourLevelsUpIsPassedBy) {
  const AncestorCase& c = GetParam();
  const NeedPoint machine = needPoint(4, 3, {20.0f, 0.0f, 0.0f});
  const CollectionPoint pile = collectionPoint(4, {-20.0f, 0.0f, 0.0f}, 3, 1);
  setNeedPoint(2, machine);
  setCollectionPoint(4, pile);
  start(false);
  machine.ancestors[static_cast<std::size_t>(c.levelSwitchedOff - 1)]->setActive(false);
  pastFirstSecond();
  ticks(5);
  EXPECT_EQ(ai->_gorevAtandı, c.assigned);
  EXPECT_EQ(ai->_setPoint.get(), c.assigned ? pile.container : spawn);
}

INSTANTIATE_TEST_SUITE_P(Levels, WorkerFetchAncestors,
                         ::testing::Values(AncestorCase{1, true}, AncestorCase{2, false},
                                           AncestorCase{3, true}, AncestorCase{4, false}),
                         [](const ::testing::TestParamInfo<AncestorCase>& tp) {
                           return "Level" + std::to_string(tp.param.levelSwitchedOff);
                         });

}  // namespace
}  // namespace game::workers_test
