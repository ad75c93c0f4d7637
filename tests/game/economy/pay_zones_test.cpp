/*
 * Covers the two kinds of pay zone, generic and shelf, from the stored price to the purchase. Each
 * zone has a first-run flag in the store: while it is unset, start-up writes the scene's price,
 * and afterwards the stored price stands. Tokens lower that price by 10 and the label shows what
 * is left; at zero the thing is opened and its bought flag is stored. Tests therefore write the
 * store before they build a zone and run a frame. The two kinds differ in one rule: the generic
 * purchase waits for the first tap, the shelf does not.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/tween.h"
#include "tests/game/economy/economy_fixture.h"

namespace game::economy_test {
namespace {

const engine::Vec3 kZoneAt{10, 0, 0};

struct PayZones : EconomyWorld, ::testing::Test {
  /// A kinematic object tagged as a money token, waiting away from every zone.
  engine::Object& makeLooseToken() {
    engine::Object& token = world.createObject("LooseToken");
    token.setTag("BedelOdemeMoney");
    // High above the zones, so that nothing touches during start-up and the test decides when the
    // token enters.
    token.setPosition({0, 20, 0});
    addBox(token, {0.2f, 0.2f, 0.2f}, false);
    return token;
  }
};

TEST_F(PayZones, ANewInstallStoresTheGenericZonesFullPriceTwice) {
  // The key here itself ends in 2, and the second copy is stored under the key with another "2"
  // added: "Press2" gives "Press22". The first-run flag is the key plus "ilkSefer".
  const GenericZone zone = makeZone("Press2", 200, kZoneAt);
  world.frame(kStep);
  EXPECT_EQ(store().getInt("Press2"), 200);
  EXPECT_EQ(store().getInt("Press22"), 200);
  EXPECT_EQ(store().getInt("Press2ilkSefer"), 1);
  EXPECT_EQ(zone.label->text(), "$200");
}

TEST_F(PayZones, ASavedGameKeepsItsPriceWhateverTheScenesPrice) {
  // With the first-run flag already set, the scene's 200 must not replace either stored number.
  // The two differ, 70 and 150, so mixing them up would show as well.
  store().setInt("Press2ilkSefer", 1);
  store().setInt("Press2", 70);
  store().setInt("Press22", 150);
  const GenericZone zone = makeZone("Press2", 200, kZoneAt);
  world.frame(kStep);
  EXPECT_EQ(store().getInt("Press2"), 70);
  EXPECT_EQ(store().getInt("Press22"), 150);
  EXPECT_EQ(zone.label->text(), "$70");
}

TEST_F(PayZones, ATokenFlyingInIsCountedAndDestroyedAndOtherVolumesAreNot) {
  const GenericZone zone = makeZone("Zone", 50, kZoneAt);
  engine::Object& token = makeLooseToken();
  engine::Object& crate = world.createObject("Crate");
  crate.setPosition({0, 20, 5});
  addBox(crate, {0.2f, 0.2f, 0.2f}, false);
  world.frame(kStep);

  // The crate has the same size and path as the token and lacks only its tag, so the tag is what
  // decides whether a volume pays.
  crate.setPosition(kZoneAt);
  world.frame(kStep);
  EXPECT_EQ(store().getInt("Zone"), 50);
  EXPECT_FALSE(crate.destroyPending());

  // The frame below destroys the token, after which only the Ref may be asked about it.
  const engine::Ref<engine::Object> tokenRef(token);
  token.setPosition(kZoneAt);
  world.frame(kStep);
  EXPECT_EQ(store().getInt("Zone"), 40);
  EXPECT_EQ(zone.label->text(), "$40");
  EXPECT_FALSE(tokenRef);
}

TEST_F(PayZones, AZoneAtZeroRefusesATokenAndLeavesItWhereItIs) {
  // The first-run flag without a stored price makes the price read as 0, so the scene's 50 is not
  // used. Other tests here set up a paid-off zone in the same way.
  store().setInt("ZoneilkSefer", 1);
  const GenericZone zone = makeZone("Zone", 50, kZoneAt);
  engine::Object& token = makeLooseToken();
  world.frame(kStep);
  token.setPosition(kZoneAt);
  frames(2);
  EXPECT_EQ(store().getInt("Zone"), 0);
  EXPECT_EQ(zone.label->text(), "$0");
  EXPECT_FALSE(token.destroyPending());
}

struct Payment {
  int stored;
  int after;
};

class TakingATokenOff : public EconomyWorld, public ::testing::TestWithParam<Payment> {};

TEST_P(TakingATokenOff, NeverTakesAZonesPriceBelowZero) {
  // Both first-run flags are set so that start-up keeps the price under test. The shelf puts its
  // prefix before the name, "ReyonIlki" + "Shelf", where the generic zone appends its suffix to
  // the key.
  store().setInt("GenericilkSefer", 1);
  store().setInt("Generic", GetParam().stored);
  store().setInt("ReyonIlkiShelf", 1);
  store().setInt("Shelf", GetParam().stored);
  const GenericZone generic = makeZone("Generic", 100, kZoneAt);
  engine::Object& shelfObject = world.createObject("BedelCollider");
  auto& shelf = shelfObject.addComponent<ReyonKontrol>();
  shelf._reyonAdi = "Shelf";
  shelf._reyonBedelText = world.createObject("ShelfLabel").addComponent<engine::Text>();
  world.frame(kStep);

  // The payment is called directly, without a token or a collision, so only the arithmetic and the
  // label are tested. The frame before it lets both zones start up first.
  generic.zone->BedelOdeUlen();
  shelf.BedelOdeUlen();
  EXPECT_EQ(store().getInt("Generic"), GetParam().after);
  EXPECT_EQ(generic.label->text(), "$" + std::to_string(GetParam().after));
  EXPECT_EQ(store().getInt("Shelf"), GetParam().after);
  EXPECT_EQ(shelf._reyonBedelText->text(), "$" + std::to_string(GetParam().after));
}

// 250 loses a token's worth of 10. At 5 the payment is larger than the rest and stops at 0, and a
// stored -10 is raised to 0 instead of falling to -20.
INSTANTIATE_TEST_SUITE_P(Prices, TakingATokenOff,
                         ::testing::Values(Payment{250, 240}, Payment{10, 0}, Payment{0, 0},
                                           Payment{5, 0}, Payment{-10, 0}));

struct StartState {
  int boughtFlag;
  bool machineShown;
};

class BoughtThingAtStart : public EconomyWorld, public ::testing::TestWithParam<StartState> {};

TEST_P(BoughtThingAtStart, ShowsTheThingOnlyWhenItsFlagIsExactlyOne) {
  store().setInt("PressBought", GetParam().boughtFlag);
  const Purchase p = makePurchase("PressBought", "PressPrice", 50, kZoneAt);
  startGame();
  frames(3);
  // `makePurchase` does not set this reference; the component has to find the label inside the
  // zone's group by itself.
  EXPECT_EQ(p.activation->_bedelTexti.get(), p.zone.label);
  EXPECT_EQ(p.machine->activeSelf(), GetParam().machineShown);
  EXPECT_EQ(p.zone.group->activeSelf(), !GetParam().machineShown);
  EXPECT_EQ(p.machine->localScale(), engine::Vec3(1.0f)) << "no pop at start";
  EXPECT_EQ(store().getInt("PressBought"), GetParam().boughtFlag);
}

// The flag is compared with 1, not tested for being non-zero: a stored 2 leaves the machine hidden
// and the pay zone shown.
INSTANTIATE_TEST_SUITE_P(Flags, BoughtThingAtStart,
                         ::testing::Values(StartState{0, false}, StartState{1, true},
                                           StartState{2, false}));

TEST_F(PayZones, TheBoughtThingWaitsForTheFirstTapEvenAtZero) {
  store().setInt("PressPriceilkSefer", 1);
  const Purchase p = makePurchase("PressBought", "PressPrice", 50, kZoneAt);
  world.frame(kStep);
  EXPECT_EQ(p.zone.label->text(), "$0");
  // The price is already 0 throughout these frames, so the missing tap is the only thing holding
  // the purchase back.
  frames(30);
  EXPECT_FALSE(p.machine->activeSelf());
  EXPECT_EQ(store().getInt("PressBought"), 0);

  ui.TapToStartButtonClick();
  world.frame(kStep);
  EXPECT_TRUE(p.machine->activeSelf());
  EXPECT_FALSE(p.zone.group->activeSelf());
  EXPECT_EQ(store().getInt("PressBought"), 1);
}

TEST_F(PayZones, AFlagOtherThanZeroOrOneBlocksTheActivation) {
  store().setInt("PressPriceilkSefer", 1);
  // Price 0 and a running game would normally complete the purchase. It needs a flag of exactly 0,
  // so the 2 stops it, and at start-up the 2 does not count as bought either.
  store().setInt("PressBought", 2);
  const Purchase p = makePurchase("PressBought", "PressPrice", 50, kZoneAt);
  startGame();
  frames(10);
  EXPECT_FALSE(p.machine->activeSelf());
  EXPECT_TRUE(p.zone.group->activeSelf());
}

struct Shelf {
  engine::Object* zoneObject = nullptr;
  ReyonKontrol* zone = nullptr;
  engine::Object* opened = nullptr;
  engine::Object* closed = nullptr;
  engine::Object* closed2 = nullptr;
};

struct ShelfZone : EconomyWorld, ::testing::Test {
  // The name is fixed, so two shelves made in one test share the same price and flags in the
  // store.
  Shelf makeShelf(bool expand, int price) {
    Shelf s;
    s.opened = &world.createObject("Shelf");
    s.closed = &world.createObject("Barrier");
    s.closed2 = &world.createObject("Barrier2");
    s.zoneObject = &world.createObject("BedelCollider");
    s.zoneObject->setPosition(kZoneAt);
    addBox(*s.zoneObject, {4, 1, 4}, true);
    s.zone = &s.zoneObject->addComponent<ReyonKontrol>();
    s.zone->_reyonAdi = "Reyon4";
    s.zone->_expandMi = expand;
    s.zone->_reyonBedelText = world.createObject("ShelfLabel").addComponent<engine::Text>();
    s.zone->_reyonAcilisBedeli = price;
    s.zone->_acilacakObje = *s.opened;
    s.zone->_kapanacakObj = *s.closed;
    s.zone->_kapanacakObj2 = *s.closed2;
    return s;
  }
  std::string label(const Shelf& s) { return s.zone->_reyonBedelText->text(); }
};

// ShelfZone already derives from `::testing::Test`, so only the parameter interface is added;
// `TestWithParam` would bring in a second Test base.
class ShelfZoneCovers : public ShelfZone, public ::testing::WithParamInterface<bool> {};

TEST_P(ShelfZoneCovers, ANewInstallShowsTheShelfClosed) {
  const bool expand = GetParam();
  const Shelf s = makeShelf(expand, 300);
  // Both objects start opposite to what an expanding zone should show, so the test cannot pass
  // merely on their defaults. A zone that does not expand leaves the second cover hidden, as it
  // was set here.
  s.opened->setActive(true);
  s.closed2->setActive(false);
  world.frame(kStep);
  EXPECT_FALSE(s.opened->activeSelf());
  EXPECT_TRUE(s.closed->activeSelf());
  EXPECT_EQ(s.closed2->activeSelf(), expand) << "only an expanding zone shows its second cover";
  EXPECT_EQ(store().getInt("ReyonAcildiReyon4"), 0);
}

INSTANTIATE_TEST_SUITE_P(Expand, ShelfZoneCovers, ::testing::Bool());

TEST_F(ShelfZone, FirstStartWritesThePriceOnce) {
  Shelf s = makeShelf(false, 300);
  world.frame(kStep);
  EXPECT_EQ(store().getInt("ReyonIlkiReyon4"), 1);
  EXPECT_EQ(store().getInt("Reyon4"), 300);
  EXPECT_EQ(label(s), "$300");

  // The second zone starts on the same keys while the first still exists. It finds the flag set,
  // so it takes 120 from the store and ignores its own 300.
  store().setInt("Reyon4", 120);
  Shelf again = makeShelf(false, 300);
  world.frame(kStep);
  EXPECT_EQ(store().getInt("Reyon4"), 120);
  EXPECT_EQ(label(again), "$120");
}

TEST_F(ShelfZone, AnOpenedShelfIsOpenFromTheStart) {
  store().setInt("ReyonAcildiReyon4", 1);
  store().setInt("ReyonIlkiReyon4", 1);
  const Shelf s = makeShelf(true, 300);
  world.frame(kStep);
  EXPECT_TRUE(s.opened->activeSelf());
  EXPECT_FALSE(s.closed->activeSelf());
  EXPECT_FALSE(s.closed2->activeSelf());
}

TEST_F(ShelfZone, OpensBeforeTheFirstTapWhenItsLabelReadsZero) {
  // The flag without a price makes the label read "$0" on the first tick. No tap is made, and the
  // shelf still opens and stores its flag.
  store().setInt("ReyonIlkiReyon4", 1);
  const Shelf s = makeShelf(false, 300);
  world.frame(kStep);
  EXPECT_FALSE(game.isContinue);
  EXPECT_EQ(label(s), "$0");
  EXPECT_TRUE(s.opened->activeSelf());
  EXPECT_FALSE(s.closed->activeSelf());
  EXPECT_TRUE(s.closed2->activeSelf()) << "not an expanding zone";
  EXPECT_EQ(store().getInt("ReyonAcildiReyon4"), 1);
}

TEST_F(ShelfZone, ThePlayerPaysItOpen) {
  const Shelf s = makeShelf(true, 20);
  setMoney(100);
  startGame();
  moveTo(kZoneAt);
  // Two seconds are 100 frames, far more than the two tokens of 10 that a price of 20 needs. The
  // balance must stop at 100 - 20 = 80 even though the player stays on the zone.
  run(2.0f);
  EXPECT_EQ(money(), 80);
  EXPECT_EQ(label(s), "$0");
  EXPECT_TRUE(s.opened->activeSelf());
  EXPECT_FALSE(s.closed->activeSelf());
  EXPECT_FALSE(s.closed2->activeSelf());
  EXPECT_EQ(store().getInt("ReyonAcildiReyon4"), 1);
  // The token template bears the same tag, so a count of 0 also relies on templates being left out
  // of the search.
  EXPECT_EQ(flyingTokens(), 0);
}

}  // namespace
}  // namespace game::economy_test
