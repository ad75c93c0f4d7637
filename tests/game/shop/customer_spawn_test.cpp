/*
 * Checks when the spawner looks at the shelves, which shoe brings a customer, and how that
 * customer is set up. Timing tests set a short cadence and count frames of a fixed length, while
 * the others force a single check through spawnByCheck(). A new customer claims its shoe one frame
 * after the check that made it, so results are read only after that frame. The last test breaks
 * the scene lists one at a time and expects validate() to complain.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "shop_fixture.h"

namespace game::shop_test {
namespace {

// The exact log line a check writes for each claimed shoe it passes; logged() compares whole
// lines, so this has to match the spawner's text.
constexpr const char* kPassedClaimed = "GIRDIIIII";

// A claimed shoe makes every check write one line, so the lines show when checks ran.
TEST(CustomerSpawner, ChecksOnlyOnceTheGatheredTimeIsStrictlyAboveTheCadence) {
  ShopWorld shop;
  shop.putShoe(0, /*claimed=*/true);
  shop.spawner->_spawnHizi = 2.0f;

  std::vector<int> checkFrames;
  for (int frame = 1; frame <= 15; ++frame) {
    // The log keeps growing, so a check shows up as a rise in the count during this one frame.
    const std::size_t before = shop.logged(kPassedClaimed);
    shop.world.frame(0.5f);
    if (shop.logged(kPassedClaimed) > before) checkFrames.push_back(frame);
  }
  // 2.0 s after a check is not enough; the fifth frame, at 2.5 s, is.
  EXPECT_EQ(checkFrames, (std::vector<int>{5, 10, 15}));
  EXPECT_TRUE(shop.customers().empty());
}

TEST(CustomerSpawner, EachFreeShoeDrawsOneCustomerThenChecksFindOnlyClaimedShoes) {
  ShopWorld shop;
  for (int i = 0; i < 3; ++i) shop.putShoe(i);
  shop.spawner->_spawnHizi = 1.0f;

  // Checks at frames 3, 6 and 9 (1.5, 3.0 and 4.5 s): one customer each, who claims its
  // shoe on the next frame.
  for (int i = 0; i < 10; ++i) shop.world.frame(0.5f);
  ASSERT_EQ(shop.customers().size(), 3u);
  std::set<const engine::Object*> claimed;
  for (const ClientHareket* c : shop.customers()) claimed.insert(c->_alinacakAyakkabiObjesi.get());
  EXPECT_EQ(claimed.size(), 3u) << "two customers claimed the same shoe";
  for (const engine::Object* slot : shop.slots) EXPECT_EQ(slot->child(0)->child(1)->tag(), "Dolu");

  // Ten frames have run, so the next check falls on the second frame below, frame 12. It passes
  // three claimed shoes, which gives three new lines and no fourth customer.
  const std::size_t before = shop.logged(kPassedClaimed);
  shop.world.frame(0.5f);
  shop.world.frame(0.5f);
  EXPECT_EQ(shop.customers().size(), 3u);
  EXPECT_EQ(shop.logged(kPassedClaimed) - before, 3u);
}

struct StockCase {
  const char* name;
  // Per slot: ' ' empty, 'B' a free shoe, 'D' a claimed one.
  std::string slots;
  std::size_t customers;
  // Log lines expected from the one check. The check stops at the first free shoe, so \"DDB\"
  // gives 2 and \"BDD\" gives 0.
  std::size_t lines;
  // Slot of the shoe the new customer claims, -1 for none.
  int claimedSlot;
};

void PrintTo(const StockCase& c, std::ostream* os) { *os << c.name; }

class CustomerSpawnerStock : public ::testing::TestWithParam<StockCase> {};

TEST_P(CustomerSpawnerStock, OneCheckWritesALinePerClaimedShoeBeforeTheFirstFreeOne) {
  const StockCase& c = GetParam();
  // One slot per character, so an index into the string is also the slot number.
  ShopWorld shop({.slots = static_cast<int>(c.slots.size())});
  for (int i = 0; i < static_cast<int>(c.slots.size()); ++i) {
    if (c.slots[static_cast<std::size_t>(i)] != ' ')
      shop.putShoe(i, c.slots[static_cast<std::size_t>(i)] == 'D');
  }
  // Runs two frames but only one check: the fixture's cadence is far too long for a second one, so
  // the line count belongs to a single pass.
  shop.spawnByCheck();

  const std::vector<ClientHareket*> customers = shop.customers();
  EXPECT_EQ(customers.size(), c.customers);
  EXPECT_EQ(shop.logged(kPassedClaimed), c.lines);
  if (c.claimedSlot >= 0 && !customers.empty()) {
    const engine::Object* shoe = shop.slots[static_cast<std::size_t>(c.claimedSlot)]->child(0);
    EXPECT_EQ(customers[0]->_alinacakAyakkabiObjesi.get(), shoe);
    EXPECT_EQ(shoe->child(1)->tag(), "Dolu");
  }
}

