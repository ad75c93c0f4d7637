/*
 * Checks how the number of bought areas decides how many shelf units are active. An active area
 * counts as bought; the count, rounded down to a multiple of three, goes to the store, and three
 * more units than that are shown. The stored count sets the size at the start, before the areas
 * are counted after a short delay, so the tests tell the first frame apart from the state after
 * settle(). Units that are open stay open during a run, and only a new world can show fewer.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/store.h"
#include "game/core/keys.h"
#include "game/shop/ReyonAcmaKontrol.h"

namespace game {
namespace {

constexpr int kUnits = 12;
constexpr int kAreas = 9;

// Twelve shelf units, all active as the scene saved them, and nine buyable areas, each with
// an area container of two non-slot children and two delivery slots.
struct ExpansionWorld {
  // Pass the same store to two worlds, one after the other, to act out two runs of the game.
  explicit ExpansionWorld(engine::Store* store = nullptr)
      : world(engine::WorldConfig{.store = store}) {
    auto& o = world.createObject("Shop");
    for (int i = 0; i < kUnits; ++i)
      units.push_back(&world.createObject("Unit" + std::to_string(i)));
    for (int a = 0; a < kAreas; ++a) {
      engine::Object& area = world.createObject("Area" + std::to_string(a));
      engine::Object& container = world.createObject("Container", &area);
      world.createObject("Input", &container);
      world.createObject("Label", &container);
      for (int s = 0; s < 2; ++s) {
        // Filled area by area, slot by slot; the gathering test compares against exactly this
        // order.
        slots.push_back(
            &world.createObject("Slot" + std::to_string(a) + "_" + std::to_string(s), &container));
      }
      areas.push_back(&area);
    }
    expansion = &o.addComponent<ReyonAcmaKontrol>();
    for (engine::Object* u : units) expansion->Reyonlar.emplace_back(*u);
    for (engine::Object* a : areas) expansion->_acilacakAlanlar.emplace_back(*a);
  }

  // Sets the whole purchase state: areas not listed become unbought, even if an earlier call had
  // bought them.
  void buy(std::initializer_list<int> bought) {
    for (engine::Object* a : areas) a->setActive(false);
    for (int a : bought) areas[static_cast<std::size_t>(a)]->setActive(true);
  }
  void buyFirst(int n) {
    for (int a = 0; a < kAreas; ++a) areas[static_cast<std::size_t>(a)]->setActive(a < n);
  }
  /// Runs past the start delay.
  void settle() {
    // 12 frames of 0.02 s make 0.24 s, just past the delay, which has not ended at 0.2 s.
    for (int i = 0; i < 12; ++i) world.frame(0.02f);
  }
  /// How many leading units are active, and whether all after them are inactive.
  int activeUnits() const {
    // Returns -1 when there is a gap: with units 0 to 2 and 5 active, n stops at 3 and the second
    // loop then finds unit 5.
    int n = 0;
    while (n < kUnits && units[static_cast<std::size_t>(n)]->activeSelf()) ++n;
    for (int i = n; i < kUnits; ++i) {
      if (units[static_cast<std::size_t>(i)]->activeSelf()) return -1;
    }
    return n;
  }
  int stored() { return world.store().getInt(keys::kAcilanSayisi); }

  engine::World world;
  std::vector<engine::Object*> units;
  std::vector<engine::Object*> areas;
  std::vector<engine::Object*> slots;
  ReyonAcmaKontrol* expansion = nullptr;
};

struct BoughtCase {
  int bought;
  // The bought count rounded down to a multiple of three; activeUnits is this plus three. Five
  // bought areas give 3 and so 6 units, and nine give 9 and so all 12.
  int acilanSayisi;
  int activeUnits;
};

void PrintTo(const BoughtCase& c, std::ostream* os) { *os << c.bought << " bought"; }

class ShelfExpansionTable : public ::testing::TestWithParam<BoughtCase> {};

TEST_P(ShelfExpansionTable, OpensThreeUnitsForEveryCompleteGroupOfThreeBoughtAreas) {
  const BoughtCase& c = GetParam();
  ExpansionWorld shop;
  shop.buyFirst(c.bought);
  shop.settle();
  EXPECT_EQ(shop.stored(), c.acilanSayisi);
  EXPECT_EQ(shop.activeUnits(), c.activeUnits);
}

INSTANTIATE_TEST_SUITE_P(Rows, ShelfExpansionTable,
                         ::testing::Values(BoughtCase{0, 0, 3}, BoughtCase{2, 0, 3},
                                           BoughtCase{3, 3, 6}, BoughtCase{5, 3, 6},
                                           BoughtCase{6, 6, 9}, BoughtCase{8, 6, 9},
                                           BoughtCase{9, 9, 12}));

TEST(ShelfExpansion, ANewInstallShowsThreeUnitsAndWritesTheCountOnlyAfterTheStartDelay) {
  ExpansionWorld shop;
  // Areas start out active, so without this call all nine would count as bought.
  shop.buyFirst(0);
  shop.world.frame(0.1f);
  EXPECT_EQ(shop.activeUnits(), 3);
  shop.world.frame(0.1f);
  EXPECT_FALSE(shop.world.store().hasKey(keys::kAcilanSayisi)) << "0.2 s is not past the delay";
  shop.world.frame(0.1f);
  EXPECT_TRUE(shop.world.store().hasKey(keys::kAcilanSayisi));
  EXPECT_EQ(shop.stored(), 0);
}

TEST(ShelfExpansion, BuyingAreasOneByOneOpensUnitsAtTheThirdAndSixth) {
  ExpansionWorld shop;
  shop.buyFirst(0);
  // Once the delay is over, a single frame after each purchase is enough for the units to follow.
  shop.settle();
  const std::vector<int> expected = {3, 3, 6, 6, 6, 9};
  for (int n = 1; n <= 6; ++n) {
    shop.areas[static_cast<std::size_t>(n - 1)]->setActive(true);
    shop.world.frame(0.02f);
    EXPECT_EQ(shop.activeUnits(), expected[static_cast<std::size_t>(n - 1)]) << n << " bought";
  }
}

TEST(ShelfExpansion, CountsBoughtAreasWhereverTheyStand) {
  ExpansionWorld shop;
  // Three areas with gaps between them still make one complete group; looking only at the first
  // three areas would find two.
  shop.buy({0, 2, 4});
  shop.settle();
  EXPECT_EQ(shop.stored(), 3);
  EXPECT_EQ(shop.activeUnits(), 6);
}

TEST(ShelfExpansion, NeverClosesAUnitDuringARunAndTheStoreCarriesTheCountToTheNext) {
  engine::Store store;
  // More than the three areas bought below, so the first frame shows 6 + 3 = 9 units, while the
  // later count of 3 alone would give 6.
  store.setInt(keys::kAcilanSayisi, 6);
  {
    ExpansionWorld first(&store);
    first.buyFirst(3);
    first.world.frame(0.02f);
    EXPECT_EQ(first.activeUnits(), 9) << "the stored size shows from the start";
    first.settle();
    EXPECT_EQ(store.getInt(keys::kAcilanSayisi), 3);
    EXPECT_EQ(first.activeUnits(), 9) << "nothing closes during the run";
    first.buyFirst(0);
    first.settle();
    EXPECT_EQ(store.getInt(keys::kAcilanSayisi), 0);
    EXPECT_EQ(first.activeUnits(), 9);
    // Leaves 3 in the store as the first run ends; the second world therefore starts with 3 + 3 =
    // 6 units instead of the 9 that were open.
    first.buyFirst(3);
    first.settle();
  }
  ExpansionWorld second(&store);
  second.buyFirst(3);
  second.world.frame(0.02f);
  EXPECT_EQ(second.activeUnits(), 6);
  second.settle();
  EXPECT_EQ(second.stored(), 3);
  EXPECT_EQ(second.activeUnits(), 6);
}

TEST(ShelfExpansion, GathersEveryAreasDeliverySlotsInOrderAtStart) {
  ExpansionWorld shop;
  shop.world.frame(0.02f);
  // Nine areas with two slots each give 18 entries; the two leading children of each container
  // must not be among them. One frame is enough, so the gathering does not wait for the start
  // delay.
  ASSERT_EQ(shop.expansion->_stackNoktalari.size(), shop.slots.size());
  for (std::size_t i = 0; i < shop.slots.size(); ++i) {
    EXPECT_EQ(shop.expansion->_stackNoktalari[i].get(), shop.slots[i]);
  }
}

TEST(ShelfExpansion, TheSceneCheckAsksForAUnitForEveryCountTheAreasCanReach) {
  ExpansionWorld shop;
  EXPECT_EQ(shop.expansion->validate(), "");
  shop.expansion->Reyonlar.pop_back();
  // Nine areas can reach a count of 9 and so need 9 + 3 = 12 units, but 11 are left.
  EXPECT_NE(shop.expansion->validate(), "") << "nine areas can open twelve units";
  shop.expansion->_acilacakAlanlar.pop_back();
  // Eight areas reach a count of 6 at most and need 6 + 3 = 9 units, so the 11 suffice.
  EXPECT_EQ(shop.expansion->validate(), "") << "eight areas open at most nine";
}

}  // namespace
}  // namespace game
