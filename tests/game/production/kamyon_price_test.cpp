/*
 * Tests how a truck zone's price is set up, paid down by tokens, refused and put back at quit.
 * Each test changes fields or stored values first, then runs a frame so the zone takes them up,
 * and only afterwards throws tokens or calls the zone. Results are read from the world's store,
 * which holds both price and money, and from the price label. The last fixture replaces
 * hand-thrown tokens with a real PlayerController, so that payer and zone settle at quit together.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/world.h"
#include "game/core/JoystickController.h"
#include "game/economy/PlayerController.h"
#include "kamyon_fixture.h"

namespace game::kamyon_test {
namespace {

struct TruckPrice : ::testing::Test {
  engine::World world;
  // Built from `world`, and `zone` from it in turn, so the declaration order must stay.
  TruckScene scene{world};
  KamyonTetikleme& zone = scene.zone;
};

TEST_F(TruckPrice, FirstRunStoresTheScenePriceAndShowsIt) {
  scene.frames(1);
  // The keys are spelled out here, so a change to the saved names fails this test; the others
  // build them through `keys` and would follow it.
  EXPECT_EQ(scene.store().getInt("KamyonKareAlanTextDegeri2ilkSefer"), 1);
  EXPECT_EQ(scene.store().getInt("KamyonKareAlanTextDegeri2"), 100);
  EXPECT_EQ(scene.priceLabel.text(), "$100");
  EXPECT_EQ(scene.buyLabel.text(), "BUY") << "the buy label keeps the scene's text";
  EXPECT_TRUE(zone._paraAktar);
  EXPECT_FALSE(zone._gitti);
}

TEST_F(TruckPrice, ASavedPriceWinsOverTheScenePrice) {
  scene.store().setInt(keys::truckPriceInitialised(2), 1);
  scene.store().setInt(keys::truckPrice(2), 40);
  zone._bedelTextDegeri = 300;
  scene.frames(1);
  EXPECT_EQ(scene.storedPrice(), 40);
  EXPECT_EQ(scene.priceLabel.text(), "$40");
}

TEST_F(TruckPrice, AnAcceptedTokenTakesTenOffAndIsDestroyed) {
  scene.frames(1);
  const engine::Ref<engine::Object> token = scene.throwToken();
  // The jump lasts 0.2 s, so 0.3 s leaves time for the landing to be handled.
  scene.run(0.3f);
  EXPECT_EQ(scene.storedPrice(), 90);
  EXPECT_EQ(scene.priceLabel.text(), "$90");
  EXPECT_FALSE(token);
}

// The zone refuses a token outright; it stays where it landed for the thrower to settle.
struct RefusedToken {
  // Becomes part of the gtest name, so it must be unique and use only letters, digits and
  // underscores.
  const char* name;
  int kamyonNo;
  int occupiedPoints;
  int storedPrice;
};

std::string caseName(const ::testing::TestParamInfo<RefusedToken>& c) { return c.param.name; }

class TruckRefusesTokens : public TruckPrice, public ::testing::WithParamInterface<RefusedToken> {};

TEST_P(TruckRefusesTokens, NeitherCountedNorDestroyed) {
  const RefusedToken c = GetParam();
  zone._kamyonNo = c.kamyonNo;
  // Without this flag the first frame would store the scene's price over the case's.
  scene.store().setInt(keys::truckPriceInitialised(c.kamyonNo), 1);
  scene.store().setInt(keys::truckPrice(c.kamyonNo), c.storedPrice);
  scene.occupy(c.occupiedPoints);
  scene.frames(1);
  const std::string shown = scene.priceLabel.text();
  const engine::Ref<engine::Object> token = scene.throwToken();
  scene.run(0.3f);
  EXPECT_EQ(scene.storedPrice(), c.storedPrice);
  EXPECT_EQ(scene.priceLabel.text(), shown);
  ASSERT_TRUE(token);
  // Standing at the zone's centre proves the jump finished, so the token was refused and not
  // merely late.
  EXPECT_EQ(token->position(), kZoneAt);
}

// Each case has a single reason to refuse: truck number 1, all 48 points taken, or a price of 0.
INSTANTIATE_TEST_SUITE_P(Cases, TruckRefusesTokens,
                         ::testing::Values(RefusedToken{"FreeTruck", 1, 0, 100},
                                           RefusedToken{"FullArea", 2, 48, 100},
                                           RefusedToken{"NothingLeftToPay", 2, 0, 0}),
                         caseName);

TEST_F(TruckPrice, BedelOdeUlenNeverStoresLessThanZero) {
  scene.frames(1);
  scene.store().setInt(keys::truckPrice(2), 10);
  // Called directly because a zone with nothing left to pay refuses tokens. The price goes from 10
  // to 0, and the second call must not make it -10.
  zone.BedelOdeUlen();
  EXPECT_EQ(scene.priceLabel.text(), "$0");
  zone.BedelOdeUlen();
  EXPECT_EQ(scene.storedPrice(), 0);
  EXPECT_EQ(scene.priceLabel.text(), "$0");
}

TEST_F(TruckPrice, QuitMidPaymentRestoresTheFullPriceAndGivesThePaidPartBack) {
  scene.store().setInt(keys::kMoney, 500);
  scene.frames(1);
  scene.throwToken();
  scene.throwToken();
  scene.run(0.3f);
  ASSERT_EQ(scene.storedPrice(), 80);
  world.quit();
  EXPECT_EQ(scene.storedPrice(), 100);
  // Two tokens paid 100 - 80 = 20, and hand-thrown tokens never charged the balance, so 500
  // becomes 520.
  EXPECT_EQ(scene.money(), 520);

  engine::World nextRun(engine::WorldConfig{.store = &scene.store()});
  TruckScene again(nextRun);
  again.frames(1);
  EXPECT_EQ(again.priceLabel.text(), "$100");
}

TEST_F(TruckPrice, QuitDuringATripGivesNothingBack) {
  zone._bedelTextDegeri = 20;
  scene.store().setInt(keys::kMoney, 500);
  scene.frames(1);
  scene.throwToken();
  scene.throwToken();
  // Two tokens cover the price of 20; runUntil gives -1 if the truck has not left within 30
  // frames.
  ASSERT_GT(scene.runUntil([&] { return zone._gitti; }, 30), 0);
  world.quit();
  EXPECT_EQ(scene.storedPrice(), 20);
  EXPECT_EQ(scene.money(), 500) << "the trip was bought";
}

TEST_F(TruckPrice, TheFreeTruckGivesNothingBackAtQuit) {
  zone._kamyonNo = 1;
  zone._bedelTextDegeri = 30;
  scene.store().setInt(keys::truckPriceInitialised(1), 1);
  scene.store().setInt(keys::truckPrice(1), 0);
  scene.frames(1);
  world.quit();
  // The price returns from 0 to 30, but that difference was never paid, so no money follows.
  EXPECT_EQ(scene.storedPrice(), 30);
  EXPECT_EQ(scene.money(), 0);
}

// The whole exchange: the player throws real tokens, some land, some still fly at quit.
struct PayingPlayer : TruckPrice {
  // addController() uses both objects, so they must be declared before `controller`.
  engine::Object& tokenTemplate = makeTokenTemplate();
  engine::Object& spawn = makeSpawn();
  PlayerController& controller = addController();

  engine::Object& makeTokenTemplate() {
    engine::Object& t = world.createObject("Token");
    t.setTag("BedelOdemeMoney");
    addBox(t, {0.2f, 0.2f, 0.2f}, false);
    world.markTemplate(t);
    return t;
  }
  engine::Object& makeSpawn() {
    // Above the zone's volume, so a token enters it only as its jump comes down.
    engine::Object& s = world.createObject("TokenSpawn", &scene.player);
    s.setLocalPosition({0, 4, 0});
    return s;
  }
  PlayerController& addController() {
    scene.player.addComponent<JoystickController>();
    auto& c = scene.player.addComponent<PlayerController>();
    c._bedelOdemePara = tokenTemplate;
    c._moneySpawnPoint = spawn;
    return c;
  }
};

TEST_F(PayingPlayer, QuitMidPaymentLeavesTheBalanceAsBefore) {
  // 60 is less than the price of 100, so the payment cannot finish and send the truck off.
  scene.store().setInt(keys::kMoney, 60);
  scene.frames(1);
  scene.stepIn();
  scene.run(1.5f);
  const int landed = 100 - scene.storedPrice();
  ASSERT_GT(landed, 0);
  ASSERT_GT(controller.tokensInFlight(), 0u) << "some tokens are still flying";
  // Tokens in flight have already left the balance. With 20 landed and 10 flying it would be 30,
  // and quitting must return both parts to reach 60.
  ASSERT_LT(scene.money(), 60 - landed);
  world.quit();
  EXPECT_EQ(scene.money(), 60);
  EXPECT_EQ(scene.storedPrice(), 100);
}

}  // namespace
}  // namespace game::kamyon_test
