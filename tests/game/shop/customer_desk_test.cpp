/*
 * Tests a customer from the shelf to the end of its payment: which desk it reserves, how it waits
 * when there is none, when each payment step happens and which walking flags its animator gets.
 * The fixture enters the trigger volumes by hand in the order shelf, queue, desk, because a desk
 * must be held before the later two make sense. The doluMu flag of each desk is the state
 * customers share; tests set it to steer the search and read it to see a desk taken or freed.
 * Payment tests record one sample per frame and then search the samples for the moment of each
 * change.
 */
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "shop_fixture.h"

namespace game::shop_test {
namespace {

// A running shop without a floor: customers stand where the test puts them.
class CustomerAtDesk : public ::testing::Test {
 protected:
  // The scene is built here but started only in SetUp, so a derived fixture settles the number of
  // desks before the game runs.
  explicit CustomerAtDesk(ShopOptions options = {}) : shop(options) {}

  /// A new customer for the shoe in `slot`, which must be the only free one.
  ClientHareket& customerFor(int slot) {
    // The spawn call takes no slot: the customer gets this shoe because no other one is free.
    // Shoes of earlier customers may still lie in their slots, as those are already spoken for.
    shop.putShoe(slot);
    ClientHareket* c = shop.spawnByCheck();
    EXPECT_NE(c, nullptr);
    return *c;
  }
  /// Walks `c` to its shelf; returns whether it now holds a desk.
  bool toShelf(ClientHareket& c) {
    // Entering the shelf volume starts the desk search. On false the customer is left searching
    // and its shoe is still in the slot.
    shop.enter(c, *shop.shelfArea);
    return c.holdsDesk();
  }
  /// Walks `c`, which holds a desk, by the queue point into its desk.
  void toDesk(ClientHareket& c) {
    // The queue comes first because passing it is what makes the desk the customer's next target.
    // _kasaNumber serves as an index here, so it may be used only after toShelf returned true.
    shop.enter(c, *shop.queue);
    shop.enter(c, *shop.desks[static_cast<std::size_t>(c._kasaNumber)].point);
  }
  static engine::Object* carryPoint(const ClientHareket& c) { return c._stackNoktasi.get(); }

