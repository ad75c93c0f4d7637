// The autoplay bot's legs (BotMover) and the run's statistics (RunStats), on small worlds
// built in code.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/bot/bot_mover.h"
#include "app/bot/bot_view.h"
#include "app/bot/run_stats.h"
#include "engine/core/world.h"
#include "engine/physics/body.h"
#include "engine/physics/volume.h"
#include "engine/ui/floating_joystick.h"
#include "engine/ui/text.h"
#include "game/core/GameController.h"
#include "game/core/JoystickController.h"
#include "game/core/keys.h"
#include "game/economy/BedelOdendiScripti.h"
#include "game/economy/PlayerController.h"
#include "game/economy/moneyGrubuKontrolu.h"
#include "tests/game/shop/shop_fixture.h"

namespace {

using engine::Vec2;
using engine::Vec3;

// The stats hear a purchase made after they were made, once, and read "Money" after every
// frame through the place the store keeps it in, however the store grows.
TEST(RunStatsTest, APurchaseAfterTheStatsWereMadeIsHeardOnceAndMoneyIsReadAsTheStoreGrows) {
  engine::World world;
  world.createObject("Game").addComponent<game::GameController>();
  engine::Object& group = world.createObject("Hat2");
  group.addComponent<game::BedelOdendiScripti>()._makinePlayerPrefAdi = "Hat2Makine";
  world.createObject("Makine", &group);
  engine::Object& zones = world.createObject("Zone", &group);
  engine::Object& canvas = world.createObject("BedelCanvas", &zones);
  auto& label = world.createObject("Price", &canvas).addComponent<engine::Text>();
  label.setText("$20");
  app::RunStats stats(world);
  engine::Store& store = world.store();
  world.frame(0.02f);
  stats.observe();
  game::GameController::instance(world)->isContinue = true;

  store.setInt("Unrelated", 1);
  world.frame(0.02f);
  stats.observe();
  EXPECT_TRUE(stats.bought().empty());

  label.setText("$0");
  store.setInt(game::keys::kMoney, 30);
  world.frame(0.02f);
  stats.observe();
  ASSERT_EQ(stats.bought().size(), 1u);
  EXPECT_EQ(stats.bought()[0].name, "Hat2");
  EXPECT_EQ(stats.bought()[0].zone, "generic");
  EXPECT_TRUE(stats.moneyAlwaysInTens());

  for (int i = 0; i < 2000; ++i) store.setInt("Filler" + std::to_string(i), i);
  store.setInt(game::keys::kMoney, -15);
  world.frame(0.02f);
  stats.observe();
  EXPECT_EQ(stats.lowestMoney(), -15) << "the kept place follows the value as the store grows";
  EXPECT_FALSE(stats.moneyAlwaysInTens());
  EXPECT_EQ(stats.bought().size(), 1u) << "a purchase is counted once";
}

// The stats look at the shelves only when the tree has changed since they last did: a shoe
// that leaves its shelf after long quiet stretches must still bring its customer's sale in.
TEST(RunStatsTest, ASaleIsCountedHoweverLongTheShelvesStayUntouchedAroundIt) {
  game::shop_test::ShopWorld shop;
  shop.startGame();
  app::RunStats stats(shop.world);
  const auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) {
      shop.world.frame(game::shop_test::kStep);
      stats.observe();
    }
  };
  const auto enter = [&](game::ClientHareket& c, const engine::Object& target) {
    c.object().setPosition(target.position());
    frames(2);
  };
  frames(1);
  shop.putShoe(0);
  shop.spawner->_timer = shop.spawner->_spawnHizi + 1.0f;
  frames(2);
  ASSERT_EQ(shop.customers().size(), 1u);
  game::ClientHareket& customer = *shop.customers().front();
  frames(50);
  enter(customer, *shop.shelfArea);
  ASSERT_TRUE(customer.holdsDesk()) << "the shoe has left the shelf for the customer's hands";
  frames(50);
  enter(customer, *shop.queue);
  enter(customer, *shop.desks[static_cast<std::size_t>(customer._kasaNumber)].point);
  ASSERT_TRUE(customer.hasPaid());
  frames(5);
  EXPECT_EQ(stats.shoesSold(), 1);
}

// Every bundle the player takes is earned, one the desk shows again in the very frame it was
// taken too; a bundle shown earns nothing.
TEST(RunStatsTest, EveryTakenBundleIsEarnedEvenOneShownAgainInTheSameFrame) {
  engine::World world;
  engine::Object& desk = world.createObject("Desk");
  auto& pile = desk.addComponent<game::moneyGrubuKontrolu>();
  std::vector<engine::Object*> bundles;
  for (int i = 0; i < 3; ++i) {
    engine::Object& bundle = world.createObject("Bundle" + std::to_string(i));
    bundle.setTag("money");
    bundle.setParent(&desk, false);
    bundles.push_back(&bundle);
  }
  auto& player = world.createObject("Player").addComponent<game::PlayerController>();
  player.onTriggerEnter(*bundles[2]);
  app::RunStats stats(world);
  world.frame(0.02f);
  stats.observe();
  EXPECT_EQ(stats.earned(), 0) << "taken before the stats were made";

  player.onTriggerEnter(*bundles[0]);
  pile.paraEklensinMi = true;  // a sale shows the first hidden bundle again in this frame
  player.onTriggerEnter(*bundles[1]);
  world.frame(0.02f);
  stats.observe();
  ASSERT_TRUE(bundles[0]->activeSelf());
  EXPECT_EQ(stats.earned(), 20);

  for (int shown = 0; shown < 2; ++shown) {
    pile.paraEklensinMi = true;
    world.frame(0.02f);
    stats.observe();
  }
  ASSERT_TRUE(bundles[1]->activeSelf());
  ASSERT_TRUE(bundles[2]->activeSelf());
  EXPECT_EQ(stats.earned(), 20) << "showing one earns nothing";
  player.onTriggerEnter(*bundles[2]);
  bundles[2]->setActive(true);  // shown again at once, and taken again
  player.onTriggerEnter(*bundles[2]);
  world.frame(0.02f);
  stats.observe();
  EXPECT_EQ(stats.earned(), 40);
}

