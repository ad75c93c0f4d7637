/*
 * Checks a truck zone's trip frame by frame: tokens pay off the price, or the player steps in for
 * truck 1, then the truck drives off, comes back and unloads while the labels change. The tests
 * write the zone's price and truck number before the first frame, act through TruckScene, and step
 * frames until a condition holds. _gitti marks a trip from departure to the end of the unloading,
 * and _transfereBasla marks the unloading itself. TruckTutorial adds the objects for the tutorial
 * step shown at the first arrival, and the last two tests listen to the events sent.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "game/core/GameController.h"
#include "game/tutorial/OnBoardingController.h"
#include "kamyon_fixture.h"
#include "tests/game/core/event_log.h"

namespace game::kamyon_test {
namespace {

// The members depend on each other in declaration order: the scene is built from the world, and
// zone refers into the scene.
struct TruckTrip : ::testing::Test {
  engine::World world;
  TruckScene scene{world};
  KamyonTetikleme& zone = scene.zone;

  /// The price and buy labels as one string, to follow them through a trip.
  std::string labels() const { return scene.priceLabel.text() + " / " + scene.buyLabel.text(); }
  /// Runs `n` frames and returns each new pair of labels, starting with the current one.
  std::vector<std::string> labelsDuring(int n) {
    std::vector<std::string> seen{labels()};
    for (int i = 0; i < n; ++i) {
      scene.frames(1);
      // A pair is compared with the last entry alone, so labels that come back later are listed
      // again: "$10 / BUY" both opens and closes a paid trip's list.
      if (labels() != seen.back()) seen.push_back(labels());
    }
    return seen;
  }
  // _gitti is checked along with the labels because a full area shows the same "... / Wait"
  // without a trip.
  void expectTripStarted() {
    EXPECT_TRUE(zone._gitti);
    EXPECT_TRUE(scene.runForward());
    EXPECT_TRUE(scene.motionPoint.activeSelf());
    EXPECT_EQ(labels(), "... / Wait");
  }
};

TEST_F(TruckTrip, TheFreeTruckSetsOffWhenThePlayerStepsIn) {
  zone._kamyonNo = 1;
  zone._bedelTextDegeri = 0;
  scene.frames(2);
  EXPECT_FALSE(zone._gitti) << "\"$0\" alone does not start the free truck";
  scene.stepIn();
  scene.frames(1);
  expectTripStarted();
}

TEST_F(TruckTrip, APaidTruckSetsOffOnTheTickAfterItsLabelReadsZero) {
  zone._bedelTextDegeri = 20;
  scene.frames(1);
  // A token pays 10, so two bring the price of 20 to zero.
  scene.throwToken();
  scene.throwToken();
  scene.stepIn();
  // The search stops on the frame that first shows "$0", which lets the check below catch the zone
  // before its departing tick.
  const int paid = scene.runUntil([&] { return scene.priceLabel.text() == "$0"; }, 30);
  ASSERT_GT(paid, 0);
  EXPECT_FALSE(zone._gitti) << "the player's presence starts only truck 1";
  scene.frames(1);
  expectTripStarted();
}

TEST_F(TruckTrip, APaidTruckWaitsWhileTheAreaIsFull) {
  zone._bedelTextDegeri = 10;
  scene.frames(1);
  scene.throwToken();
  ASSERT_GT(scene.runUntil([&] { return scene.priceLabel.text() == "$0"; }, 30), 0);
  // The area fills after the price is paid but before the next tick, so that tick finds both
  // conditions at once and the full state wins.
  scene.occupy(48);
  scene.frames(3);
  EXPECT_FALSE(zone._gitti);
  EXPECT_TRUE(scene.fullSign.activeSelf());
  EXPECT_EQ(labels(), "... / Wait");
}

TEST_F(TruckTrip, ArrivalStopsTheDriveAndStartsTheUnloading) {
  zone._kamyonNo = 1;
  scene.frames(1);
  scene.stepIn();
  const int frames = scene.runUntilArrival();
  ASSERT_GT(frames, 0);
  // Steps are 0.02 s, so the tolerance allows roughly 45 to 55 frames.
  EXPECT_NEAR(frames * kStep, 1.0f, 0.1f)
      << "the drive's clip brings the trigger back in about 1 s";
  EXPECT_FALSE(scene.runForward());
  // The trip flag outlasts the drive and stays set while the truck unloads.
  EXPECT_TRUE(zone._gitti);
}

TEST_F(TruckTrip, TheUnloadTriggerOutsideATripStartsNothing) {
  scene.frames(1);
  // The truck is put straight onto the zone with no trip under way: being there must not count as
  // an arrival.
  scene.truck.setPosition(kZoneAt);
  scene.frames(3);
  EXPECT_FALSE(zone._transfereBasla);
}

TEST_F(TruckTrip, ABoughtTripRunsThroughItsLabelsAndEndsAtTheFullPrice) {
  zone._bedelTextDegeri = 10;
  scene.frames(1);
  scene.throwToken();
  // 450 frames are 9 s: about 1 s of driving and some 5 s for ten unloads, with time to spare.
  const std::vector<std::string> seen = labelsDuring(450);
  EXPECT_EQ(seen, (std::vector<std::string>{"$10 / BUY", "$0 / BUY", "... / Wait", "$10 / BUY"}));
  EXPECT_EQ(scene.storedPrice(), 10);
  EXPECT_FALSE(zone._gitti);
  EXPECT_FALSE(zone._transfereBasla);
  EXPECT_FALSE(scene.runForward());
  EXPECT_EQ(scene.occupied(), 10);
}

TEST_F(TruckTrip, TheFreeTruckKeepsItsDotsAfterUnloading) {
  zone._kamyonNo = 1;
  zone._bedelTextDegeri = 0;
  scene.frames(1);
  scene.stepIn();
  const std::vector<std::string> seen = labelsDuring(450);
  // The end of the unloading brings back "BUY" but leaves the dots, unlike a paid trip, whose
  // price label returns too.
  EXPECT_EQ(seen, (std::vector<std::string>{"$0 / BUY", "... / Wait", "... / BUY"}));
  EXPECT_FALSE(zone._gitti);
  EXPECT_EQ(scene.occupied(), 10);
}

TEST_F(TruckTrip, SteppingBackIntoTheFreeTruckRestartsTheTripAndTheUnloadingGoesOn) {
  zone._kamyonNo = 1;
  scene.frames(1);
  scene.stepIn();
  ASSERT_GT(scene.runUntilArrival(), 0);
  scene.frames(1);
  // At about half a second per item, 1.5 s leaves the unloading partway, which the two bounds
  // confirm. Unloading that had already finished could not show that it goes on.
  scene.run(1.5f);
  const int before = scene.occupied();
  ASSERT_GE(before, 2);
  ASSERT_LT(before, 10);
  scene.stepOut();
  // The player spends two frames outside so that the return counts as a new entry.
  scene.frames(2);
  scene.stepIn();
  scene.frames(1);
  expectTripStarted();
  EXPECT_TRUE(zone._transfereBasla);
  scene.run(1.0f);
  EXPECT_GT(scene.occupied(), before);
}

// The arrow is declared before the tutorial because makeTutorial() takes its address while the
// members are being initialised.
struct TruckTutorial : TruckTrip {
  GameController& game = world.createObject("Game").addComponent<GameController>();
  engine::Object& arrow = world.createObject("Arrow");
  OnBoardingController& tutorial = makeTutorial();

  OnBoardingController& makeTutorial() {
    engine::Object& o = world.createObject("Tutorial");
    o.setTag("OnBoardingController");
    auto& t = o.addComponent<OnBoardingController>();
    // Its fields are private: set the arrow through its field list, as a scene does.
    struct Setter {
      // A local struct cannot have a member template, so the two field types that fields() passes
      // get an overload each. The camera reference is left unset.
      engine::Object* arrow;
      void operator()(const char* name, engine::Ref<engine::Object>& r) {
        if (std::string(name) == "_onBoardingOku") r = *arrow;
      }
      void operator()(const char*, engine::Ref<CameraMovement>&) {}
    } setter{&arrow};
    t.fields(setter);
    return t;
  }
  void arriveWithTheFreeTruck() {
    zone._kamyonNo = 1;
    scene.frames(1);
    scene.stepIn();
    // A failed ASSERT leaves this helper but not the test that called it.
    ASSERT_GT(scene.runUntilArrival(), 0);
  }
};

TEST_F(TruckTutorial, TheFirstArrivalShowsTheRawHideStepOnce) {
  arriveWithTheFreeTruck();
  EXPECT_EQ(scene.store().getInt(keys::kHamDeriIsleme), 1);
  EXPECT_TRUE(arrow.activeSelf());
  EXPECT_TRUE(game._kameraHareketli);
  // 6.5 s outlasts both the tutorial step and the roughly 5 s of unloading, so the second trip
  // starts from rest.
  scene.run(6.5f);
  ASSERT_FALSE(arrow.activeSelf()) << "the sequence has ended";
  ASSERT_FALSE(zone._gitti);

  scene.stepOut();
  scene.frames(2);
  scene.stepIn();
  // The second arrival finds the key stored by the first, so the arrow and the camera flag stay
  // off.
  ASSERT_GT(scene.runUntilArrival(), 0);
  EXPECT_FALSE(arrow.activeSelf());
  EXPECT_FALSE(game._kameraHareketli);
}

TEST_F(TruckTutorial, ASavedTutorialKeyLeavesTheTutorialAlone) {
  scene.store().setInt(keys::kHamDeriIsleme, 1);
  arriveWithTheFreeTruck();
  EXPECT_FALSE(arrow.activeSelf());
  EXPECT_FALSE(game._kameraHareketli);
}

}  // namespace
}  // namespace game::kamyon_test

namespace game::kamyon_test {
namespace {

using events_test::EventLog;

// A paid trip is heard as a purchase in the truck zone and then as the departure; truck 1
// departs free, and stepping into its zone again during the trip departs nothing.
TEST_F(TruckTrip, APaidTripIsHeardBoughtAndDepartedOnceTheFreeOneOnlyDeparted) {
  EventLog log(world);
  zone._bedelTextDegeri = 20;
  scene.frames(1);
  scene.throwToken();
  scene.throwToken();
  scene.stepIn();
  ASSERT_GT(scene.runUntil([&] { return zone._gitti; }, 40), 0);
  // Ten frames are 0.2 s of a drive lasting about 1 s, so no arrival joins the two expected
  // events.
  scene.frames(10);
  ASSERT_EQ(log.all().size(), 2u);
  const auto& bought = log.all()[0];
  EXPECT_EQ(bought.event.kind, GameEventKind::ZoneBought);
  EXPECT_EQ(bought.event.zone, ZoneKind::Truck);
  EXPECT_EQ(bought.event.truck, 2);
  EXPECT_EQ(bought.event.value, 20);
  EXPECT_EQ(bought.name, "Kamyoncu");
  EXPECT_EQ(bought.event.object, &scene.zoneObject);
  const auto& departed = log.all()[1];
  EXPECT_EQ(departed.event.kind, GameEventKind::TruckDeparted);
  EXPECT_EQ(departed.event.truck, 2);
  // Equal times tie the two together: the purchase is heard at the moment of departure, just
  // before it.
  EXPECT_EQ(departed.event.time, bought.event.time);
}

TEST_F(TruckTrip, TheFreeTruckIsHeardDepartingEachTimeItDrivesOff) {
  // The arrival between the two departures is not one.
  EventLog log(world, {GameEventKind::TruckArrived});
  zone._kamyonNo = 1;
  zone._bedelTextDegeri = 0;
  const auto stepInAgain = [&] {
    scene.stepOut();
    scene.frames(2);
    scene.stepIn();
    scene.frames(1);
  };
  scene.frames(2);
  scene.stepIn();
  scene.frames(2);
  stepInAgain();
  ASSERT_TRUE(zone._gitti);
  ASSERT_EQ(log.all().size(), 1u) << "stepped in again on its way: still the one departure";
  EXPECT_EQ(log.all()[0].event.kind, GameEventKind::TruckDeparted);
  EXPECT_EQ(log.all()[0].event.truck, 1);

  // _gitti is still set after the arrival, so that flag alone does not hold back a new departure;
  // being on the way does.
  ASSERT_GT(scene.runUntilArrival(), 0);
  stepInAgain();
  ASSERT_EQ(log.all().size(), 2u) << "back and unloading, it drives off again";
  EXPECT_EQ(log.all()[1].event.kind, GameEventKind::TruckDeparted);
}

}  // namespace
}  // namespace game::kamyon_test
