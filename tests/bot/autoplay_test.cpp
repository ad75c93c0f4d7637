// The autoplay bot playing whole scenes headless, as `shoefactory --headless --autoplay`
// does: a fixed frame time of 0.02 s, a fixed seed, an in-memory save unless a test gives one.

#include "app/bot/autoplay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iostream>
#include <set>
#include <string>

#include "app/bot/run_stats.h"
#include "app/bot/summary.h"
#include "app/session.h"
#include "game/core/keys.h"

namespace {

constexpr float kFrameDt = 0.02f;
const std::string kSmallFactory = SF_SOURCE_DIR "/tests/bot/autoplay_small_factory.json";
const std::string kFactoryLevel = SF_SOURCE_DIR "/scenes/factory.json";

app::Options optionsFor(const std::string& scene, std::uint64_t seed, const std::string& save) {
  app::Options options;
  options.headless = true;
  options.autoplay = true;
  options.frameDt = kFrameDt;
  options.scene = scene;
  options.seed = seed;
  options.save = save;
  // Without a save file: a fresh in-memory store and no log file.
  options.fresh = save.empty();
  return options;
}

// One headless run with the bot, its stats and a check of "Money" once every game second.
// Only one may exist at a time: the game's singletons register with the first world made.
struct BotRun {
  BotRun(const std::string& scene, std::uint64_t seed, const std::string& save = {})
      : session(optionsFor(scene, seed, save)), stats(session.world()), bot(session.world()) {}

  engine::World& world() { return session.world(); }

  // Plays until `seconds` of game time have passed.
  void play(double seconds) {
    engine::World& w = world();
    while (w.time() + kFrameDt * 0.5 < seconds) {
      bot.update();
      w.frame(kFrameDt);
      stats.observe();
      const auto second = static_cast<long>(std::floor(w.time()));
      if (second == lastChecked) continue;
      lastChecked = second;
      const int money = w.store().getInt(game::keys::kMoney);
      if (money < 0 || money % 10 != 0) badMoney.push_back({second, money});
    }
  }

  nlohmann::json summary() { return app::makeSummary(world(), stats, 0.0, bot.counters()); }

