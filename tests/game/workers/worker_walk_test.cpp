/*
 * Lets the worker walk on a real navmesh, first to single targets and then through whole fetch and
 * deliver rounds. The tests steer it only through its set point, its point lists and the running
 * flag, and the worker AI and its agent do the rest. Distances are checked after a fixed number of
 * steps, so the step counts depend on the agent's speed of 6 units per second.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "engine/core/math.h"
#include "engine/navigation/navigation.h"
#include "tests/game/workers/worker_fixture.h"

namespace game::workers_test {
namespace {

float distanceXZ(const Vec3& a, const Vec3& b) {
  return glm::distance(Vec3(a.x, 0, a.z), Vec3(b.x, 0, b.z));
}

class WorkerWalk : public ::testing::Test, protected WorkerWorld {
 protected:
  WorkerWalk() : WorkerWorld(true, {-2.0f, 0.0f, 0.0f}) {}
};

TEST_F(WorkerWalk, ANewWorkerHeadsForItsSpawnPointAndGoesWhereverTheSetPointMoves) {
  // About 4.1 units from the start. The first 30 steps last 0.6 s, so the worker is already
  // walking while the bag flag is still held.
  spawn->setPosition({2.0f, 0.0f, 1.0f});
  start();
  ASSERT_TRUE(world.navigation().hasMesh());
  const float away = distanceXZ(worker->position(), spawn->position());
  ticks(30);
  EXPECT_TRUE(ai->_cantaDoluMu);
  EXPECT_LT(distanceXZ(worker->position(), spawn->position()), away - 1.0f);
  ticks(40);
  EXPECT_LT(distanceXZ(worker->position(), spawn->position()), 0.1f);

  engine::Object& elsewhere = world.createObject("Baska");
  elsewhere.setPosition({-3.0f, 0.0f, -1.0f});
  ai->_setPoint = elsewhere;
  // 1.5 s for about 5.4 units, which take roughly 0.9 s at full speed plus the time to speed up
  // and brake.
  ticks(75);
  EXPECT_LT(distanceXZ(worker->position(), elsewhere.position()), 0.1f);
}

TEST_F(WorkerWalk, WhileTheGameIsNotRunningTheAgentIsGivenNoDestination) {
  spawn->setPosition({2.0f, 0.0f, 1.0f});
  start(false);
  const Vec3 at = worker->position();
  ticks(50);
  EXPECT_FALSE(agent->hasPath());
  EXPECT_LT(distanceXZ(worker->position(), at), 0.01f);
  game->isContinue = true;
  ticks(70);
  EXPECT_LT(distanceXZ(worker->position(), spawn->position()), 0.1f);
}

// Collection point on the left, machine input on the right. A bag of two slots cannot take the
// whole pile at once, so the worker has to keep fetching and delivering, round after round.
class WorkerRounds : public ::testing::Test, protected WorkerWorld {
 protected:
  WorkerRounds() : WorkerWorld(true, {0.0f, 0.0f, 1.0f}, 2) {}
};

TEST_F(WorkerRounds, FetchesFromACollectionPointAndDeliversIntoAnInputAreaRoundAfterRound) {
  constexpr int kStock = 9;
  const CollectionPoint pile = collectionPoint(4, {-4.0f, 0.0f, -1.0f}, kStock, kStock);
  for (std::size_t i = 0; i < pile.slots.size(); ++i) {
    // The fixture's row would run to z = 3.4, past the floor's edge at 3. This one stands at x =
    // -5 from z = -2 to 0.4, on the floor and clear of a worker at the point.
    pile.slots[i]->setLocalPosition({-1.0f, 0.0f, -1.0f + 0.3f * static_cast<float>(i)});
  }
  // Two extra children for the area object and the look leave nine delivery slots, so the whole
  // stock would fit.
  const NeedPoint machine = needPoint(4, kStock + 2, {4.0f, 0.0f, 0.0f});
  setNeedPoint(4, machine);
  setCollectionPoint(4, pile);
  ai->_urunTipi1 = 4;
  start();

  auto delivered = [&] {
    int n = 0;
    for (std::size_t j = 2; j < machine.container->childCount(); ++j)
      n += machine.child(j).childCount() == 1 ? 1 : 0;
    return n;
  };
  // Only changes are appended: spawn, pile, machine, pile and so on. The first trip to the pile
  // makes the size 2 and ends no round; rounds end at sizes 4, 6 and 8.
  std::vector<const engine::Object*> destinations{ai->_setPoint.get()};
  int roundsDone = 0;
  // The limit of 1500 frames, 30 s of play, turns a stuck worker into a failure instead of an
  // endless loop.
  for (int frame = 0; frame < 1500 && roundsDone < 3; ++frame) {
    ticks();
    if (ai->_setPoint.get() != destinations.back()) {
      destinations.push_back(ai->_setPoint.get());
      // A round ends when the worker sets out for the pile again with what it brought handed over.
      if (destinations.back() == pile.container && destinations.size() > 3) {
        EXPECT_TRUE(bag->_clientCantadakilerinSayisiIcinListe.empty());
        ++roundsDone;
        EXPECT_GE(delivered(), roundsDone);
      }
    }
  }
  EXPECT_EQ(roundsDone, 3);
  ASSERT_GE(destinations.size(), 7u);
  EXPECT_EQ(destinations[0], spawn);
  for (std::size_t i = 1; i < destinations.size(); ++i) {
    EXPECT_EQ(destinations[i], i % 2 == 1 ? pile.container : machine.container) << i;
  }
  EXPECT_GE(delivered(), 3);
  // Three rounds with two bag slots hand over at most six of the nine items, so the rounds did not
  // end for lack of stock.
  EXPECT_LT(delivered(), kStock);
}

}  // namespace
}  // namespace game::workers_test
