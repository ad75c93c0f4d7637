// Hours of autoplay on the factory level (label "soak": `make soak` runs it under the
// sanitizers). Every game second the world must still make sense: money in tens and never
// negative, no price below zero, bags filled from the bottom without gaps, finite positions,
// a bounded number of objects, tweens and sequences no more than there are objects; at the
// end, destroying everything leaves no tween or sequence running.
//
// SF_SOAK_SECONDS (default eight game hours) and SF_SOAK_FRAME_DT (default 0.02 s) scale it.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "app/bot/autoplay.h"
#include "app/session.h"
#include "engine/sequence.h"
#include "engine/tween.h"
#include "game/carry/ObjeToplamaPlayer.h"
#include "game/carry/WorkerEsyaToplama.h"
#include "game/core/keys.h"
#include "game/economy/BedelOdemeScrit.h"
#include "game/economy/ReyonKontrol.h"
#include "game/production/KamyonTetikleme.h"

namespace {

double fromEnv(const char* name, double fallback) {
  const char* text = std::getenv(name);
  return text != nullptr && *text != '\0' ? std::atof(text) : fallback;
}

// Every key that holds a price, found from the pay zones, shelf zones and trucks.
std::vector<std::string> priceKeys(const engine::World& world) {
  std::vector<std::string> keys;
  world.forEachObject([&keys](engine::Object& o) {
    if (const auto* zone = o.getComponent<game::BedelOdemeScrit>()) {
      keys.push_back(game::keys::zonePrice(zone->_bedelTextiPlayerPrefAdi));
      keys.push_back(game::keys::zoneFullPrice(zone->_bedelTextiPlayerPrefAdi));
    }
    if (const auto* shelf = o.getComponent<game::ReyonKontrol>())
      keys.push_back(game::keys::shelfPrice(shelf->_reyonAdi));
    if (const auto* truck = o.getComponent<game::KamyonTetikleme>())
      keys.push_back(game::keys::truckPrice(truck->_kamyonNo));
  });
  return keys;
}

// The first occupied slot above an empty one, or -1 when the bag is filled from slot 0 up;
// `occupied` counts the filled slots.
int gapIn(const std::vector<engine::Ref<engine::Object>>& slots, std::size_t& occupied) {
  occupied = 0;
  bool emptySeen = false;
  for (std::size_t i = 0; i < slots.size(); ++i) {
    const engine::Object* slot = slots[i].get();
    const bool filled = slot != nullptr && slot->childCount() > 0;
    if (filled && emptySeen) return static_cast<int>(i);
    if (filled) ++occupied;
    if (!filled) emptySeen = true;
  }
  return -1;
}

bool finite(const engine::Vec3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

TEST(Soak, EightGameHoursOfAutoplayKeepTheWorldSound) {
  const double seconds = fromEnv("SF_SOAK_SECONDS", 8 * 3600);
  const auto frameDt = static_cast<float>(fromEnv("SF_SOAK_FRAME_DT", 0.02));
  app::Options options;
  options.headless = true;
  options.autoplay = true;
  options.frameDt = frameDt;
  options.scene = SF_SOURCE_DIR "/scenes/factory.json";
  options.seed = 11;
  options.fresh = true;  // in memory: nothing read or saved
  app::Session session(options);
  engine::World& world = session.world();
  app::Autoplay bot(world);

  const std::vector<std::string> prices = priceKeys(world);
  ASSERT_FALSE(prices.empty());
  const std::size_t objectCap = 2 * world.objectCount() + 1000;
  std::size_t mostObjects = 0;
  std::size_t mostCarried = 0;  // shows the bag check saw full bags
  long lastChecked = -1;
  int failures = 0;
  const auto wallStart = std::chrono::steady_clock::now();
  while (world.time() + frameDt * 0.5 < seconds) {
    bot.update();
    world.frame(frameDt);
    const auto second = static_cast<long>(std::floor(world.time()));
    if (second == lastChecked) continue;
    lastChecked = second;
    const int before = failures;
    const auto fail = [&](const std::string& what) {
      ADD_FAILURE() << "at game second " << second << ": " << what;
      ++failures;
    };

    const int money = world.store().getInt(game::keys::kMoney);
    if (money < 0 || money % 10 != 0) fail("Money is " + std::to_string(money));
    for (const std::string& key : prices) {
      if (world.store().getInt(key) < 0)
        fail(key + " is " + std::to_string(world.store().getInt(key)));
    }
    world.forEachObject([&](engine::Object& o) {
      if (!finite(o.position())) fail(o.name() + " is at a position that is not finite");
      const auto checkBag = [&](const std::vector<engine::Ref<engine::Object>>& slots) {
        std::size_t occupied = 0;
        if (const int gap = gapIn(slots, occupied); gap >= 0) {
          fail(o.name() + ": bag slot " + std::to_string(gap) + " is filled above an empty one");
        }
        mostCarried = std::max(mostCarried, occupied);
      };
      if (const auto* bag = o.getComponent<game::ObjeToplamaPlayer>())
        checkBag(bag->_playerStackAlanlari);
      if (const auto* bag = o.getComponent<game::WorkerEsyaToplama>())
        checkBag(bag->_clientStackAlanlari);
    });
    const std::size_t objects = world.objectCount();
    mostObjects = std::max(mostObjects, objects);
    if (objects > objectCap)
      fail(std::to_string(objects) + " objects, more than " + std::to_string(objectCap));
    if (world.tweens().running() > objects)
      fail(std::to_string(world.tweens().running()) + " tweens running");
    if (world.sequences().running() > objects)
      fail(std::to_string(world.sequences().running()) + " sequences running");
    if (failures != before) break;
  }
  EXPECT_EQ(failures, 0);
  EXPECT_GT(mostCarried, 0u);
  const double wallSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  std::cout << "[          ] " << world.time() << " game seconds in " << wallSeconds
            << " s, at most " << mostObjects << " objects, at most " << mostCarried
            << " items in a bag, Money " << world.store().getInt(game::keys::kMoney) << "\n";

  // Whatever was moving or waiting ends with its object.
  const std::vector<engine::Object*> roots = world.roots();
  for (engine::Object* root : roots) world.destroy(*root);
  world.frame(frameDt);
  EXPECT_EQ(world.tweens().running(), 0u);
  EXPECT_EQ(world.sequences().running(), 0u);
}

}  // namespace
