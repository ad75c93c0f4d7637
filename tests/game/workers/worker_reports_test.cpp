#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "tests/game/workers/worker_fixture.h"

namespace game::workers_test {
namespace {

constexpr float kNear = 0.5f;
// Inside the zone's 2 x 2 x 2 volume, but not within 1 unit of the set point.
constexpr float kFar = 1.2f;

enum class Zone { StackAlani, GirisAlani };

// Near its set point a zone ends the task whatever the bag holds.
struct ReportCase {
  const char* name;
  Zone zone;
  float offset;
  bool loaded;
  bool agentStops;
  bool taskEnds;
  friend void PrintTo(const ReportCase& c, std::ostream* os) { *os << c.name; }
};

class WorkerReports : public ::testing::TestWithParam<ReportCase>, protected WorkerWorld {
 protected:
  static constexpr Vec3 kAt{10.0f, 0.0f, 0.0f};

  /// A zone with nothing to pull or to deliver into, aimed at by the worker; returns the
  /// object bearing the zone's volume.
  engine::Object& aimAtZone(Zone zone) {
    engine::Object* container = nullptr;
    engine::Object* volume = nullptr;
    if (zone == Zone::StackAlani) {
      const CollectionPoint c = collectionPoint(4, kAt, 2, 0);
      container = c.container;
      volume = c.stackArea;
    } else {
      const NeedPoint p = needPoint(5, 3, kAt);  // the bag carries nothing of kind 5
      container = p.container;
      volume = &p.child(0);
    }
    start(false);
    pastFirstSecond();
    ai->_setPoint = container;
    return *volume;
  }
};

TEST_P(WorkerReports, NearTheSetPointAZoneStopsTheAgentAndEndsTheTask) {
  const ReportCase& c = GetParam();
  aimAtZone(c.zone);
  if (c.loaded) carry(9);
  ai->_gorevAtandı = true;
  worker->setPosition(kAt + Vec3(c.offset, 0.0f, 0.0f));
  ticks();  // enter
  EXPECT_EQ(agent->enabled(), !c.agentStops);
  EXPECT_TRUE(ai->_gorevAtandı);
  ticks();  // stay
  EXPECT_EQ(ai->_gorevAtandı, !c.taskEnds);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WorkerReports,
    ::testing::Values(
        ReportCase{"StackAreaNearEmptyBag", Zone::StackAlani, kNear, false, true, true},
        ReportCase{"StackAreaNearLoadedBag", Zone::StackAlani, kNear, true, true, true},
        ReportCase{"StackAreaFar", Zone::StackAlani, kFar, false, false, false},
        ReportCase{"InputAreaNearLoadedBag", Zone::GirisAlani, kNear, true, true, true},
        ReportCase{"InputAreaNearEmptyBag", Zone::GirisAlani, kNear, false, true, true},
        ReportCase{"InputAreaFar", Zone::GirisAlani, kFar, true, false, false}),
    [](const ::testing::TestParamInfo<ReportCase>& tp) { return std::string(tp.param.name); });

class WorkerLeavesZone : public WorkerReports {};

TEST_P(WorkerLeavesZone, LeavingAZoneNearTheSetPointStartsTheAgentAgain) {
  engine::Object& volume = aimAtZone(GetParam().zone);
  worker->setPosition(kAt + Vec3(kNear, 0.0f, 0.0f));
  ticks(2);
  ASSERT_FALSE(agent->enabled());
  volume.setLocalPosition({0.0f, 0.0f, -10.0f});  // the worker stays near its set point
  ticks();
  EXPECT_TRUE(agent->enabled());
}

INSTANTIATE_TEST_SUITE_P(
    Zones, WorkerLeavesZone,
    ::testing::Values(ReportCase{"StackAlani", Zone::StackAlani, kNear, false, true, true},
                      ReportCase{"GirisAlani", Zone::GirisAlani, kNear, false, true, true}),
    [](const ::testing::TestParamInfo<ReportCase>& tp) { return std::string(tp.param.name); });

// A bag that changed on the way in, before the worker came near, used to leave the task set
// for good: the worker stood at the point and never chose again.
class WorkerTaskEnd : public ::testing::Test, protected WorkerWorld {
 protected:
  NeedPoint machine = needPoint(4, 5, {-10.0f, 0.0f, 0.0f});
  CollectionPoint pile = collectionPoint(4, {10.0f, 0.0f, 0.0f}, 3, 2);

