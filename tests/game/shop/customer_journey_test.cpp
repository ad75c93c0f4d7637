/*
 * Follows a customer through the whole shop on a navigation mesh, once with a shoe to buy and once
 * without. Both tests step frame by frame and watch the customer's current target until its
 * reference turns null, which marks its departure. A frame limit turns a stuck customer into a
 * failure.
 */
#include <gtest/gtest.h>

#include <vector>

#include "shop_fixture.h"

namespace game::shop_test {
namespace {

constexpr int kFrameLimit = 2500;

class CustomerJourney : public ::testing::Test {
 protected:
  // The floor gives the navigation mesh something to be baked from; customers walk here instead of
  // being placed.
  CustomerJourney() : shop({.floor = true}) {}

  ShopWorld shop;
};

TEST_F(CustomerJourney, WalksInBuysItsShoeAtDeskZeroAndLeavesWithItBoxed) {
  engine::Object& shoe = shop.putShoe(1);
  const engine::Ref<engine::Object> shoeRef(shoe);
  shop.spawner->_spawnHizi = 0.1f;
  shop.startGame();
  ASSERT_TRUE(shop.world.navigation().hasMesh()) << shop.world.navigation().bakeError();

  engine::Ref<engine::Object> customer;
  ClientHareket* c = nullptr;
  std::vector<const engine::Object*> targets;
  bool ran = false;
  bool boxedAtExit = false;
  int frame = 0;
  for (; frame < kFrameLimit; ++frame) {
    // Read before the frame, so the single frame in which the desk is taken can be told apart.
    const bool heldBefore = c != nullptr && c->holdsDesk();
    shop.frames(1);
    if (c == nullptr) {
      if (shop.customers().empty()) continue;
      c = shop.customers()[0];
      customer = c->object();
    }
    // The reference is tested before c is used again, because the raw pointer dangles once the
    // customer is gone.
    if (!customer) break;
    if (!c->started()) continue;
    // Repeats are dropped, leaving the targets in the order they were taken up.
    if (targets.empty() || targets.back() != c->_point.get()) targets.push_back(c->_point.get());
    ran = ran || ShopWorld::flag(*c, "run");
    if (!heldBefore && c->holdsDesk()) {
      // The desk is reserved at the shelf, in the step in which the shoe leaves it.
      EXPECT_EQ(c->_kasaNumber, 0);
      EXPECT_TRUE(shop.desks[0].occupancy->doluMu);
      EXPECT_EQ(shoe.parent(), c->_stackNoktasi.get());
    } else if (!c->holdsDesk() && !c->hasPaid()) {
      EXPECT_EQ(shoe.parent(), shop.slots[1]);
      EXPECT_FALSE(shop.desks[0].occupancy->doluMu);
    }
    // Overwritten each frame, so the value left is from the last frame the customer was seen.
    boxedAtExit = shoe.child(2)->activeSelf() && !shoe.child(1)->activeSelf();
  }
  ASSERT_LT(frame, kFrameLimit) << "the customer never left; last target "
                                << (targets.empty() || targets.back() == nullptr
                                        ? "none"
                                        : targets.back()->name());

  // In along points 0 to 4, then shelf, queue and desk, back from 4 to 0 and out at 5.
  const std::vector<const engine::Object*> expected = {
      shop.path[0],   shop.path[1], shop.path[2],        shop.path[3], shop.path[4],
      shop.shelfArea, shop.queue,   shop.desks[0].point, shop.path[4], shop.path[3],
      shop.path[2],   shop.path[1], shop.path[0],        shop.path[5]};
  EXPECT_EQ(targets, expected);
  EXPECT_TRUE(ran);
  EXPECT_TRUE(boxedAtExit);
  EXPECT_FALSE(shoeRef) << "the shoe stayed behind";
  EXPECT_EQ(shop.slots[1]->childCount(), 0u);
  EXPECT_FALSE(shop.desks[0].occupancy->doluMu);
  EXPECT_FALSE(shop.desks[1].occupancy->doluMu);
  EXPECT_EQ(shop.shownBundles(*shop.pile1), 1);
  EXPECT_EQ(shop.shownBundles(*shop.pile2), 0);
  EXPECT_TRUE(shop.customers().empty());
}

TEST_F(CustomerJourney, ACustomerWithoutAFreeShoeWalksStraightToTheExit) {
  shop.startGame();
  ClientHareket& c = shop.spawnDirectly();
  const engine::Ref<engine::Object> customer(c.object());
  ASSERT_TRUE(c.leavesEmptyHanded());

  int frame = 0;
  // The reference is checked before each pass, so c is not read after the customer has left.
  for (; frame < kFrameLimit && customer; ++frame) {
    ASSERT_EQ(c._point.get(), shop.path[5]);
    shop.frames(1);
  }
  EXPECT_LT(frame, kFrameLimit) << "never reached the exit";
  for (const Desk& d : shop.desks) EXPECT_FALSE(d.occupancy->doluMu);
  EXPECT_FALSE(shop.pile1->paraEklensinMi);
}

}  // namespace
}  // namespace game::shop_test