// A floor, a character driven by the joystick as in the game, and walls added per case.
class BotMoverTest : public ::testing::Test {
 protected:
  static constexpr float kDt = 0.02f;

  BotMoverTest() {
    addBox("Floor", Vec3(0, -0.5f, 0), Vec3(40, 1, 40));
    world.createObject("Game").addComponent<game::GameController>();
    auto& stick = world.createObject("Joystick").addComponent<engine::FloatingJoystick>();
    player = &world.createObject("Player");
    player->setTag("Player");
    auto& body = player->addComponent<engine::Body>();
    body.freezeRotationX = body.freezeRotationY = body.freezeRotationZ = true;
    auto& capsule = player->addComponent<engine::Volume>();
    capsule.setShape(engine::Shape::Capsule);
    capsule.setCenter(Vec3(0, 1, 0));
    capsule.setSize(Vec3(0.8f, 2, 0.8f));
    auto& joystick = player->addComponent<game::JoystickController>();
    joystick._speed = 5.0f;
    joystick._floatingJoystick = &stick;
    joystick._rigidbody = &body;
  }

  void addBox(const std::string& name, const Vec3& center, const Vec3& size) {
    engine::Object& box = world.createObject(name);
    box.setStatic(true);
    box.setPosition(center);
    box.addComponent<engine::Volume>().setSize(size);
  }

  // Starts the game with the character at `from`.
  void start(const Vec3& from) {
    player->setPosition(from);
    world.frame(kDt);
    game::GameController::instance(world)->isContinue = true;
  }

  // Steers toward `target` for up to `seconds`; true once the mover lets the stick go with
  // the character standing at the target.
  bool walk(const Vec3& target, float seconds) {
    for (float t = 0.0f; t < seconds; t += kDt) {
      const Vec3 position = player->position();
      mover.setTarget(position, target);
      const Vec2 d = mover.steer(position, kDt);
      if (d == Vec2(0.0f)) return engine::flatDistance(position, target) < 0.2f;
      if (d.x == 0.0f || d.y == 0.0f) alongAnAxis = true;
      world.input().horizontal = d.x;
      world.input().vertical = d.y;
      world.frame(kDt);
    }
    return false;
  }

  engine::World world;
  engine::Object* player = nullptr;
  app::BotMover mover{world};
  bool alongAnAxis = false;
};

TEST_F(BotMoverTest, WalksAroundAWallToItsTargetNeverExactlyAlongAnAxis) {
  addBox("Wall", Vec3(0, 1, 0), Vec3(10, 2, 1));
  start(Vec3(0, 0, -6));
  // Straight north: the way a careless bot would push the stick exactly along z.
  ASSERT_TRUE(walk(Vec3(0, 0, 6), 15.0f)) << player->position().x << ", " << player->position().z;
  EXPECT_FALSE(alongAnAxis);
  EXPECT_EQ(mover.replans(), 0);
  EXPECT_EQ(mover.sidesteps(), 0);
}

TEST_F(BotMoverTest, TargetInsideAClosedPenIsPushedForThenGotLooseFrom) {
  addBox("North", Vec3(10, 1, 13), Vec3(7, 2, 1));
  addBox("South", Vec3(10, 1, 7), Vec3(7, 2, 1));
  addBox("West", Vec3(7, 1, 10), Vec3(1, 2, 7));
  addBox("East", Vec3(13, 1, 10), Vec3(1, 2, 7));
  start(Vec3(-5, 0, 0));
  EXPECT_FALSE(walk(Vec3(10, 0, 10), 12.0f));
  // It reached the pen, found itself stuck against the wall, planned again and stepped aside.
  EXPECT_LT(engine::flatDistance(player->position(), Vec3(10, 0, 10)), 6.5f);
  EXPECT_GE(mover.replans(), 1);
  EXPECT_GE(mover.sidesteps(), 1);
  EXPECT_FALSE(alongAnAxis);
}

TEST_F(BotMoverTest, WithoutATargetTheStickIsLeftAlone) {
  start(Vec3(0.0f));
  EXPECT_EQ(mover.steer(player->position(), kDt), Vec2(0.0f));
  mover.setTarget(player->position(), Vec3(5, 0, 5));
  EXPECT_NE(mover.steer(player->position(), kDt), Vec2(0.0f));
  mover.clear();
  EXPECT_FALSE(mover.hasTarget());
  EXPECT_EQ(mover.steer(player->position(), kDt), Vec2(0.0f));
}

}  // namespace