  WorkerTaskEnd() {
    ai->_urunTipi1 = 4;
    setNeedPoint(4, machine);
    setCollectionPoint(4, pile);
  }
};

TEST_F(WorkerTaskEnd, ItemsTakenOnTheWayIntoACollectionPointStillSendTheWorkerOnToDeliver) {
  start(false);
  pastFirstSecond();
  ticks(3);
  ASSERT_EQ(ai->_setPoint.get(), pile.container);
  const Vec3 onTheWay = pile.container->position() + Vec3(kFar, 0.0f, 0.0f);
  item(4, onTheWay);
  worker->setPosition(onTheWay);
  ticks(10);
  ASSERT_EQ(bag->_islenmisPamuk.size(), 1u);
  ASSERT_TRUE(ai->_gorevAtandı);

  worker->setPosition(pile.container->position() + Vec3(kNear, 0.0f, 0.0f));
  ticks(3);
  EXPECT_EQ(ai->_setPoint.get(), machine.container);
}

TEST_F(WorkerTaskEnd, ABagEmptiedOnTheWayIntoAnInputAreaStillLetsTheWorkerFetchAgain) {
  start(false);
  pastFirstSecond();
  carry(4);
  ticks();
  ASSERT_EQ(ai->_setPoint.get(), machine.container);
  worker->setPosition(machine.container->position() + Vec3(kFar, 0.0f, 0.0f));
  ticks(10);
  ASSERT_TRUE(bag->_clientCantadakilerinSayisiIcinListe.empty());
  ASSERT_TRUE(ai->_gorevAtandı);

  worker->setPosition(machine.container->position() + Vec3(kNear, 0.0f, 0.0f));
  ticks(8);
  EXPECT_EQ(ai->_setPoint.get(), pile.container);
}

class WorkerPull : public ::testing::Test, protected WorkerWorld {
 protected:
  static constexpr Vec3 kAt{10.0f, 0.0f, 0.0f};
  CollectionPoint pile = collectionPoint(4, kAt, 5, 3);

  WorkerPull() {
    world.createObject("Bir", pile.slots[3]);
    world.createObject("Iki", pile.slots[3]);
  }
  static float distanceXZ(const Vec3& a, const Vec3& b) {
    return glm::distance(Vec3(a.x, 0, a.z), Vec3(b.x, 0, b.z));
  }
};

TEST_F(WorkerPull, StockedSlotsGlideToTheWorkerAndStayWhereItsBagEmptiedThem) {
  start(false);
  pastFirstSecond();
  ai->_setPoint = pile.container;
  const Vec3 standing = kAt + Vec3(kNear, 0.0f, 0.0f);
  worker->setPosition(standing);
  const Vec3 twoChildren = pile.slots[3]->position();
  const Vec3 empty = pile.slots[4]->position();
  const Vec3 look = pile.container->child(1)->position();
  ticks(30);

  EXPECT_EQ(bag->_islenmisPamuk.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(pile.slots[i]->childCount(), 0u) << i;
    EXPECT_LT(distanceXZ(pile.slots[i]->position(), standing), 0.05f) << i;
  }
  // Only children from index 2 on that hold exactly one item are pulled.
  EXPECT_EQ(pile.slots[3]->position(), twoChildren);
  EXPECT_EQ(pile.slots[4]->position(), empty);
  EXPECT_EQ(pile.container->child(1)->position(), look);
  EXPECT_EQ(pile.stackArea->position(), kAt);

  // Still near, a step aside: emptied slots are no longer pulled.
  worker->setPosition(kAt + Vec3(0.0f, 0.0f, -kNear));
  ticks(20);
  for (std::size_t i = 0; i < 3; ++i)
    EXPECT_LT(distanceXZ(pile.slots[i]->position(), standing), 0.05f) << i;
}

TEST_F(WorkerPull, NothingIsPulledUntilTheWorkerIsNearItsSetPoint) {
  start(false);
  pastFirstSecond();
  ai->_setPoint = pile.container;
  const Vec3 stocked = pile.slots[0]->position();
  worker->setPosition(kAt + Vec3(kFar, 0.0f, 0.0f));
  ticks(15);
  EXPECT_EQ(pile.slots[0]->position(), stocked);
  EXPECT_TRUE(agent->enabled());

  worker->setPosition(kAt + Vec3(0.9f, 0.0f, 0.0f));  // walked closer inside the same volume
  ticks(15);
  EXPECT_LT(distanceXZ(pile.slots[0]->position(), worker->position()), 0.05f);
  EXPECT_TRUE(agent->enabled());  // the area was entered far from the set point
}

}  // namespace
}  // namespace game::workers_test