  ShopWorld shop;
  void SetUp() override { shop.startGame(); }
};

// One row of the desk search. The two vectors run in parallel, one entry per desk, and their
// length also sets how many desks the shop is built with.
struct DeskCase {
  const char* name;
  std::vector<bool> active;
  std::vector<bool> reserved;
  int desk;  // -1: none found
  // The agent and "walking" states expected after the shelf, whether or not a desk was found.
  bool agentOn;
  bool walking;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name instead of
// raw bytes.
void PrintTo(const DeskCase& c, std::ostream* os) { *os << c.name; }

class CustomerDeskSearch : public CustomerAtDesk, public ::testing::WithParamInterface<DeskCase> {
 protected:
  // GetParam can be called this early because it is static and GoogleTest sets the parameter
  // before it constructs the fixture.
  CustomerDeskSearch() : CustomerAtDesk({.desks = static_cast<int>(GetParam().active.size())}) {}
};

TEST_P(CustomerDeskSearch, AtTheShelfTakesTheFirstFreeActiveDeskAndOnlyThenTheShoe) {
  const DeskCase& dc = GetParam();
  ClientHareket& c = customerFor(0);
  // Taken before the shelf step, so the same shoe can be followed from its slot to the carry
  // point.
  engine::Object& shoe = *c._alinacakAyakkabiObjesi;
  for (std::size_t k = 0; k < dc.active.size(); ++k) {
    // Desks are changed after the spawn but before the shelf, which is when the search reads them.
    shop.desks[k].point->setActive(dc.active[k]);
    shop.desks[k].occupancy->doluMu = dc.reserved[k];
  }
  // The result is ignored because rows with and without a desk both pass through here; holdsDesk
  // is checked below.
  toShelf(c);

  for (std::size_t k = 0; k < dc.active.size(); ++k) {
    // Flags may change only at the chosen desk. For FirstReserved, {true, false} with desk 1
    // becomes {true, true}; for BothReserved nothing changes.
    EXPECT_EQ(shop.desks[k].occupancy->doluMu, dc.reserved[k] || static_cast<int>(k) == dc.desk)
        << "desk " << k;
  }
  EXPECT_EQ(c._agent->enabled(), dc.agentOn);
  EXPECT_EQ(ShopWorld::flag(c, "walking"), dc.walking);
  if (dc.desk >= 0) {
    EXPECT_TRUE(c.holdsDesk());
    EXPECT_EQ(c._kasaNumber, dc.desk);
    EXPECT_FALSE(c._kasaAriyor);
    EXPECT_EQ(shoe.parent(), carryPoint(c));
    EXPECT_TRUE(ShopWorld::flag(c, "carrywalk"));
    EXPECT_EQ(c._point.get(), shop.queue);
  } else {
    EXPECT_FALSE(c.holdsDesk());
    EXPECT_TRUE(c._kasaAriyor);
    EXPECT_EQ(shoe.parent(), shop.slots[0]);
    EXPECT_EQ(c._point.get(), shop.path[0]) << "put into the shelf straight from the spawn point";
    EXPECT_FALSE(ShopWorld::flag(c, "carrywalk"));
  }
}

// The two failing rows differ on purpose. When active desks exist but are all reserved, the
// customer stops, with its agent off and "walking" cleared; when no desk is active, both stay on.
// InactiveFlagIgnored shows that an inactive desk is skipped and its flag is left set.
INSTANTIATE_TEST_SUITE_P(
    Desks, CustomerDeskSearch,
    ::testing::Values(
        DeskCase{"BothFree", {true, true}, {false, false}, 0, true, false},
        DeskCase{"FirstReserved", {true, true}, {true, false}, 1, true, false},
        DeskCase{"FirstInactive", {false, true}, {false, false}, 1, true, false},
        DeskCase{"InactiveFlagIgnored", {false, true}, {true, false}, 1, true, false},
        DeskCase{"BothReserved", {true, true}, {true, true}, -1, false, false},
        DeskCase{"NoActiveDesk", {false, false}, {false, false}, -1, true, true},
        DeskCase{
            "LastOfFour", {true, true, true, true}, {true, true, true, false}, 3, true, false}),
    [](const ::testing::TestParamInfo<DeskCase>& p) { return std::string(p.param.name); });

TEST_F(CustomerAtDesk, TwoCustomersTakeDeskZeroThenDeskOne) {
  ClientHareket& first = customerFor(0);
  ClientHareket& second = customerFor(1);
  // Neither customer goes on to its desk: the reservation made at the shelf is enough to send the
  // second one to desk 1.
  ASSERT_TRUE(toShelf(first));
  ASSERT_TRUE(toShelf(second));
  EXPECT_EQ(first._kasaNumber, 0);
  EXPECT_EQ(second._kasaNumber, 1);
}

TEST_F(CustomerAtDesk, WaitingWithNoActiveDeskTakesOneOnceItIsActivated) {
  ClientHareket& c = customerFor(0);
  for (const Desk& d : shop.desks) d.point->setActive(false);
  ASSERT_FALSE(toShelf(c));
  // A second of fruitless searching must not make the customer give up.
  shop.run(1.0f);
  EXPECT_TRUE(c._kasaAriyor);

  // Only desk 1 is switched on, so the index found also shows that desk 0 is still skipped.
  shop.desks[1].point->setActive(true);
  shop.frames(1);
  EXPECT_TRUE(c.holdsDesk());
  EXPECT_EQ(c._kasaNumber, 1);
  EXPECT_EQ(c._alinacakAyakkabiObjesi->parent(), carryPoint(c));
}

TEST_F(CustomerAtDesk, AWaitingCustomerTakesAFreedDeskOnTheNextFrameTick) {
  ClientHareket& a = customerFor(0);
  ClientHareket& b = customerFor(1);
  ClientHareket& c = customerFor(2);
  ASSERT_TRUE(toShelf(a));
  ASSERT_TRUE(toShelf(b));
  // The first two customers hold both desks, so the third has to wait at the shelf.
  ASSERT_FALSE(toShelf(c));
  EXPECT_FALSE(c._agent->enabled());
  EXPECT_FALSE(ShopWorld::flag(c, "walking"));
  EXPECT_EQ(c._alinacakAyakkabiObjesi->parent(), shop.slots[2]);

  toDesk(a);
  ASSERT_TRUE(a.hasPaid());
  // Payment frees the desk about 5 s after it starts; the guard ends the loop if that never
  // happens, and the assertion after it then reports the failure.
  int guard = 0;
  while (shop.desks[0].occupancy->doluMu && ++guard < 400) shop.frames(1);
  ASSERT_FALSE(shop.desks[0].occupancy->doluMu);
  // Freed in this frame's sequence step, after the frame ticks: nobody has taken it yet.
  EXPECT_TRUE(c._kasaAriyor);
  EXPECT_EQ(c._alinacakAyakkabiObjesi->parent(), shop.slots[2]);

  shop.frames(1);
  EXPECT_TRUE(c.holdsDesk());
  EXPECT_EQ(c._kasaNumber, 0);
  EXPECT_TRUE(shop.desks[0].occupancy->doluMu);
  EXPECT_TRUE(c._agent->enabled());
  EXPECT_EQ(c._alinacakAyakkabiObjesi->parent(), carryPoint(c));
  // _kasayaGit stays set for one frame: the search raises it on taking the desk, and the next
  // frame turns the target to the queue and clears it.
  EXPECT_TRUE(c._kasayaGit);
  shop.frames(1);
  EXPECT_EQ(c._point.get(), shop.queue);
  EXPECT_FALSE(c._kasayaGit);
}

// The waiting search reads each desk's occupancy on every frame tick; a desk point that the
// spawner lists anew is read anew.
TEST_F(CustomerAtDesk, AWaitingCustomerReadsADeskPointPutInTheListsPlace) {
  ClientHareket& c = customerFor(0);
  // With every listed desk reserved, only the point put in later can end the wait.
  for (const Desk& d : shop.desks) d.occupancy->doluMu = true;
  ASSERT_FALSE(toShelf(c));
  // These frames make sure the search has already read the old list before an entry is replaced.
  shop.frames(2);
  ASSERT_TRUE(c._kasaAriyor);

  engine::Object& point = shop.world.createObject("NewDesk");
  point.setPosition({3, 0, -4});
  siraDoluluk& occupancy = point.addComponent<siraDoluluk>();
  // Only the list entry changes. The old point stays in the world with its flag set, so a search
  // that had kept the old desk would go on waiting.
  shop.spawner->KasaPointleri[1] = point;
  shop.frames(1);
  EXPECT_TRUE(c.holdsDesk());
  EXPECT_EQ(c._kasaNumber, 1);
  EXPECT_TRUE(occupancy.doluMu);
  EXPECT_TRUE(shop.desks[1].occupancy->doluMu) << "the desk no longer listed is left as it was";
  EXPECT_EQ(c._alinacakAyakkabiObjesi->parent(), carryPoint(c));
}

// One frame's view of a paying customer, its shoe and its desk.
struct Sample {
  double t = 0.0;
  // Angle between the customer's rotation and a 45 degree turn about y, the direction it should
  // face while paying.
  float facingError = 0.0f;
  bool carrywalk = false;
  bool pickitem = false;
  bool otherPickitem = false;
  bool finishedShown = false;
  bool boxShown = false;
  engine::Vec3 shoeAt{0.0f};
  // Relative to the carry point, which stays the shoe's parent throughout: zero here means back in
  // the customer's hands, while shoeAt tells where it lies in the world.
  engine::Vec3 shoeLocal{0.0f};
  float shoeFacingError = 0.0f;
  bool onCarryPoint = false;
  int bundles = 0;
  int otherBundles = 0;
  bool deskReserved = false;
  bool returning = false;
  engine::Object* point = nullptr;
};

class CustomerPayment : public CustomerAtDesk {
 protected:
  // Four desks, so that desks beyond the second can be tested for their cashier and pile.
  CustomerPayment() : CustomerAtDesk({.desks = 4}) {}

