/*
 * Follows what happens once the truck has arrived: ten items come out one at a time, each going to
 * the first free stacking point if there is one, until the load is used up. The zone counts the
 * occupied points in its tick; at 48 it turns full, which pauses the unloading and shows the full
 * sign and the waiting labels. Tests arrange the points with occupy() or by adding, moving and
 * destroying children, and send the free truck where unloading is wanted. A destroyed item leaves
 * at the end of its frame, so the count shows it one tick later.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/world.h"
#include "kamyon_fixture.h"

namespace game::kamyon_test {
namespace {

struct Unloading : ::testing::Test {
  engine::World world;
  TruckScene scene{world};
  KamyonTetikleme& zone = scene.zone;

  /// Sends the free truck off and runs until it is at the zone.
  void arrive() {
    zone._kamyonNo = 1;
    scene.frames(1);
    scene.stepIn();
    ASSERT_GT(scene.runUntilArrival(), 0);
  }
  /// Runs `n` frames and returns, for each frame that added items to the stacking points,
  /// the frame's number counted from now, once per item.
  std::vector<int> unloadFrames(int n) {
    std::vector<int> at;
    int last = scene.occupied();
    for (int i = 1; i <= n; ++i) {
      scene.frames(1);
      // One entry is added per item: a rise from 3 to 5 in frame 7 stores 7 twice. If the count
      // drops, last keeps its old value, so refilling up to that value is not recorded.
      for (int now = scene.occupied(); last < now; ++last) at.push_back(i);
    }
    return at;
  }
};

TEST_F(Unloading, TenItemsComeAboutHalfASecondApart) {
  arrive();
  // Ten gaps of at most 26 frames make 260, so 300 frames cover the whole load.
  const std::vector<int> at = unloadFrames(300);
  ASSERT_EQ(at.size(), 10u);
  for (std::size_t i = 1; i < at.size(); ++i) {
    const int gap = at[i] - at[i - 1];
    // The timer must pass 0.5 s, not just reach it. 25 steps of 0.02 s land almost exactly there,
    // so float rounding decides between 25 and 26.
    EXPECT_TRUE(gap == 25 || gap == 26) << "gap " << i << ": " << gap << " steps of 0.02 s";
  }
  EXPECT_FALSE(zone._transfereBasla);
  EXPECT_EQ(zone._transferSayac, 0);
}

TEST(UnloadingStep, AnUnloadWaitsForMoreThanHalfASecond) {
  // With steps of 0.125 s four steps gather exactly 0.5 s, which is not enough.
  engine::World world(engine::WorldConfig{.fixedStep = 0.125f});
  TruckScene scene(world);
  scene.zone._kamyonNo = 1;
  scene.frames(1);
  scene.stepIn();
  ASSERT_GT(scene.runUntilArrival(), 0);
  EXPECT_EQ(scene.runUntil([&] { return scene.occupied() == 1; }, 20), 5);
  // Five steps again, because the timer restarts from zero. If the surplus 0.125 s were carried
  // over, four steps would be enough.
  EXPECT_EQ(scene.runUntil([&] { return scene.occupied() == 2; }, 20), 5);
}

TEST_F(Unloading, ItemsFillTheFreePointsInListOrder) {
  scene.occupy(2);
  world.createObject("Placed", scene.points[3]);
  arrive();
  // In 2.2 s four items come out at about half a second each, which makes seven with the three
  // already placed. The taken point 3 is passed over.
  scene.run(2.2f);
  ASSERT_EQ(scene.occupied(), 7);
  const std::vector<int> filled = {2, 4, 5, 6};
  for (int i : filled) {
    ASSERT_EQ(scene.points[i]->childCount(), 1u) << i;
    EXPECT_EQ(scene.points[i]->child(0)->name(), "Hide") << i;
  }
  EXPECT_EQ(scene.points[7]->childCount(), 0u);
}

TEST_F(Unloading, AnItemGrowsFromTheStackStartAndJumpsOntoItsPoint) {
  arrive();
  ASSERT_GT(scene.runUntil([&] { return scene.occupied() == 1; }, 40), 0);
  // The item is a child of its point while it is still near the stack start, so the point counts
  // as occupied throughout the jump and the next item goes elsewhere.
  engine::Object& item = *scene.points[0]->child(0);
  engine::Object& point = *scene.points[0];
  EXPECT_TRUE(item.compareTag("toplanabilirler"));
  ASSERT_EQ(item.childCount(), 1u);
  EXPECT_EQ(item.child(0)->name(), "kind1");
  EXPECT_LT(item.localScale().x, 0.1f) << "one frame into growing from 0";
  // Measuring the jump as a share of its full length keeps the limit valid if the points or the
  // stack start are moved.
  const float total = glm::length(point.position() - kStackStartAt);
  EXPECT_LT(glm::length(item.position() - kStackStartAt), 0.05f * total)
      << "one frame into the jump";
  EXPECT_LT(engine::angleBetween(item.rotation(), engine::quatFromEuler({0, -135, 0})), 0.01f)
      << "turned in world space, whatever the stack's own turn";

  scene.run(0.5f);
  // Growing has ended by now, on exactly 1, while the jump takes about twice as long.
  EXPECT_EQ(item.localScale(), engine::Vec3(1, 1, 1));
  EXPECT_GT(glm::length(item.position() - point.position()), 0.1f) << "still jumping";
  scene.run(0.5f);
  EXPECT_LT(glm::length(item.position() - point.position()), 1e-4f);
  EXPECT_LT(engine::angleBetween(item.rotation(), engine::quatFromEuler({0, -135, 0})), 0.01f);
}

TEST(UnloadingFewPoints, AnUnloadWithoutAFreePointPlacesNothingAndStillCounts) {
  engine::World small;
  TruckScene few(small, 3);
  // All three points are taken, but the full state needs 48, so nothing pauses the unloading. Its
  // ten turns of about 0.51 s pass in 5.1 s with nothing placed.
  few.occupy(3);
  few.zone._kamyonNo = 1;
  few.frames(1);
  few.stepIn();
  ASSERT_GT(few.runUntilArrival(), 0);
  const int frames = few.runUntil([&] { return !few.zone._transfereBasla; }, 400);
  EXPECT_NEAR(frames * kStep, 5.1f, 0.2f);
  EXPECT_EQ(few.occupied(), 3);
  EXPECT_FALSE(few.zone._doluluk) << "three points are far from 48";
}

// The full state starts at 48 occupied points, before the tick's unload.
struct FullCase {
  int occupiedBefore;
  bool unloads;
};

class UnloadingAtTheLimit : public Unloading, public ::testing::WithParamInterface<FullCase> {};

TEST_P(UnloadingAtTheLimit, FullAtFortyEight) {
  const FullCase c = GetParam();
  scene.occupy(c.occupiedBefore);
  arrive();
  // 0.6 s has room for one unload but not for two. From 47 one item comes out and makes 48; from
  // 48 the zone is full already and nothing comes.
  scene.run(0.6f);
  EXPECT_EQ(scene.occupied(), c.unloads ? c.occupiedBefore + 1 : c.occupiedBefore);
  scene.frames(1);
  EXPECT_TRUE(zone._doluluk);
  EXPECT_TRUE(scene.fullSign.activeSelf());
  const float gathered = zone._transferTimer;
  scene.run(1.0f);
  EXPECT_EQ(scene.occupied(), 48) << "the unloading pauses";
  // Exact equality is meant: a paused timer is not added to, so there is no rounding to allow for.
  EXPECT_EQ(zone._transferTimer, gathered) << "and its timer does not run";
  EXPECT_TRUE(zone._transfereBasla);
}

// GoogleTest wants these names unique and made of letters, digits and underscores; the first case
// becomes Occupied47.
std::string caseName(const ::testing::TestParamInfo<FullCase>& c) {
  return "Occupied" + std::to_string(c.param.occupiedBefore);
}

INSTANTIATE_TEST_SUITE_P(Cases, UnloadingAtTheLimit,
                         ::testing::Values(FullCase{47, true}, FullCase{48, false}), caseName);

TEST_F(Unloading, AFullAreaShowsTheSignAndWaitOnTheZoneForSale) {
  // One below the limit: the item added to points[47] further down is the 48th.
  scene.occupy(47);
  scene.frames(2);
  EXPECT_FALSE(zone._doluluk);
  EXPECT_FALSE(scene.fullSign.activeSelf());
  EXPECT_EQ(scene.priceLabel.text(), "$100");
  EXPECT_EQ(scene.buyLabel.text(), "BUY");
  world.createObject("Placed", scene.points[47]);
  scene.frames(1);
  EXPECT_TRUE(zone._doluluk);
  EXPECT_TRUE(scene.fullSign.activeSelf());
  EXPECT_EQ(scene.priceLabel.text(), "...");
  EXPECT_EQ(scene.buyLabel.text(), "Wait");
}

TEST_F(Unloading, AfterTheFullStateTheLabelsWaitForARewrite) {
  scene.occupy(48);
  scene.frames(2);
  world.destroy(*scene.points[0]->child(0));
  // The destroyed item goes at the end of the first frame, and the second frame's tick counts 47.
  scene.frames(2);
  ASSERT_FALSE(zone._doluluk);
  EXPECT_EQ(scene.priceLabel.text(), "...");
  EXPECT_EQ(scene.buyLabel.text(), "Wait");
  scene.throwToken();
  scene.run(0.3f);
  EXPECT_EQ(scene.priceLabel.text(), "$90") << "an accepted token rewrites the price label only";
  EXPECT_EQ(scene.buyLabel.text(), "Wait");
}

// The count is kept between ticks while the tree stays as it is: every way a point fills or
// empties must show in the next tick's count.
TEST_F(Unloading, TheCountFollowsEveryWayAPointFillsOrEmpties) {
  engine::Object& loose = world.createObject("Loose");
  struct Change {
    const char* name;
    std::function<void()> run;
    // A destroyed item goes at the end of the frame, after that frame's tick.
    int ticksUntilSeen = 1;
  };
  // The rows build on one another, so their order matters: the last leaves items on points 1 and
  // 20, hence the final count of 2. The lambdas look up children when they run, since those do not
  // exist yet while the table is built.
  const std::vector<Change> changes = {
      {"nothing", [] {}},
      {"made on points", [&] { scene.occupy(3); }},
      {"moved onto a point", [&] { loose.setParent(scene.points[10]); }},
      {"moved off a point", [&] { scene.points[0]->child(0)->setParent(nullptr); }},
      {"a second item on a point", [&] { world.createObject("Extra", scene.points[1]); }},
      {"destroyed", [&] { world.destroy(*scene.points[2]->child(0)); }, 2},
      {"the second one taken back", [&] { world.destroy(*scene.points[1]->child(1)); }, 2},
      {"moved between points", [&] { loose.setParent(scene.points[20]); }},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.name);
    c.run();
    scene.frames(c.ticksUntilSeen);
    // The zone's list holds a 1 per counted point, so three occupied points must give {1, 1, 1}.
    // The comparison checks length and content together.
    EXPECT_EQ(zone._sayacStackAlaniList,
              std::vector<int>(static_cast<std::size_t>(scene.occupied()), 1));
  }
  EXPECT_EQ(scene.occupied(), 2);
}

TEST_F(Unloading, TheUnloadingGoesOnWhenAPointFreesUp) {
  scene.occupy(48);
  arrive();
  scene.run(1.0f);
  ASSERT_TRUE(zone._doluluk);
  world.destroy(*scene.points[5]->child(0));
  scene.frames(2);
  EXPECT_FALSE(zone._doluluk);
  EXPECT_FALSE(scene.fullSign.activeSelf());
  // One freed point is enough to resume: the waiting load puts its next item there, and the area
  // is full again.
  ASSERT_GT(scene.runUntil([&] { return scene.occupied() == 48; }, 40), 0);
  EXPECT_EQ(scene.points[5]->child(0)->name(), "Hide");
}

TEST_F(Unloading, TheFreeTruckSetsOffWhileFullAndWaitsToUnload) {
  scene.occupy(48);
  zone._kamyonNo = 1;
  scene.frames(1);
  ASSERT_TRUE(zone._doluluk);
  scene.stepIn();
  scene.frames(1);
  EXPECT_TRUE(zone._gitti);
  EXPECT_TRUE(scene.runForward());
  ASSERT_GT(scene.runUntilArrival(), 0);
  scene.run(2.0f);
  EXPECT_EQ(zone._transferSayac, 0);
  // Ten freed points match the ten items of the load: 38 left plus 10 makes 48 again after about
  // 5.1 s.
  for (int i = 0; i < 10; ++i) world.destroy(*scene.points[i]->child(0));
  scene.run(5.5f);
  EXPECT_EQ(scene.occupied(), 48);
  EXPECT_FALSE(zone._transfereBasla);
}

}  // namespace
}  // namespace game::kamyon_test
