/*
 * Checks what a customer sets off in the shop when it has no shoe, has already paid, or holds no
 * desk yet. The tests share one fixture class that builds a shop and starts the game; they then
 * move customers between trigger volumes with enter(), which also runs the frames that report the
 * entry. Effects are read from the customer, the desk occupancy, the money pile, the cashier and
 * the shoe.
 */
#include <gtest/gtest.h>

#include <vector>

#include "shop_fixture.h"

namespace game::shop_test {
namespace {

// A running shop without a floor: customers stand where the test puts them.
class CustomerMend : public ::testing::Test {
 protected:
  void SetUp() override { shop.startGame(); }

  // The shoe has to be in its slot before the check, since a check that finds no free shoe makes
  // no customer. Use a different slot for each customer.
  ClientHareket& customerFor(int slot) {
    shop.putShoe(slot);
    ClientHareket* c = shop.spawnByCheck();
    EXPECT_NE(c, nullptr);
    return *c;
  }

  ShopWorld shop;
};

TEST_F(CustomerMend, ACustomerWithoutAFreeShoeTouchesNothingAndOnlyTheExitActs) {
  engine::Object& claimed = shop.putShoe(1, /*claimed=*/true);
  ClientHareket& c = shop.spawnDirectly();
  // Tells whether the object still exists: entering the exit removes the customer, after which c
  // must not be used, while this reference then tests false.
  const engine::Ref<engine::Object> customer(c.object());

  EXPECT_TRUE(c.leavesEmptyHanded());
  EXPECT_EQ(c._alinacakAyakkabiObjesi.get(), nullptr);
  EXPECT_EQ(c._point.get(), shop.path[5]);
  EXPECT_TRUE(ShopWorld::flag(c, "walking"));

  // P0 to P4 only; P5 is the exit, which would end the customer before the other targets are
  // tried.
  std::vector<engine::Object*> elsewhere(shop.path.begin(), shop.path.begin() + 5);
  elsewhere.insert(elsewhere.end(),
                   {shop.shelfArea, shop.queue, shop.desks[0].point, shop.desks[1].point});
  for (engine::Object* target : elsewhere) {
    shop.enter(c, *target);
    EXPECT_EQ(c._point.get(), shop.path[5]) << "after " << target->name();
  }
  shop.run(6.0f);
  EXPECT_FALSE(c.hasPaid());
  EXPECT_FALSE(c.holdsDesk());
  EXPECT_FALSE(c._kasaAriyor);
  for (const Desk& d : shop.desks) EXPECT_FALSE(d.occupancy->doluMu);
  EXPECT_FALSE(shop.pile1->paraEklensinMi);
  EXPECT_FALSE(shop.cashier1->getBool("pickitem"));
  EXPECT_EQ(claimed.parent(), shop.slots[1]);
  EXPECT_EQ(claimed.child(1)->tag(), "Dolu");

  shop.enter(c, *shop.path[5]);
  EXPECT_FALSE(customer);
  EXPECT_EQ(claimed.parent(), shop.slots[1]);
}

TEST_F(CustomerMend, ASalePaysOnceHoweverOftenTheDeskIsEntered) {
  ClientHareket& a = customerFor(0);
  shop.enter(a, *shop.shelfArea);
  shop.enter(a, *shop.queue);
  shop.enter(a, *shop.desks[0].point);
  ASSERT_TRUE(a.hasPaid());
  // Leaves the desk's volume first, so that the next enter() is a new entry and not a continued
  // stay.
  shop.leaveAll(a);
  shop.enter(a, *shop.desks[0].point);
  shop.run(6.0f);
  EXPECT_EQ(shop.shownBundles(*shop.pile1), 1);
  EXPECT_FALSE(shop.desks[0].occupancy->doluMu);

  // The desk goes to the next customer; the first one coming back neither pays again nor
  // frees it, and the queue point no longer sends it to a desk.
  ClientHareket& b = customerFor(1);
  shop.enter(b, *shop.shelfArea);
  ASSERT_TRUE(b.holdsDesk());
  ASSERT_EQ(b._kasaNumber, 0);
  engine::Object* const wayOut = a._point.get();
  shop.enter(a, *shop.queue);
  EXPECT_EQ(a._point.get(), wayOut);
  shop.enter(a, *shop.desks[0].point);
  shop.run(6.0f);
  EXPECT_EQ(shop.shownBundles(*shop.pile1), 1);
  EXPECT_TRUE(shop.desks[0].occupancy->doluMu);
  EXPECT_FALSE(b.hasPaid());
}

TEST_F(CustomerMend, BeforeItHoldsADeskTheQueuePointAndTheDesksDoNothing) {
  ClientHareket& holder = customerFor(0);
  shop.enter(holder, *shop.shelfArea);
  ASSERT_TRUE(holder.holdsDesk());
  ASSERT_EQ(holder._kasaNumber, 0);

  ClientHareket& walkingIn = customerFor(1);
  engine::Object& shoe = *walkingIn._alinacakAyakkabiObjesi;
  // A customer without a desk also reads 0 here, the same number as the holder's desk, so the
  // number alone does not tell who holds it.
  ASSERT_EQ(walkingIn._kasaNumber, 0);
  shop.enter(walkingIn, *shop.queue);
  EXPECT_EQ(walkingIn._point.get(), shop.path[0]);
  shop.enter(walkingIn, *shop.desks[0].point);
  shop.run(6.0f);

  EXPECT_FALSE(walkingIn.hasPaid());
  EXPECT_TRUE(shop.desks[0].occupancy->doluMu) << "another customer's desk was freed";
  EXPECT_EQ(shop.shownBundles(*shop.pile1), 0);
  EXPECT_FALSE(shop.cashier1->getBool("pickitem"));
  EXPECT_EQ(shoe.parent(), shop.slots[1]);
  EXPECT_TRUE(shoe.child(1)->activeSelf());
  EXPECT_FALSE(shoe.child(2)->activeSelf());
  EXPECT_FALSE(walkingIn._donuyor);
}

}  // namespace
}  // namespace game::shop_test
