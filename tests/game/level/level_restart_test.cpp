// A restart in the middle of a game: a second world on the same save file comes back with
// the balance, the input areas' contents, the bought machines and zones, a part-paid price
// and the number of shelf units.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "game/core/keys.h"
#include "game/production/KamyonTetikleme.h"
#include "tests/game/level/level_fixture.h"

namespace level_test {
namespace {

int occupied(const engine::Object& container) {
  int n = 0;
  for (std::size_t i = 2; i < container.childCount(); ++i)
    n += container.child(i)->childCount() == 1 ? 1 : 0;
  return n;
}

int activeUnits(const Level& level) {
  int n = 0;
  for (int i = 0; i < 9; ++i)
    n += level.at("Magaza/Reyon" + std::to_string(i)).activeSelf() ? 1 : 0;
  return n;
}

class LevelRestart : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ =
        std::filesystem::temp_directory_path() /
        ("sf_level_restart_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         "_" + std::to_string(reinterpret_cast<std::uintptr_t>(this)) + ".db");
    std::filesystem::remove(path_);
  }
  void TearDown() override {
    for (const char* suffix : {"", "-wal", "-shm"})
      std::filesystem::remove(path_.string() + suffix);
  }
  std::filesystem::path path_;
};

TEST_F(LevelRestart, ASecondWorldOnTheSameSaveComesBackAsTheFirstLeftIt) {
  int moneyAtQuit = 0;
  int recordedHides = 0;
  int partPaid = 0;
  {
    engine::Store store(path_.string());
    // The save of a player who has earned 1000 and not spent any of it yet.
    store.setInt(game::keys::kMoney, 1000);
    store.commit();
    Level level(store);
    level.frames(1);
    ASSERT_TRUE(level.tapToStart());

    // Hides from truck 1 into the processing machine's input.
    ASSERT_TRUE(level.walk({{-1.5f, 10}, {-1.5f, 24}, {-9.5f, 28.5f}}));
    const auto& truck = level.component<game::KamyonTetikleme>("Kamyonlar/Hat1/Kamyoncu");
    ASSERT_TRUE(level.runUntil([&] { return truck._transfereBasla; }, 15.0f));
    ASSERT_TRUE(level.runUntil([&] { return !truck._transfereBasla; }, 10.0f));
    level.run(1.2f);
    ASSERT_TRUE(level.walkTo(-5.0f, 28.5f));
    ASSERT_TRUE(level.runUntil([&] { return level.carried() == 10; }, 5.0f));
    ASSERT_TRUE(level.walkTo(-5.0f, 23.0f));
    ASSERT_TRUE(level.runUntil([&] { return level.carried() == 0; }, 5.0f));
    ASSERT_TRUE(level.walkTo(-8.0f, 23.0f));

    // Three machines along the aisle, then the second desk; each zone pays off and hides.
    ASSERT_TRUE(level.walk({{-8.0f, 12.0f}, {-22.5f, 12.0f}, {-22.2f, 19.5f}}));
    ASSERT_TRUE(level.runUntil([&] { return level.key("YilanMakinesiAlindi") == 1; }, 60.0f));
    ASSERT_TRUE(level.walk({{-22.5f, 12.0f}, {6.0f, 12.0f}, {6.0f, 19.5f}}));
    ASSERT_TRUE(level.runUntil([&] { return level.key("PamukMakinesiAlindi") == 1; }, 30.0f));
    ASSERT_TRUE(level.walk({{6.0f, 12.0f}, {20.0f, 12.0f}, {20.0f, 19.5f}}));
    ASSERT_TRUE(level.runUntil([&] { return level.key("TimsahMakinesiAlindi") == 1; }, 60.0f));
    ASSERT_TRUE(level.runUntil([&] { return level.key(game::keys::kAcilanSayisi) == 3; }, 1.0f));
    EXPECT_EQ(activeUnits(level), 6);
    ASSERT_TRUE(level.walk({{18.3f, 10.0f}, {17.6f, -5.0f}, {17.4f, -10.0f}, {20.0f, -11.7f}}));
    ASSERT_TRUE(level.runUntil([&] { return level.key("Kasa2Alindi") == 1; }, 15.0f));
    EXPECT_TRUE(level.at("Magaza/Kasa2Alani/KasaNoktasi1").activeSelf());
    EXPECT_FALSE(level.at("Magaza/Kasa2Alani/BedelGrubu").activeSelf());

    // A shelf zone paid in part: walk off after a few tokens.
    ASSERT_TRUE(level.walk({{23.5f, -11.0f}, {24.0f, -6.5f}, {28.0f, -6.2f}}));
    ASSERT_TRUE(level.runUntil([&] { return level.key("Raf5Bedel") <= 200; }, 10.0f));
    ASSERT_TRUE(level.walkTo(25.0f, -4.5f));
    level.run(1.5f);  // the tokens in flight land
    partPaid = level.key("Raf5Bedel");
    EXPECT_LT(partPaid, 250);
    EXPECT_GT(partPaid, 0);

    for (int i = 0; i < 10; ++i)
      recordedHides += level.key(game::keys::inputAreaSlot("IslemeManda_", i)) == 0 ? 1 : 0;
    EXPECT_GT(recordedHides, 0);
    moneyAtQuit = level.key(game::keys::kMoney);
    EXPECT_EQ(moneyAtQuit, 1000 - 250 - 100 - 300 - 20 - (250 - partPaid));
    level.world().quit();
  }

  engine::Store store(path_.string());
  Level level(store);
  level.frames(1);
  EXPECT_EQ(level.key(game::keys::kMoney), moneyAtQuit);
  EXPECT_EQ(level.text("UI/TapToStartPanel/TapToStartScore"), std::to_string(moneyAtQuit));

  // The input area puts back what it had recorded, as items no bag takes.
  const engine::Object& input = level.at("Fabrika/Isleme/Isleme_Manda/Makine/Giris");
  EXPECT_EQ(occupied(input), recordedHides);
  EXPECT_EQ(input.child(2)->child(0)->child(0)->name(), "HamManda");
  EXPECT_EQ(input.child(2)->child(0)->tag(), "toplanamazlar");

  // Bought things stand, their zones are gone; what was not bought still waits.
  for (const char* machine : {"Fabrika/Isleme/Isleme_Yilan", "Fabrika/Isleme/Isleme_Pamuk",
                              "Fabrika/Isleme/Isleme_Timsah"}) {
    EXPECT_TRUE(level.at(std::string(machine) + "/Makine").activeSelf()) << machine;
    EXPECT_FALSE(level.at(std::string(machine) + "/BedelGrubu").activeSelf()) << machine;
  }
  EXPECT_TRUE(level.at("Magaza/Kasa2Alani/KasaNoktasi1").activeSelf());
  EXPECT_FALSE(level.at("Fabrika/Uretim/Ayakkabi2/Makine").activeSelf());
  EXPECT_TRUE(level.at("Fabrika/Uretim/Ayakkabi2/BedelGrubu").activeSelf());

  // The shop comes back with six units, and the part-paid shelf zone with its remainder.
  EXPECT_EQ(activeUnits(level), 6);
  // Appended, not added: GCC 12 warns falsely (-Wrestrict) about "$" + a string here.
  EXPECT_EQ(level.text("Magaza/Reyon5/BedelGrubu/BedelCanvas/Fiyat"),
            std::string("$").append(std::to_string(partPaid)));
  EXPECT_FALSE(level.at("Magaza/Reyon5/Raf").activeSelf());
  EXPECT_EQ(level.text("Fabrika/Isleme/Isleme_Manda/Makine/Giris/Sayac/Text"),
            std::to_string(recordedHides) + "/10");

  // The free truck's zone starts as on the first run.
  EXPECT_EQ(level.text("Kamyonlar/Hat1/Kamyoncu/Etiket/Fiyat"), "$0");
}

}  // namespace
}  // namespace level_test