  /// Puts `c` into its desk and samples every frame for six seconds from the payment's start.
  std::vector<Sample> pay(ClientHareket& c, engine::Animator& cashier,
                          engine::Animator& otherCashier, moneyGrubuKontrolu& pile,
                          moneyGrubuKontrolu& otherPile) {
    // The customer must already hold a desk, since its number selects the one that is watched.
    const Desk& desk = shop.desks[static_cast<std::size_t>(c._kasaNumber)];
    shop.enter(c, *shop.queue);
    EXPECT_EQ(c._point.get(), desk.point);
    // Only the position is set; the frames below let the desk's trigger notice the customer and
    // start the payment.
    c.object().setPosition(desk.point->position());
    std::vector<Sample> samples;
    // Negative means the payment has not been seen yet, which no world time can be mistaken for.
    double start = -1.0;
    const engine::Quat facing = engine::quatFromEuler({0.0f, 45.0f, 0.0f});
    // More frames than six seconds need, because those before the payment starts yield no sample.
    for (int i = 0; i < 320; ++i) {
      shop.frames(1);
      // The clock starts in the first frame that shows the payment, so the first sample has t = 0.
      if (start < 0.0 && c.hasPaid()) start = shop.world.time();
      if (start < 0.0) continue;
      engine::Object& shoe = *c._alinacakAyakkabiObjesi;
      Sample s;
      s.t = shop.world.time() - start;
      s.facingError = engine::angleBetween(c.object().rotation(), facing);
      s.carrywalk = ShopWorld::flag(c, "carrywalk");
      s.pickitem = cashier.getBool("pickitem");
      s.otherPickitem = otherCashier.getBool("pickitem");
      s.finishedShown = shoe.child(1)->activeSelf();
      s.boxShown = shoe.child(2)->activeSelf();
      s.shoeAt = shoe.position();
      s.shoeLocal = shoe.localPosition();
      s.shoeFacingError = engine::angleBetween(shoe.rotation(), facing);
      s.onCarryPoint = shoe.parent() == carryPoint(c);
      s.bundles = shop.shownBundles(pile);
      s.otherBundles = shop.shownBundles(otherPile);
      s.deskReserved = desk.occupancy->doluMu;
      s.returning = c._donuyor;
      s.point = c._point.get();
      samples.push_back(s);
    }
    return samples;
  }