  app::Session session;
  app::RunStats stats;
  app::Autoplay bot;
  long lastChecked = -1;
  std::vector<std::pair<long, int>> badMoney;
};

std::set<std::string> boughtNames(const nlohmann::json& summary) {
  std::set<std::string> names;
  for (const auto& p : summary["bought"]) names.insert(p["name"].get<std::string>());
  return names;
}

TEST(AutoplaySmallFactoryTest, TenMinutesBuyEverythingAndKeepTheShopSelling) {
  BotRun run(kSmallFactory, 7);
  run.play(600.0);
  const nlohmann::json s = run.summary();
  SCOPED_TRACE(s.dump());
  EXPECT_TRUE(run.badMoney.empty()) << "first bad reading at second " << run.badMoney.front().first;
  EXPECT_EQ(boughtNames(s),
            (std::set<std::string>{"Shelf2Buy", "Shelf3Price", "BenchBuy", "LampBuy"}));
  // Prices rise along the list; the bot buys the cheapest it can afford first.
  double last = 0.0;
  for (const char* name : {"Shelf2Buy", "Shelf3Price", "BenchBuy", "LampBuy"}) {
    for (const auto& p : s["bought"]) {
      if (p["name"] != name) continue;
      EXPECT_GT(p["second"].get<double>(), last) << name;
      last = p["second"].get<double>();
    }
  }
  EXPECT_GE(s["shoes_sold"].get<int>(), 30);
  EXPECT_LE(s["customers_served"].get<int>(), s["shoes_sold"].get<int>());
  EXPECT_GE(s["customers_served"].get<int>(), s["shoes_sold"].get<int>() - 3);
  // Every shoe sold was shelved, every shelved shoe made from a processed hide, and so on.
  const nlohmann::json& d = s["delivered"];
  EXPECT_GE(d["9"].get<int>(), s["shoes_sold"].get<int>());
  EXPECT_GE(d["2"].get<int>(), d["9"].get<int>());
  EXPECT_GE(d["1"].get<int>(), d["2"].get<int>());
  // What was earned is in the balance or went into the four zones.
  EXPECT_EQ(s["earned"].get<int>(), s["money"].get<int>() + 30 + 50 + 80 + 120);
  for (const char* key : {"HediyeParaVerildi", "HamDeriIsleme", "AyakkabiUretimi", "reyonaTasi"}) {
    EXPECT_EQ(s["tutorial"][key], 1) << key;
  }
  EXPECT_EQ(s["bot"]["taps"], 1);
}

TEST(AutoplaySmallFactoryTest, SameSeedSameSceneSameRun) {
  // One world at a time: the game's singletons belong to the first world made.
  const auto play = [] {
    BotRun run(kSmallFactory, 11);
    run.play(120.0);
    return run.summary();
  };
  const nlohmann::json a = play();
  const nlohmann::json b = play();
  EXPECT_GT(a["delivered"].size(), 0u);
  EXPECT_EQ(a.dump(), b.dump());
}

TEST(AutoplaySmallFactoryTest, SummaryCarriesTheRunsCounters) {
  BotRun run(kSmallFactory, 3);
  run.play(150.0);
  const nlohmann::json s = app::makeSummary(run.world(), run.stats, 1.25, run.bot.counters());
  SCOPED_TRACE(s.dump());
  EXPECT_NEAR(s["game_seconds"].get<double>(), 150.0, 0.01);
  EXPECT_EQ(s["wall_seconds"], 1.25);
  EXPECT_EQ(s["frames"], 7500);
  EXPECT_EQ(s["money"], run.world().store().getInt(game::keys::kMoney));
  for (const char* key : {"earned", "shoes_sold", "customers_served"}) {
    ASSERT_TRUE(s[key].is_number_integer()) << key;
    EXPECT_GT(s[key].get<int>(), 0) << key;
  }
  ASSERT_TRUE(s["delivered"].is_object());
  for (const auto& [kind, count] : s["delivered"].items()) {
    const int k = std::stoi(kind);
    EXPECT_TRUE(k >= 1 && k <= 14) << kind;
    EXPECT_GT(count.get<int>(), 0) << kind;
  }
  ASSERT_TRUE(s["bought"].is_array());
  ASSERT_FALSE(s["bought"].empty());
  for (const auto& p : s["bought"]) {
    EXPECT_TRUE(p["name"].is_string());
    EXPECT_TRUE(p["zone"] == "generic" || p["zone"] == "shelf" || p["zone"] == "truck") << p;
    EXPECT_GT(p["second"].get<double>(), 0.0);
    EXPECT_LE(p["second"].get<double>(), 150.0);
  }
  EXPECT_EQ(s["tutorial"].size(), 4u);
  ASSERT_TRUE(s["bot"].is_object());
  EXPECT_GT(s["bot"]["goals"]["deliver"]["reached"].get<int>(), 0);
  EXPECT_FALSE(app::makeSummary(run.world(), run.stats, 0.0).contains("bot"));
}

TEST(AutoplaySmallFactoryTest, RestartOnTheSameSaveCountsOnlyWhatTheNewRunDoes) {
  namespace fs = std::filesystem;
  const fs::path dir =
      fs::temp_directory_path() /
      ("autoplay_restart_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string save = (dir / "save.db").string();
  std::set<std::string> firstBought;
  int firstMoney = 0;
  {
    BotRun first(kSmallFactory, 5, save);
    first.play(300.0);
    firstBought = boughtNames(first.summary());
    firstMoney = first.world().store().getInt(game::keys::kMoney);
  }
  ASSERT_GE(firstBought.size(), 2u);

  BotRun second(kSmallFactory, 5, save);
  second.play(kFrameDt);
  // Shoes and hides put back into their areas from the save are not deliveries, things
  // bought before are not bought again, and the balance came back.
  nlohmann::json s = second.summary();
  EXPECT_TRUE(s["delivered"].empty()) << s["delivered"];
  EXPECT_TRUE(s["bought"].empty()) << s["bought"];
  EXPECT_EQ(s["money"], firstMoney);

  second.play(120.0);
  s = second.summary();
  for (const std::string& name : boughtNames(s)) EXPECT_EQ(firstBought.count(name), 0u) << name;
  EXPECT_GT(s["shoes_sold"].get<int>(), 0);
  EXPECT_TRUE(second.badMoney.empty());
  fs::remove_all(dir);
}

TEST(AutoplayFactoryLevelTest, TwentyMinutesBuyFiveThingsAndSellTwentyShoes) {
  // A level that moved must fail here, not pass unplayed.
  ASSERT_TRUE(std::filesystem::exists(kFactoryLevel)) << kFactoryLevel << " is missing";
  const auto wallStart = std::chrono::steady_clock::now();
  BotRun run(kFactoryLevel, 1);
  run.play(20 * 60.0);
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  const nlohmann::json s = app::makeSummary(run.world(), run.stats, wall, run.bot.counters());
  std::cout << s.dump() << std::endl;
  EXPECT_TRUE(run.badMoney.empty()) << "first bad reading at second " << run.badMoney.front().first
                                    << ": " << run.badMoney.front().second;
  EXPECT_GE(s["bought"].size(), 5u) << s["bought"];
  EXPECT_GE(s["shoes_sold"].get<int>(), 20);
  EXPECT_GE(s["money"].get<int>(), 0);
}

}  // namespace