INSTANTIATE_TEST_SUITE_P(Shelves, CustomerSpawnerStock,
                         ::testing::Values(StockCase{"AllEmpty", "   ", 0, 0, -1},
                                           StockCase{"FreeAfterTwoClaimed", "DDB", 1, 2, 2},
                                           StockCase{"ClaimedBetweenEmpty", " D ", 0, 1, -1},
                                           StockCase{"FirstFreeEndsTheCheck", "BDD", 1, 0, 0},
                                           StockCase{"OnlyClaimed", "DDD", 0, 3, -1}),
                         [](const ::testing::TestParamInfo<StockCase>& p) {
                           return std::string(p.param.name);
                         });

TEST(CustomerSpawner, CopiesATemplateUnrotatedAtTheFirstSpawnPointAndSetsPathZero) {
  ShopWorld shop({.slots = 8}, {.seed = 7});
  // Turned by 90 degrees so that a customer who took over the spawn point's rotation would fail
  // the comparison with the identity rotation.
  shop.spawn->setEulerAngles({0.0f, 90.0f, 0.0f});
  engine::Object& other = shop.world.instantiate(*shop.customerTemplate, nullptr);
  other.setName("OtherCustomer");
  // Marked like the fixture's own template, which carries the same tag and yet does not show up in
  // customers().
  shop.world.markTemplate(other);
  shop.spawner->ClientsList.emplace_back(other);
  for (int i = 0; i < 8; ++i) shop.putShoe(i);

  std::set<std::string> names;
  // Each round's customer claims its shoe before the next check, so eight shoes last for exactly
  // eight customers.
  for (int i = 0; i < 8; ++i) {
    ClientHareket* c = shop.spawnByCheck();
    ASSERT_NE(c, nullptr);
    names.insert(c->object().name());
    EXPECT_EQ(c->object().parent(), nullptr);
    EXPECT_EQ(c->object().position(), shop.spawn->position());
    EXPECT_NEAR(engine::angleBetween(c->object().rotation(), engine::kIdentityRotation), 0.0f,
                1e-3f);
    // The fixture's template holds 5 here, so a 0 shows that the value was set on the copy.
    EXPECT_EQ(c->_gidecegiYol, 0);
  }
  EXPECT_EQ(names, (std::set<std::string>{"Customer", "OtherCustomer"}));
}

TEST(CustomerSpawner, SpawnsBeforeTheFirstTapAndItsCustomersWaitAtTheSpawnPoint) {
  // startGame() is not called, so isContinue stays false for the whole test. The floor supplies
  // the navmesh, so the customer would be able to walk away if it were let go.
  ShopWorld shop({.floor = true});
  shop.putShoe(1);
  // Many checks fit into the two seconds, yet the single shoe is claimed after the first customer,
  // so the count stays at one.
  shop.spawner->_spawnHizi = 0.1f;
  shop.run(2.0f);

  ASSERT_FALSE(shop.game->isContinue);
  ASSERT_EQ(shop.customers().size(), 1u);
  const ClientHareket& c = *shop.customers()[0];
  EXPECT_EQ(shop.slots[1]->child(0)->child(1)->tag(), "Dolu");
  // Standing on the navmesh, which lies a hair above the floor.
  EXPECT_LT(glm::distance(c.object().position(), shop.spawn->position()), 0.01f);
  EXPECT_EQ(c._point.get(), shop.path[0]);
  EXPECT_TRUE(ShopWorld::flag(c, "walking"));
}

TEST(CustomerSpawner, TheSceneCheckAsksForWhatCustomersIndex) {
  struct Fault {
    const char* what;
    void (*make)(ShopWorld&);
  };
  const Fault faults[] = {
      {"no spawn point", [](ShopWorld& s) { s.spawner->SpawnPoints.clear(); }},
      {"no template", [](ShopWorld& s) { s.spawner->ClientsList.clear(); }},
      {"five path points", [](ShopWorld& s) { s.spawner->_birinciYol.pop_back(); }},
      {"no queue point", [](ShopWorld& s) { s.spawner->SiraPointleri.clear(); }},
      {"two desk spots",
       [](ShopWorld& s) {
         s.desks[1].point->getComponent<KasaScript>()->_gidilecekKasaKonumlari.pop_back();
       }},
  };
  for (const Fault& f : faults) {
    // A new shop for each entry keeps one broken list from hiding the effect of the next.
    ShopWorld shop;
    EXPECT_EQ(shop.spawner->validate(), "");
    EXPECT_EQ(shop.desks[1].point->getComponent<KasaScript>()->validate(), "");
    f.make(shop);
    // The two messages are joined because the desk spots are checked by KasaScript and the other
    // lists by the spawner; either one may report.
    EXPECT_NE(
        shop.spawner->validate() + shop.desks[1].point->getComponent<KasaScript>()->validate(), "")
        << f.what;
  }
}

}  // namespace
}  // namespace game::shop_test