  /// The first sample at or after `t` seconds from the payment's start.
  static const Sample& at(const std::vector<Sample>& samples, double t) {
    for (const Sample& s : samples) {
      // The small tolerance keeps rounding in the summed frame times from skipping to the next
      // frame. Past the end the last sample is returned, so the list must not be empty.
      if (s.t >= t - 1e-6) return s;
    }
    return samples.back();
  }
  /// Seconds from the payment's start to the first sample at or after `after` that holds
  /// `p`; -1 when none does.
  static double first(const std::vector<Sample>& samples,
                      const std::function<bool(const Sample&)>& p, double after = 0.0) {
    for (const Sample& s : samples) {
      // `after` skips stretches where the condition already held. "pickitem" is off from 0 to 2 s
      // and again from 4 s, so its end is found only by starting at 2.5.
      if (s.t >= after && p(s)) return s.t;
    }
    return -1.0;
  }
};

// Changes are seen only at frame ends and the start is itself rounded to a frame, so times match
// within this many seconds.
constexpr double kFrameSlack = 0.05;

TEST_F(CustomerPayment, FollowsTheFiveSecondTimeline) {
  ClientHareket& c = customerFor(0);
  ASSERT_TRUE(toShelf(c));
  ASSERT_EQ(c._kasaNumber, 0);
  const Desk& desk = shop.desks[0];
  const engine::Vec3 counter = desk.spots[0]->position();
  const engine::Vec3 boxed = desk.spots[2]->position();
  // Turned on the carry point, so the shoe's own turn at 4 s shows.
  c._alinacakAyakkabiObjesi->setLocalEulerAngles({0.0f, 90.0f, 0.0f});
  const std::vector<Sample> s = pay(c, *shop.cashier1, *shop.cashier2, *shop.pile1, *shop.pile2);
  ASSERT_FALSE(s.empty());
  EXPECT_TRUE(s.front().carrywalk);

  auto near = [](const engine::Vec3& a, const engine::Vec3& b) {
    return glm::distance(a, b) < 1e-3f;
  };
  // The turns ease out: still well short of the target just before their end, on it after.
  EXPECT_GT(at(s, 0.8).facingError, 0.5f);
  EXPECT_LT(at(s, 1.0).facingError, 0.05f);
  EXPECT_NEAR(first(s, [](const Sample& x) { return !x.carrywalk; }), 1.0, kFrameSlack);
  EXPECT_NEAR(first(s, [](const Sample& x) { return x.pickitem; }), 2.0, kFrameSlack);
  // The shoe reaches the counter 0.5 s after the cashier starts to pick, and its look changes to
  // the box at that same moment.
  EXPECT_NEAR(first(s, [&](const Sample& x) { return near(x.shoeAt, counter); }), 2.5, kFrameSlack);
  EXPECT_NEAR(first(s, [](const Sample& x) { return x.boxShown && !x.finishedShown; }), 2.5,
              kFrameSlack);
  EXPECT_NEAR(first(s, [&](const Sample& x) { return near(x.shoeAt, boxed); }), 3.5, kFrameSlack);
  EXPECT_NEAR(first(
                  s, [](const Sample& x) { return !x.pickitem; }, 2.5),
              4.0, kFrameSlack);
  EXPECT_NEAR(first(s, [](const Sample& x) { return x.bundles == 1; }), 4.0, kFrameSlack);
  // The search starts at 3.6, after the shoe has reached the third spot, so time spent on the
  // carry point before the counter is not taken for the return.
  EXPECT_NEAR(first(
                  s, [&](const Sample& x) { return near(x.shoeLocal, engine::Vec3(0.0f)); }, 3.6),
              4.5, kFrameSlack);
  // The shoe began 90 degrees off, so at 4.3 s it is still visibly turned and at 4.5 s it is in
  // line with the customer.
  EXPECT_GT(at(s, 4.3).shoeFacingError, 0.5f);
  EXPECT_LT(at(s, 4.5).shoeFacingError, 0.05f);
  EXPECT_NEAR(first(s, [](const Sample& x) { return !x.deskReserved; }), 5.0, kFrameSlack);
  EXPECT_NEAR(first(s, [](const Sample& x) { return x.returning; }), 5.0, kFrameSlack);
  EXPECT_NEAR(first(s, [&](const Sample& x) { return x.point == shop.path[4]; }), 5.0, kFrameSlack);
  // "carrywalk" is also on during the first second; starting at 1.5 finds its return instead.
  EXPECT_NEAR(first(
                  s, [](const Sample& x) { return x.carrywalk; }, 1.5),
              5.0, kFrameSlack);

  for (const Sample& x : s) {
    // The shoe is moved to the counter and back without changing its parent.
    ASSERT_TRUE(x.onCarryPoint) << "at " << x.t;
    EXPECT_FALSE(x.otherPickitem);
    EXPECT_EQ(x.otherBundles, 0);
  }
  EXPECT_EQ(s.back().bundles, 1);
  EXPECT_TRUE(s.back().boxShown);
}

// firstPair tells whether the first cashier and pile are expected to serve the desk.
struct DeskPairCase {
  int desk;
  bool firstPair;
};

void PrintTo(const DeskPairCase& c, std::ostream* os) { *os << "desk " << c.desk; }

class CustomerPaymentDesk : public CustomerPayment,
                            public ::testing::WithParamInterface<DeskPairCase> {};

TEST_P(CustomerPaymentDesk, DeskZeroUsesTheFirstCashierAndPileEveryOtherDeskTheSecond) {
  const DeskPairCase& dc = GetParam();
  // Every desk but the tested one is reserved, which forces the search onto it.
  for (int k = 0; k < 4; ++k)
    shop.desks[static_cast<std::size_t>(k)].occupancy->doluMu = k != dc.desk;
  ClientHareket& c = customerFor(0);
  ASSERT_TRUE(toShelf(c));
  ASSERT_EQ(c._kasaNumber, dc.desk);

  engine::Animator& cashier = dc.firstPair ? *shop.cashier1 : *shop.cashier2;
  engine::Animator& other = dc.firstPair ? *shop.cashier2 : *shop.cashier1;
  moneyGrubuKontrolu& pile = dc.firstPair ? *shop.pile1 : *shop.pile2;
  moneyGrubuKontrolu& otherPile = dc.firstPair ? *shop.pile2 : *shop.pile1;
  const std::vector<Sample> s = pay(c, cashier, other, pile, otherPile);
  EXPECT_NEAR(first(s, [](const Sample& x) { return x.pickitem; }), 2.0, kFrameSlack);
  EXPECT_NEAR(first(s, [](const Sample& x) { return x.bundles == 1; }), 4.0, kFrameSlack);
  for (const Sample& x : s) {
    EXPECT_FALSE(x.otherPickitem);
    EXPECT_EQ(x.otherBundles, 0);
  }
  EXPECT_FALSE(shop.desks[static_cast<std::size_t>(dc.desk)].occupancy->doluMu);
}

// Desk 2 shows that the pairs do not alternate: desk 0 alone uses the first.
INSTANTIATE_TEST_SUITE_P(Desks, CustomerPaymentDesk,
                         ::testing::Values(DeskPairCase{0, true}, DeskPairCase{1, false},
                                           DeskPairCase{2, false}, DeskPairCase{3, false}));

struct FlagCase {
  const char* name;
  bool animIcin;
  engine::Vec3 velocity;
  // "walking" before the tick; "run", "carryidle" and "carryrun" start opposite to what is
  // expected, so each one is seen to be set.
  bool walkingBefore;
  bool run;
  bool walking;
  bool carryidle;
  bool carryrun;
};

void PrintTo(const FlagCase& c, std::ostream* os) { *os << c.name; }

class CustomerWalkingFlags : public CustomerAtDesk,
                             public ::testing::WithParamInterface<FlagCase> {};

TEST_P(CustomerWalkingFlags, FollowTheZComponentOfTheBodysVelocity) {
  const FlagCase& fc = GetParam();
  ClientHareket& c = customerFor(0);
  // Set by hand, so the carrying flags can be tested without a trip to the shelf.
  c.AnimIcin = fc.animIcin;
  engine::Animator& anim = ShopWorld::anim(c);
  engine::Body& body = *c.object().getComponent<engine::Body>();
  anim.setBool("walking", fc.walkingBefore);
  anim.setBool("run", !fc.run);
  anim.setBool("carryidle", !fc.carryidle);
  anim.setBool("carryrun", !fc.carryrun);
  body.setVelocity(fc.velocity);
  shop.frames(1);

  EXPECT_EQ(anim.getBool("run"), fc.run);
  EXPECT_EQ(anim.getBool("walking"), fc.walking);
  EXPECT_EQ(anim.getBool("carryidle"), fc.carryidle);
  EXPECT_EQ(anim.getBool("carryrun"), fc.carryrun);

  // With the game stopped the flags freeze, whatever the body does.
  shop.game->isContinue = false;
  // The z speed is swapped between zero and non-zero, so a running game would change the flags:
  // Forward would lose "run", Still would gain it and CarryStill would lose "carryidle".
  body.setVelocity(engine::Vec3(0.0f, 0.0f, fc.velocity.z == 0.0f ? 2.0f : 0.0f));
  shop.frames(1);
  EXPECT_EQ(anim.getBool("run"), fc.run);
  EXPECT_EQ(anim.getBool("carryidle"), fc.carryidle);
}

// Either sign of z counts as running. With AnimIcin set, sideways speed does matter: it gives
// "carryrun", and "carryidle" needs a standing body.
INSTANTIATE_TEST_SUITE_P(
    Velocities, CustomerWalkingFlags,
    ::testing::Values(FlagCase{"Forward", false, {0, 0, 1}, false, true, true, false, false},
                      FlagCase{"Backward", false, {0, 0, -0.5f}, false, true, true, false, false},
                      // Sideways motion does not count; standing leaves "walking" alone.
                      FlagCase{"Sideways", false, {1, 0, 0}, true, false, true, false, false},
                      FlagCase{"Still", false, {0, 0, 0}, true, false, true, false, false},
                      FlagCase{"CarrySideways", true, {1, 0, 0}, true, false, true, false, true},
                      FlagCase{"CarryStill", true, {0, 0, 0}, true, false, true, true, false}),
    [](const ::testing::TestParamInfo<FlagCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace game::shop_test
