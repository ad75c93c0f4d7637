// What the autoplay bot reads off the screen (BotView), on small worlds built in code.

#include "app/bot/bot_view.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/world.h"
#include "engine/physics/volume.h"
#include "engine/ui/text.h"
#include "game/economy/BedelOdemeScrit.h"
#include "game/economy/ReyonKontrol.h"
#include "game/production/KamyonTetikleme.h"

namespace {

using engine::Vec3;

TEST(BotViewTest, ReadsThePriceOnlyFromADollarAndAWholeNumber) {
  const struct {
    const char* label;
    std::optional<int> price;
  } cases[] = {
      {"$0", 0},
      {"$250", 250},
      {"$-10", -10},
      {"...", std::nullopt},
      {"$", std::nullopt},
      {"$12a", std::nullopt},
      {"", std::nullopt},
      {"250", std::nullopt},
      {"$ 5", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(app::priceOnLabel(c.label), c.price) << '"' << c.label << '"';
}

TEST(BotViewTest, FootprintDistanceFollowsTheVolumesTransform) {
  engine::World world;
  engine::Object& zone = world.createObject("Zone");
  zone.setPosition(Vec3(5, 0, 5));
  zone.setEulerAngles(Vec3(0, 90, 0));
  zone.setLocalScale(Vec3(2, 1, 1));
  auto& volume = zone.addComponent<engine::Volume>();
  volume.setTrigger(true);
  volume.setCenter(Vec3(0, 1, 0));
  volume.setSize(Vec3(2, 2, 1));
  // Local x (2 wide, scaled to 4) runs along world z after the turn; local z (1) along x.
  const struct {
    Vec3 point;
    float distance;
  } cases[] = {
      {Vec3(5, 0, 5), -0.5f},     // the centre: half a unit from the near edges along world x
      {Vec3(5, 0, 6.5f), -0.5f},  // along the long side, 0.5 from its end
      {Vec3(5, 0, 8), 1.0f},      // 1 beyond the end of the long side
      {Vec3(6.5f, 0, 5), 1.0f},   // 1 beyond the short side
      {Vec3(8.5f, 0, 11), 5.0f},  // beyond a corner: 3 along x, 4 along z
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(app::BotView::footprintDistance(zone, c.point), c.distance, 1e-4f)
        << c.point.x << ", " << c.point.z;
  }
  // A solid volume is not what the game's zones report with: distance to the origin then.
  volume.setTrigger(false);
  EXPECT_NEAR(app::BotView::footprintDistance(zone, Vec3(8, 0, 9)), 5.0f, 1e-4f);
}

// The view knows a pay zone by its component and reads its price off its label, whatever the
// objects are called; truck 1 is free and no pay zone, and a zone hidden or without a price
// on its label is not on offer.
TEST(BotViewTest, KnowsPayZonesAndTrucksByTheirComponentsWhateverTheirNames) {
  engine::World world;
  const auto zoneWithLabel = [&](const std::string& name, const std::string& label) {
    engine::Object& zone = world.createObject(name);
    zone.addComponent<engine::Volume>().setTrigger(true);
    auto& text = world.createObject(name + " label").addComponent<engine::Text>();
    text.setText(label);
    return std::pair<engine::Object*, engine::Text*>(&zone, &text);
  };
  const auto [machine, machineLabel] = zoneWithLabel("Machine purchase", "$120");
  machine->addComponent<game::BedelOdemeScrit>()._bedelAlaniTexti = machineLabel;
  const auto [shelf, shelfLabel] = zoneWithLabel("Shelf purchase", "$80");
  shelf->addComponent<game::ReyonKontrol>()._reyonBedelText = shelfLabel;
  const auto [trip, tripLabel] = zoneWithLabel("Second truck", "$40");
  auto& secondTruck = trip->addComponent<game::KamyonTetikleme>();
  secondTruck._kamyonNo = 2;
  secondTruck._kareAlanBedel = tripLabel;
  secondTruck._paraAktar = true;
  const auto [freeTrip, freeLabel] = zoneWithLabel("First truck", "$0");
  auto& firstTruck = freeTrip->addComponent<game::KamyonTetikleme>();
  firstTruck._kamyonNo = 1;
  firstTruck._kareAlanBedel = freeLabel;
  firstTruck._gitti = true;
  const auto [away, awayLabel] = zoneWithLabel("Truck on a trip", "...");
  auto& awayTruck = away->addComponent<game::KamyonTetikleme>();
  awayTruck._kamyonNo = 3;
  awayTruck._kareAlanBedel = awayLabel;
  const auto [hidden, hiddenLabel] = zoneWithLabel("Hidden purchase", "$10");
  hidden->addComponent<game::BedelOdemeScrit>()._bedelAlaniTexti = hiddenLabel;
  hidden->setActive(false);

  const app::BotView view(world);
  std::vector<app::PayZoneView> zones;
  view.payZones(zones);
  ASSERT_EQ(zones.size(), 3u);
  EXPECT_EQ(zones[0].zone, machine);
  EXPECT_EQ(zones[0].kind, app::PayZoneKind::Generic);
  EXPECT_EQ(zones[0].price, 120);
  EXPECT_EQ(zones[1].zone, shelf);
  EXPECT_EQ(zones[1].kind, app::PayZoneKind::Shelf);
  EXPECT_EQ(zones[1].price, 80);
  EXPECT_EQ(zones[2].zone, trip);
  EXPECT_EQ(zones[2].kind, app::PayZoneKind::Truck);
  EXPECT_EQ(zones[2].price, 40);

  std::vector<app::TruckView> trucks;
  view.trucks(trucks);
  ASSERT_EQ(trucks.size(), 3u);
  EXPECT_EQ(trucks[0].zone, trip);
  EXPECT_TRUE(trucks[0].shown && trucks[0].takesTokens && !trucks[0].away);
  EXPECT_EQ(trucks[1].number, 1);
  EXPECT_TRUE(trucks[1].away);
  EXPECT_EQ(trucks[2].number, 3);
  EXPECT_FALSE(app::BotView::truck(*machine).has_value());
}

}  // namespace
