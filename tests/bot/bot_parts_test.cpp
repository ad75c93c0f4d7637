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
#include "game/core/GameController.h"
#include "game/core/JoystickController.h"
#include "game/core/keys.h"
#include "game/economy/BedelOdendiScripti.h"
#include "game/economy/moneyGrubuKontrolu.h"
#include "tests/game/shop/shop_fixture.h"

namespace {

using engine::Vec2;
using engine::Vec3;

float horizontal(const Vec3& a, const Vec3& b) { return glm::length(Vec2(a.x - b.x, a.z - b.z)); }

// The stats read "Money" and the bought flags after every frame through the places the store
// keeps them in; on a fresh save none of those keys exists when the stats are made.
TEST(RunStatsTest, KeysWrittenOnlyAfterTheStatsWereMadeAreSeen) {
  engine::World world;
  engine::Object& group = world.createObject("Hat2");
  group.addComponent<game::BedelOdendiScripti>()._makinePlayerPrefAdi = "Hat2Makine";
  app::RunStats stats(world);
  engine::Store& store = world.store();
  stats.observe();

  store.setInt("Unrelated", 1);
  world.frame(0.02f);
  stats.observe();
  EXPECT_TRUE(stats.bought().empty());

  store.setInt(game::keys::bought("Hat2Makine"), 1);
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

// A desk may show a bundle again in the very frame the player took it: it was still taken.
TEST(RunStatsTest, EveryHiddenBundleIsEarnedEvenOneShownAgainInTheSameFrame) {
  engine::World world;
  engine::Object& desk = world.createObject("Desk");
  desk.addComponent<game::moneyGrubuKontrolu>();
  std::vector<engine::Object*> bundles;
  for (int i = 0; i < 3; ++i) {
    engine::Object& bundle = world.createObject("Bundle" + std::to_string(i));
    bundle.setTag("money");
    bundle.setParent(&desk, false);
    bundles.push_back(&bundle);
  }
  bundles[2]->setActive(false);
  app::RunStats stats(world);
  world.frame(0.02f);
  stats.observe();
  EXPECT_EQ(stats.earned(), 0) << "hidden before the stats were made";

  bundles[0]->setActive(false);
  bundles[0]->setActive(true);
  bundles[1]->setActive(false);
  world.frame(0.02f);
  stats.observe();
  EXPECT_EQ(stats.earned(), 20);

  bundles[1]->setActive(true);
  bundles[2]->setActive(true);
  world.frame(0.02f);
  stats.observe();
  EXPECT_EQ(stats.earned(), 20) << "showing one earns nothing";
  bundles[2]->setActive(false);
  bundles[2]->setActive(true);
  bundles[2]->setActive(false);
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
    game::GameController::instance->isContinue = true;
  }

  // Steers toward `target` for up to `seconds`; true once the mover lets the stick go with
  // the character standing at the target.
  bool walk(const Vec3& target, float seconds) {
    for (float t = 0.0f; t < seconds; t += kDt) {
      const Vec3 position = player->position();
      mover.setTarget(position, target);
      const Vec2 d = mover.steer(position, kDt);
      if (d == Vec2(0.0f)) return horizontal(position, target) < 0.2f;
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
  EXPECT_LT(horizontal(player->position(), Vec3(10, 0, 10)), 6.5f);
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
