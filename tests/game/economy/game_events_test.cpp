// The money events as the components post them: a bundle the player takes, a generic zone and
// a shelf zone bought. Each is heard once, at the moment the game does it, with what a listener
// needs (worth, price, name, place); nothing a save restored is heard.

#include <gtest/gtest.h>

#include "engine/ui/text.h"
#include "game/economy/ReyonKontrol.h"
#include "tests/game/core/event_log.h"
#include "tests/game/economy/economy_fixture.h"

namespace game::economy_test {
namespace {

using events_test::EventLog;

const engine::Vec3 kZoneAt{10, 0, 0};
const engine::Vec3 kPileAt{-6, 0.5f, 4};

struct MoneyEvents : EconomyWorld, ::testing::Test {
  // The start button's own event is not money.
  EventLog log{world, {GameEventKind::GameStarted}};

  ReyonKontrol& makeShelfZone(int price) {
    engine::Object& zoneObject = world.createObject("BedelCollider");
    zoneObject.setPosition(kZoneAt);
    auto& zone = zoneObject.addComponent<ReyonKontrol>();
    zone._reyonAdi = "Reyon4";
    zone._reyonBedelText = world.createObject("ShelfLabel").addComponent<engine::Text>();
    zone._reyonAcilisBedeli = price;
    zone._acilacakObje = world.createObject("Shelf");
    return zone;
  }
};

TEST_F(MoneyEvents, ABundleTakenIsHeardWithItsWorthWhereItLay) {
  moneyGrubuKontrolu& pile = makePile(2, 2, kPileAt);
  startGame();
  engine::Object& bundle = *pile.object().child(1);
  moveTo(bundle.position() - engine::Vec3(0, 0.5f, 0));
  world.frame(kStep);
  moveTo({-20, 0, 30});
  frames(60);
  const auto heard = log.of(GameEventKind::BundleCollected);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].event.value, kBundleValue);
  EXPECT_EQ(heard[0].event.object, &bundle);
  EXPECT_EQ(heard[0].event.position, bundle.position());
  EXPECT_DOUBLE_EQ(heard[0].event.time, 2 * kStep) << "the frame of the touch, not a second later";
  EXPECT_EQ(log.all().size(), 1u);
}

TEST_F(MoneyEvents, AGenericZoneBoughtIsHeardOnceWithTheGroupsNameAndTheZonesPrice) {
  store().setInt("PressPriceilkSefer", 1);  // paid off in an earlier run, not yet bought
  const Purchase p = makePurchase("PressBought", "PressPrice", 50, kZoneAt);
  world.frame(kStep);
  frames(10);
  EXPECT_TRUE(log.all().empty()) << "bought only once the game runs";
  ui.TapToStartButtonClick();
  frames(10);
  const auto heard = log.of(GameEventKind::ZoneBought);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].event.zone, ZoneKind::Generic);
  EXPECT_EQ(heard[0].name, "Machine");
  EXPECT_EQ(heard[0].event.value, 50);
  EXPECT_EQ(heard[0].event.object, p.zone.cube);
  EXPECT_EQ(heard[0].event.position, kZoneAt);
}

TEST_F(MoneyEvents, AShelfIsHeardBoughtOnTheFirstTickAtZeroOnlyAndNotWhenTheSaveHadItOpen) {
  store().setInt(keys::shelfPriceInitialised("Reyon4"), 1);  // its price paid off: "$0"
  ReyonKontrol& zone = makeShelfZone(300);
  frames(20);
  const auto heard = log.of(GameEventKind::ZoneBought);
  ASSERT_EQ(heard.size(), 1u) << "the label stays at \"$0\"; the shelf is bought once";
  EXPECT_EQ(heard[0].event.zone, ZoneKind::Shelf);
  EXPECT_EQ(heard[0].name, "Reyon4");
  EXPECT_EQ(heard[0].event.value, 300);
  EXPECT_EQ(heard[0].event.object, &zone.object());

  EconomyWorld again;
  again.store().setInt(keys::shelfPriceInitialised("Reyon4"), 1);
  again.store().setInt(keys::shelfOpened("Reyon4"), 1);
  EventLog restored(again.world);
  auto& reopened = again.world.createObject("BedelCollider").addComponent<ReyonKontrol>();
  reopened._reyonAdi = "Reyon4";
  reopened._reyonBedelText = again.world.createObject("ShelfLabel").addComponent<engine::Text>();
  again.frames(20);
  EXPECT_TRUE(restored.all().empty()) << "a shelf opened in an earlier run is not bought again";
}

}  // namespace
}  // namespace game::economy_test
