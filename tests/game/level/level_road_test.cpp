// The road of one hide on the real level, from nothing: truck 1 brings ten raw hides, the
// player carries them to the free processing machine, the processed hide to the free shoe
// machine, the shoe to the free shelf; a customer buys it at the free desk, and the bundle
// the player collects makes "Money" read 10.

#include <gtest/gtest.h>

#include "engine/animator.h"
#include "game/core/keys.h"
#include "game/economy/moneyGrubuKontrolu.h"
#include "game/production/KamyonTetikleme.h"
#include "game/shop/ClientHareket.h"
#include "tests/game/level/level_fixture.h"

namespace level_test {
namespace {

int occupied(const engine::Object& container, std::size_t from = 2) {
  int n = 0;
  for (std::size_t i = from; i < container.childCount(); ++i)
    n += container.child(i)->childCount() == 1 ? 1 : 0;
  return n;
}

// Items of the kind whose mark (child 0's name) is `mark`, in the slots of `container`.
int occupiedBy(const engine::Object& container, std::string_view mark) {
  int n = 0;
  for (std::size_t i = 2; i < container.childCount(); ++i) {
    const engine::Object& slot = *container.child(i);
    if (slot.childCount() == 1 && slot.child(0)->child(0)->name() == mark) ++n;
  }
  return n;
}

int activeChildren(const engine::Object& o) {
  int n = 0;
  for (const engine::Object* c : o.children()) n += c->activeSelf() ? 1 : 0;
  return n;
}

int customers(engine::World& world) {
  return static_cast<int>(world.findAllWithTag("Musteri").size());
}

TEST(LevelRoad, OneHideFromTheTruckToTenInTheBalance) {
  engine::Store store;
  Level level(store);
  engine::World& world = level.world();
  level.frames(1);

  // Waiting behind the start panel: the balance reads 0 and nothing moves.
  EXPECT_EQ(level.text("UI/TapToStartPanel/TapToStartScore"), "0");
  EXPECT_TRUE(level.at("UI/TapToStartPanel").activeSelf());
  EXPECT_FALSE(level.at("UI/GamePanel").activeSelf());
  const engine::Vec3 start = level.player().position();
  EXPECT_FLOAT_EQ(start.x, 0.0f);
  EXPECT_FLOAT_EQ(start.z, 0.0f);

  ASSERT_TRUE(level.tapToStart());
  EXPECT_TRUE(game::GameController::instance(level.world())->isContinue);
  EXPECT_TRUE(level.at("UI/GamePanel").activeSelf());
  EXPECT_EQ(level.key(game::keys::kHediyeParaVerildi), 1);
  // The opening holds the player six seconds; the walker waits it out.

  // 1. Truck 1 sets off when the player steps into its zone, comes back and unloads ten.
  const auto& truck = level.component<game::KamyonTetikleme>("Kamyonlar/Hat1/Kamyoncu");
  engine::Object& pile = level.at("Kamyonlar/Hat1/Kamyoncu/Yigin");
  ASSERT_TRUE(level.walk({{-1.5f, 10}, {-1.5f, 24}, {-9.5f, 28.5f}}));
  EXPECT_TRUE(truck._gitti);
  EXPECT_TRUE(
      level.component<engine::Animator>("Kamyonlar/Hat1/Kamyoncu/Kamyon").getBool("runforward"));
  EXPECT_EQ(level.text("Kamyonlar/Hat1/Kamyoncu/Etiket/Buy"), "Wait");
  ASSERT_TRUE(level.runUntil([&] { return truck._transfereBasla; }, 10.0f))
      << "the truck never came back";
  EXPECT_EQ(level.key(game::keys::kHamDeriIsleme), 1);
  ASSERT_TRUE(level.runUntil([&] { return !truck._transfereBasla; }, 10.0f));
  level.run(1.2f);  // the last jump lands
  EXPECT_EQ(occupiedBy(pile, "HamManda"), 10);
  for (std::size_t i = 2; i < 12; ++i) EXPECT_EQ(pile.child(i)->child(0)->tag(), "toplanabilirler");

  // 2. Into the bag: all ten fit.
  ASSERT_TRUE(level.walkTo(-5.0f, 28.5f));
  ASSERT_TRUE(level.runUntil([&] { return level.carried() == 10; }, 10.0f)) << level.carried();
  EXPECT_EQ(occupied(pile), 0);

  // 3. The processing machine's input takes the hides and records them.
  engine::Object& pressInput = level.at("Fabrika/Isleme/Isleme_Manda/Makine/Giris");
  ASSERT_TRUE(level.walkTo(-5.0f, 23.0f));
  ASSERT_TRUE(level.runUntil([&] { return level.carried() == 0; }, 10.0f)) << level.carried();
  level.run(0.6f);
  ASSERT_TRUE(level.walkTo(-8.0f, 23.0f));  // stepping out records the slots
  int recorded = 0;
  for (int i = 0; i < 10; ++i)
    recorded += level.key(game::keys::inputAreaSlot("IslemeManda_", i)) == 0 ? 1 : 0;
  EXPECT_GE(recorded, 8);
  EXPECT_EQ(recorded, occupied(pressInput));
  EXPECT_EQ(level.text("Fabrika/Isleme/Isleme_Manda/Makine/Giris/Sayac/Text"),
            std::to_string(recorded) + "/10");

  // 4. The machine presses one and drops a processed hide into its output row.
  engine::Object& pressOutput = level.at("Fabrika/Isleme/Isleme_Manda/Makine/Pres/Cikis");
  ASSERT_TRUE(level.runUntil([&] { return occupiedBy(pressOutput, "IslenmisManda") >= 1; }, 10.0f));
  EXPECT_EQ(level.key(game::keys::kAyakkabiUretimi), 1);
  level.run(1.1f);
  EXPECT_EQ(pressOutput.child(2)->child(0)->tag(), "toplanabilirler");

  // 5. The processed hide into the free shoe machine; it comes out a finished shoe.
  // At the row's far end only its first slot is in reach.
  ASSERT_TRUE(level.walk({{-7.5f, 12.5f}, {-4.7f, 12.85f}}));
  ASSERT_TRUE(level.runUntil([&] { return level.carried() >= 1; }, 5.0f));
  ASSERT_TRUE(level.walkTo(-5.0f, 8.8f));
  ASSERT_TRUE(level.runUntil([&] { return level.carried() == 0; }, 5.0f));
  engine::Object& shoeOutput = level.at("Fabrika/Uretim/Ayakkabi1/Makine/Pres/Cikis");
  ASSERT_TRUE(level.runUntil([&] { return occupiedBy(shoeOutput, "Ayakkabi1") >= 1; }, 15.0f));
  EXPECT_EQ(level.key(game::keys::kReyonaTasi), 1);
  level.run(1.1f);
  const engine::Object& shoe = *shoeOutput.child(2)->child(0);
  EXPECT_EQ(shoe.tag(), "toplanabilirler");
  EXPECT_FALSE(shoe.child(0)->activeSelf());
  EXPECT_TRUE(shoe.child(1)->activeSelf());
  EXPECT_EQ(shoe.child(1)->tag(), "Bos");

  // 6. The shoe onto shelf 0; a customer claims it, takes it at the desk, pays and leaves.
  ASSERT_TRUE(level.walk({{-3.2f, 8.6f}, {-3.4f, 0.3f}, {-5.0f, 0.2f}}));
  ASSERT_TRUE(level.runUntil([&] { return level.carried() >= 1; }, 5.0f));
  engine::Object& shelf = level.at("Magaza/Reyon0/Raf/Giris");
  ASSERT_TRUE(level.walk({{-6.0f, -3.0f}, {-7.0f, -6.4f}}));
  ASSERT_TRUE(level.runUntil([&] { return level.carried() == 0; }, 5.0f));
  EXPECT_EQ(occupiedBy(shelf, "Ayakkabi1"), 1);
  level.run(0.6f);
  EXPECT_EQ(level.text("Magaza/Reyon0/Raf/Giris/Sayac/Text"), "1/10");
  ASSERT_TRUE(level.walkTo(-4.0f, -6.4f));
  EXPECT_EQ(level.key(game::keys::inputAreaSlot("Raf0_", 0)), 8);

  const engine::Object& claimMark = *shelf.child(2)->child(0)->child(1);
  ASSERT_TRUE(level.runUntil([&] { return claimMark.compareTag("Dolu"); }, 5.0f))
      << "no customer came";
  EXPECT_EQ(customers(world), 1);
  const auto* buyer = world.findWithTag("Musteri")->getComponent<game::ClientHareket>();
  ASSERT_NE(buyer, nullptr);
  ASSERT_TRUE(level.runUntil([&] { return buyer->holdsDesk(); }, 40.0f))
      << "the customer never reached the shelf";
  EXPECT_EQ(occupied(shelf), 0);
  engine::Object& pile1 = level.at("Magaza/Kasa1/ParaGrubu1");
  ASSERT_TRUE(level.runUntil([&] { return activeChildren(pile1) == 1; }, 30.0f))
      << "no bundle at the desk";
  EXPECT_TRUE(buyer->hasPaid());
  ASSERT_TRUE(level.runUntil([&] { return customers(world) == 0; }, 40.0f))
      << "the customer never left";

  // 7. The bundle: gone at the touch, 10 in the balance a second later.
  EXPECT_EQ(level.key(game::keys::kMoney), 0);
  ASSERT_TRUE(level.walk({{-3.5f, -11.0f}, {16.2f, -13.3f}}));
  ASSERT_TRUE(level.runUntil([&] { return activeChildren(pile1) == 0; }, 3.0f));
  ASSERT_TRUE(level.runUntil([&] { return level.key(game::keys::kMoney) == 10; }, 2.0f));
  level.frames(1);
  EXPECT_EQ(level.text("UI/GamePanel/GamePlayScore"), "10");
}

}  // namespace
}  // namespace level_test
