/*
 * Exercises payment by the player standing in a zone. Physics steps inside a zone feed a timer,
 * and when it passes 0.1 s a token is thrown and ten leave the balance at once; the zone's price
 * drops only when the token lands. Between those two moments the money is in the air, and the
 * tests check that it is neither lost nor paid twice when the player leaves, returns or quits, or
 * when the zone stops needing it. They count frames from the entry and allow extra time for the
 * last tokens to land.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/production/KamyonTetikleme.h"
#include "tests/game/economy/economy_fixture.h"

namespace game::economy_test {
namespace {

const engine::Vec3 kZoneAt{10, 0, 0};
// Far enough from the zone to end the stay, so no new token is thrown while those in the air still
// land.
const engine::Vec3 kOutside{-10, 0, -10};

struct Paying : EconomyWorld, ::testing::Test {
  /// Runs `n` frames and returns the frames (world frame counts) in which a token was thrown.
  std::vector<std::uint64_t> throwsDuring(int n) {
    // A throw is recognised by the balance falling, as the ten are taken at the throw and not at
    // the landing. A refund raises the balance and is not counted, but it does move the value that
    // the next frame is compared with.
    std::vector<std::uint64_t> out;
    int last = money();
    for (int i = 0; i < n; ++i) {
      world.frame(kStep);
      if (money() < last) out.push_back(world.frameCount());
      last = money();
    }
    return out;
  }
  /// Runs `n` frames and returns each new text that `label` showed.
  std::vector<std::string> labelsDuring(const engine::Text& label, int n) {
    std::vector<std::string> out{label.text()};
    for (int i = 0; i < n; ++i) {
      world.frame(kStep);
      if (label.text() != out.back()) out.push_back(label.text());
    }
    return out;
  }
};

TEST_F(Paying, ATokenIsThrownEverySixthPhysicsStep) {
  const GenericZone zone = makeZone("Zone", 500, kZoneAt);
  setMoney(500);
  startGame();
  moveTo(kZoneAt);
  // The next frame is the one in which the player enters. The stays begin after it, and the sixth
  // brings the timer to 0.12 s, the first value above 0.1, so the throw comes at entered + 6.
  const std::uint64_t entered = world.frameCount() + 1;
  const std::vector<std::uint64_t> throws = throwsDuring(40);
  ASSERT_GE(throws.size(), 5u);
  EXPECT_EQ(throws[0], entered + 6) << "five stays gather 0.1 s, which is not above 0.1";
  for (std::size_t i = 1; i < throws.size(); ++i) EXPECT_EQ(throws[i] - throws[i - 1], 6u);
  EXPECT_EQ(world.haptics().pulses(), throws.size());
  EXPECT_EQ(gameLabel.text(), std::to_string(money()));
  EXPECT_EQ(zone.label->text(), "$500") << "no token has landed yet";
}

// Two zones at one spot each report a stay per step to the same timer. Six stays then take three
// frames instead of six, which doubles the rate of throwing.
TEST_F(Paying, TheStayTimerIsSharedByZonesStoodInTogether) {
  const GenericZone a = makeZone("ZoneA", 500, kZoneAt);
  const GenericZone b = makeZone("ZoneB", 500, kZoneAt);
  setMoney(1000);
  startGame();
  moveTo(kZoneAt);
  const std::vector<std::uint64_t> throws = throwsDuring(30);
  ASSERT_GE(throws.size(), 4u);
  for (std::size_t i = 1; i < throws.size(); ++i) EXPECT_EQ(throws[i] - throws[i - 1], 3u);
  // Leaving stops the throws, and 1.2 s lets the last tokens land. Only then can the balance and
  // the zones' prices be compared: what the player lost must equal what both zones gained, however
  // it was split.
  moveTo(kOutside);
  run(1.2f);
  const int paid = 1000 - money();
  EXPECT_EQ(paid, static_cast<int>(throws.size()) * 10);
  EXPECT_EQ(store().getInt("ZoneA") + store().getInt("ZoneB"), 1000 - paid);
  EXPECT_EQ(a.label->text(), "$" + std::to_string(store().getInt("ZoneA")));
  EXPECT_EQ(b.label->text(), "$" + std::to_string(store().getInt("ZoneB")));
}

// A joystick velocity and whether a player moving so is expected to pay.
struct Walk {
  float vx;
  float vz;
  bool pays;
};

class PayingWhileWalking : public EconomyWorld, public ::testing::TestWithParam<Walk> {};

// Paying needs at least one velocity component to be exactly zero. There is no tolerance: (0, 4)
// pays, while (-1e-4, 1e-4) does not, although it is almost still.
TEST_P(PayingWhileWalking, OnlyAnAxisAlignedOrStillPlayerPays) {
  makeZone("Zone", 100, kZoneAt);
  setMoney(100);
  startGame();
  moveTo(kZoneAt);
  walk(GetParam().vx, GetParam().vz);
  run(1.0f);
  EXPECT_EQ(money() < 100, GetParam().pays);
  // Only the joystick was given the velocity, so this shows that the player's controller takes it
  // over unchanged.
  EXPECT_FLOAT_EQ(controller._velocityX, GetParam().vx);
  EXPECT_FLOAT_EQ(controller._velocityZ, GetParam().vz);
}

INSTANTIATE_TEST_SUITE_P(Velocities, PayingWhileWalking,
                         ::testing::Values(Walk{0, 0, true}, Walk{0, 4, true}, Walk{-4, 0, true},
                                           Walk{3, 3, false}, Walk{0.5f, -2, false},
                                           Walk{-1e-4f, 1e-4f, false}));

// The balance would cover ten tokens, but the price of 50 allows five. Throwing has to stop by
// counting the tokens thrown, because the label still shows an unpaid rest while the last ones
// fly.
TEST_F(Paying, AZonePricedFiftyTakesFiveTokensAndIsBoughtOnTheFrameItsLabelReadsZero) {
  const Purchase p = makePurchase("PressBought", "PressPrice", 50, kZoneAt);
  setMoney(100);
  startGame();
  EXPECT_FALSE(p.machine->activeSelf());
  EXPECT_EQ(p.zone.label->text(), "$50");
  moveTo(kZoneAt);

  std::vector<std::string> labels{p.zone.label->text()};
  // Zero means not seen yet. The start-up frame has already run, so no frame recorded below can
  // have the number 0.
  std::uint64_t boughtAt = 0;
  std::uint64_t zeroAt = 0;
  std::vector<std::uint64_t> throws;
  int last = money();
  for (int f = 0; f < 200; ++f) {
    world.frame(kStep);
    if (money() < last) throws.push_back(world.frameCount());
    last = money();
    if (p.zone.label->text() != labels.back()) labels.push_back(p.zone.label->text());
    if (zeroAt == 0 && p.zone.label->text() == "$0") zeroAt = world.frameCount();
    if (boughtAt == 0 && p.machine->activeSelf()) boughtAt = world.frameCount();
  }
  EXPECT_EQ(throws.size(), 5u);
  EXPECT_EQ(money(), 50);
  EXPECT_EQ(gameLabel.text(), "50");
  EXPECT_EQ(labels, (std::vector<std::string>{"$50", "$40", "$30", "$20", "$10", "$0"}));
  ASSERT_NE(zeroAt, 0u);
  EXPECT_GT(zeroAt, throws.back()) << "the label follows the tokens' landing";
  // The purchase reacts within the frame in which the last token brings the label to $0, not one
  // frame later.
  EXPECT_EQ(boughtAt, zeroAt);
  EXPECT_EQ(store().getInt("PressBought"), 1);
  EXPECT_EQ(store().getInt("PressPrice"), 0);
  EXPECT_FALSE(p.zone.group->activeSelf());
  EXPECT_EQ(flyingTokens(), 0);
  EXPECT_EQ(world.haptics().pulses(), 5u);
}

TEST_F(Paying, TheBoughtThingPopsToAFifthAndBack) {
  const Purchase p = makePurchase("PressBought", "PressPrice", 10, kZoneAt);
  setMoney(10);
  startGame();
  moveTo(kZoneAt);
  while (!p.machine->activeSelf() && world.frameCount() < 200) world.frame(kStep);
  ASSERT_TRUE(p.machine->activeSelf());
  // The machine appears and shrinks to about a fifth of its size after 14 frames. It is still
  // growing back after 22 and is at exactly full size after 52.
  frames(14);
  EXPECT_NEAR(p.machine->localScale().x, 0.2f, 0.05f);
  frames(8);
  EXPECT_LT(p.machine->localScale().x, 1.0f);
  frames(30);
  EXPECT_EQ(p.machine->localScale(), engine::Vec3(1.0f));
}

TEST_F(Paying, WithThirtyThePlayerPaysThreeTokensAndResumesWhenMoneyComes) {
  const Purchase p = makePurchase("PressBought", "PressPrice", 50, kZoneAt);
  setMoney(30);
  startGame();
  moveTo(kZoneAt);
  // 150 frames are 3 s, enough for the three affordable tokens to be thrown and to land, leaving
  // 50 - 30 = 20 to pay.
  EXPECT_EQ(throwsDuring(150).size(), 3u);
  EXPECT_EQ(money(), 0);
  EXPECT_EQ(gameLabel.text(), "0");
  EXPECT_EQ(p.zone.label->text(), "$20");
  EXPECT_EQ(controller._kalanBedel, 20);
  EXPECT_FALSE(p.machine->activeSelf());

  // The player has not left the zone, so payment resumes without a new entry and takes just the
  // two tokens still owed, not ten.
  setMoney(100);
  EXPECT_EQ(throwsDuring(150).size(), 2u);
  EXPECT_EQ(money(), 80);
  EXPECT_EQ(p.zone.label->text(), "$0");
  EXPECT_TRUE(p.machine->activeSelf());
}

// A token costs ten, so a balance of 5 buys none and stays whole. The outstanding price is read on
// entry all the same, which is why it shows 50.
TEST_F(Paying, NoTokenIsThrownWithLessThanATokenInTheBalance) {
  makeZone("Zone", 50, kZoneAt);
  setMoney(5);
  startGame();
  moveTo(kZoneAt);
  run(1.0f);
  EXPECT_EQ(money(), 5);
  EXPECT_EQ(flyingTokens(), 0);
  EXPECT_EQ(controller._kalanBedel, 50);
}

TEST_F(Paying, LeavingHalfPaidAndComingBackReadsThePriceAgain) {
  const GenericZone zone = makeZone("Zone", 50, kZoneAt);
  setMoney(100);
  startGame();
  moveTo(kZoneAt);
  // The entry frame and 12 stays make 13 frames, with throws on the 6th and the 12th stay.
  EXPECT_EQ(throwsDuring(13).size(), 2u);
  moveTo(kOutside);
  run(1.5f);
  EXPECT_EQ(zone.label->text(), "$30");
  EXPECT_EQ(money(), 80);

  // The price changes while the player is away. On the next entry the player must read 20 from the
  // store and not go on with the 30 left from the first visit.
  store().setInt("Zone", 20);  // paid elsewhere meanwhile
  moveTo(kZoneAt);
  world.frame(kStep);
  EXPECT_EQ(controller._kalanBedel, 20);
  EXPECT_EQ(throwsDuring(150).size(), 2u);
  EXPECT_EQ(zone.label->text(), "$0");
  EXPECT_EQ(money(), 60);
}

// The stored price lags behind while tokens fly. After three throws with none landed it still says
// 50, though only 50 - 3 x 10 = 20 is owed. An entry that ignored the tokens in the air would
// throw too many, so short visits are repeated here and the total must stay at five.
TEST_F(Paying, ReenteringWhileTokensFlyThrowsNoTokenTooMany) {
  const GenericZone zone = makeZone("Zone", 50, kZoneAt);
  setMoney(100);
  startGame();
  moveTo(kZoneAt);
  // 19 frames are the entry and 18 stays, so throws fall on stays 6, 12 and 18.
  std::size_t thrown = throwsDuring(19).size();
  EXPECT_EQ(thrown, 3u);
  for (int visit = 0; visit < 3; ++visit) {
    moveTo(kOutside);
    thrown += throwsDuring(1).size();
    moveTo(kZoneAt);
    thrown += throwsDuring(9).size();
  }
  // The lowest price is tracked in every frame, since a dip below zero could be gone again by the
  // end.
  int lowest = store().getInt("Zone");
  for (int f = 0; f < 200; ++f) {
    thrown += throwsDuring(1).size();
    lowest = std::min(lowest, store().getInt("Zone"));
  }
  EXPECT_EQ(thrown, 5u);
  EXPECT_EQ(money(), 50);
  EXPECT_EQ(lowest, 0);
  EXPECT_EQ(zone.label->text(), "$0");
  EXPECT_EQ(controller._kalanBedel, 0);
}

TEST_F(Paying, ATokenLandingWhereItIsNoLongerNeededGivesItsTenBack) {
  const GenericZone zone = makeZone("Zone", 10, kZoneAt);
  setMoney(10);
  startGame();
  moveTo(kZoneAt);
  // Ten frames hold one throw. The balance is then empty while the token is still on its way.
  ASSERT_EQ(throwsDuring(10).size(), 1u);
  EXPECT_EQ(money(), 0);
  // The price reaches 0 by another route during the flight, so the landing token finds nothing to
  // pay and its ten return to the balance.
  zone.zone->BedelOdeUlen();  // bound to a button, say
  EXPECT_EQ(zone.label->text(), "$0");
  moveTo(kOutside);
  run(1.2f);
  EXPECT_EQ(store().getInt("Zone"), 0) << "the zone refused the token rather than going below 0";
  EXPECT_EQ(zone.label->text(), "$0");
  EXPECT_EQ(money(), 10);
  EXPECT_EQ(gameLabel.text(), "10");
  EXPECT_EQ(flyingTokens(), 0);
  EXPECT_EQ(controller.tokensInFlight(), 0u);
}

// Money in the air belongs to neither side, so quitting must return it. Whatever number of tokens
// has landed, the balance and the amount paid off must add up to the 100 at the start.
TEST_F(Paying, TokensStillFlyingAtQuitAreGivenBack) {
  makeZone("Zone", 100, kZoneAt);
  setMoney(100);
  startGame();
  moveTo(kZoneAt);
  ASSERT_EQ(throwsDuring(19).size(), 3u);
  run(0.8f);  // the first has landed, later ones fly
  const int paidOff = 100 - store().getInt("Zone");
  // Makes sure that at least one token has landed, so the sum below mixes paid and returned money.
  ASSERT_GT(paidOff, 0);
  world.quit();
  EXPECT_EQ(money() + paidOff, 100);
}

// Adds a truck zone with 48 stacking points. points must be declared before truck, because
// makeTruck, which initialises truck, already appends to it.
struct TruckZone : Paying {
  std::vector<engine::Object*> points;
  KamyonTetikleme& truck = makeTruck();

  KamyonTetikleme& makeTruck() {
    engine::Object& zone = world.createObject("Kamyoncu");
    zone.setPosition(kZoneAt);
    addBox(zone, {4, 1, 4}, true);
    auto& t = zone.addComponent<KamyonTetikleme>();
    t._kamyonNo = 2;
    t._bedelTextDegeri = 100;
    t._paraAktar = true;
    for (int i = 0; i < 48; ++i) {
      engine::Object& point = world.createObject("Point" + std::to_string(i));
      // The points lie well away from the zone, from x = -30 outwards.
      point.setPosition({-30.0f - i, 0, 20});
      t._stackNoktalari.emplace_back(point);
      points.push_back(&point);
    }
    return t;
  }
  // Puts a child under each stacking point and raises the full flag, so the points and the flag
  // agree that there is no room.
  void fillStackingArea() {
    for (engine::Object* point : points) world.createObject("Hide", point);
    truck._doluluk = true;
  }
};

// The stored price, the balance and the position would all allow payment; the truck number 1 alone
// prevents it.
TEST_F(TruckZone, TheFreeTruckIsNeverPaid) {
  truck._kamyonNo = 1;
  store().setInt(keys::truckPrice(1), 100);
  setMoney(100);
  startGame();
  moveTo(kZoneAt);
  run(1.0f);
  EXPECT_EQ(money(), 100);
  EXPECT_EQ(flyingTokens(), 0);
}

TEST_F(TruckZone, AFullTruckZoneIsNotPaid) {
  store().setInt(keys::truckPriceInitialised(2), 1);
  store().setInt(keys::truckPrice(2), 100);
  fillStackingArea();
  setMoney(100);
  startGame();
  moveTo(kZoneAt);
  run(1.0f);
  EXPECT_EQ(money(), 100);
  // An entry into a full zone does not even pick up the price: it stays 0, not the stored 100.
  EXPECT_EQ(controller._kalanBedel, 0);
}

// The area fills up after the throw, so the check made on throwing cannot catch it and the landing
// has to. The ten come back, the price stays at 100, and the player, still in the zone with ten to
// spend, throws no further token because the zone is now full.
TEST_F(TruckZone, ATokenThatLandsOnAFullTruckZoneGivesItsTenBack) {
  store().setInt(keys::truckPriceInitialised(2), 1);
  store().setInt(keys::truckPrice(2), 100);
  setMoney(10);
  startGame();
  moveTo(kZoneAt);
  ASSERT_EQ(throwsDuring(10).size(), 1u);
  EXPECT_EQ(money(), 0);
  fillStackingArea();
  run(1.2f);
  EXPECT_EQ(money(), 10);
  EXPECT_EQ(store().getInt(keys::truckPrice(2)), 100);
  EXPECT_EQ(flyingTokens(), 0);
}

}  // namespace
}  // namespace game::economy_test
