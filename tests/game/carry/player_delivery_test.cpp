/*
 * Runs the player's bag against input areas, frame by frame, and checks when an item leaves, which
 * one goes, where it lands and what the bag's lists hold afterwards. Stay reports from volumes
 * advance a timer; when it fires in an area, the delivery slots are searched in child order and
 * the latest carried item of the area's kind goes to the first free one. Some cases get there by
 * standing in the area and stepping, others call ListedenCikartma directly. A hand-over changes
 * lists and parents at once, but the jump takes further frames, so landing positions are compared
 * only after settle().
 */
#include <gtest/gtest.h>

#include "engine/physics/volume.h"
#include "tests/game/carry/player_bag_fixture.h"
#include "tests/game/core/event_log.h"

namespace game::carrytest {
namespace {

using engine::Vec3;

// Log lines of one attempt, matched as whole lines. The first opens the attempt, the second comes
// once for each slot looked at, the third follows a taken slot and the fourth a free one, which
// ends the search.
const std::string kAlanindayim = "TESLIMAT ALANINDAYIM";
const std::string kAriyorum = "TESLIMAT NOKTASI ARIYORUM";
const std::string kBulamadim = "TESLIMAT NOKTASI BULAMADIM";
const std::string kBuldum = "TESLIMAT NOKTASI BULDUM";

// Ten units from the origin, where carry() picks items up, so loading the bag makes no stay
// reports in the area and cannot start a delivery early.
const Vec3 kAreaPlace{0.0f, 0.0f, 10.0f};

TEST_F(PlayerBag, WithOnlyTheAreaReportingAnAttemptComesOnEverySixthStay) {
  const Area a = area(1, kAreaPlace, 2);
  step();
  takeLog();
  standIn(a);
  step();  // enter
  // Running totals, one entry per stay, so the expected list shows the very stay on which an
  // attempt happens and not just how many there were.
  std::vector<std::size_t> attempts;
  std::size_t total = 0;
  for (int stay = 1; stay <= 18; ++stay) {
    step();
    total += countLines(takeLog(), kAlanindayim);
    attempts.push_back(total);
  }
  // The entering step does not count as a stay. The total rises at the 6th, 12th and 18th stay, so
  // the timer starts over after each attempt.
  const std::vector<std::size_t> expected = {0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 3};
  EXPECT_EQ(attempts, expected);
}

TEST_F(PlayerBag, EveryVolumeThePlayerStaysInAdvancesTheDeliveryTimer) {
  // Made before the area, so its report comes first in each step.
  engine::Object& lamp = world.createObject("Isik");
  lamp.setPosition(kAreaPlace);
  lamp.addComponent<engine::Volume>().setTrigger(true);
  const Area a = area(1, kAreaPlace, 2);
  step();
  standIn(a);
  step();
  takeLog();
  // Two volumes over 12 steps give 24 stay reports, and one attempt per six reports makes 4; the
  // area alone would give 2. With the lamp reporting first, the area's reports are the even ones,
  // so the 6th, 12th, 18th and 24th all fall on the area.
  step(12);
  EXPECT_EQ(countLines(takeLog(), kAlanindayim), 4u);
}

struct SearchCase {
  const char* name;
  // One entry per delivery slot, giving the number of objects already in it; the length of the
  // list is also the number of slots the area gets.
  std::vector<int> childrenPerSlot;
  std::vector<std::string> log;
  int chosen;  // delivery slot index, -1 for none
};

class EmptyBagAttempt : public PlayerBag, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(EmptyBagAttempt, LogsItsSearchAndPulsesOnlyWhenASlotIsFree) {
  const SearchCase& c = GetParam();
  const Area a = area(3, kAreaPlace, static_cast<int>(c.childrenPerSlot.size()));
  for (std::size_t s = 0; s < c.childrenPerSlot.size(); ++s) {
    for (int k = 0; k < c.childrenPerSlot[s]; ++k) world.createObject("Dolu", a.deliverySlots[s]);
  }
  // The entering step and its log are out of the way before measuring, so the six steps below hold
  // exactly one attempt and the whole log can be compared with the expected lines.
  step();
  standIn(a);
  step();
  takeLog();
  const auto pulses = world.haptics().pulses();
  step(6);

  EXPECT_EQ(takeLog(), c.log);
  if (c.chosen < 0) {
    // A failed search leaves no trace in the bag: no pulse, no target slot, and the recorded kind
    // stays at its initial 0.
    EXPECT_EQ(world.haptics().pulses(), pulses);
    EXPECT_EQ(bag._gonderilecekKonum.get(), nullptr);
    EXPECT_EQ(bag._stacklenebilirObjeSirasi, 0);
  } else {
    // The bag is empty, yet a free slot is enough for the pulse, the target and the area's kind 3
    // to be recorded. The slot itself stays empty because there is nothing to hand over.
    EXPECT_EQ(world.haptics().pulses(), pulses + 1);
    EXPECT_EQ(bag._gonderilecekKonum.get(), a.deliverySlots[static_cast<std::size_t>(c.chosen)]);
    EXPECT_EQ(bag._stacklenebilirObjeSirasi, 3);
    EXPECT_EQ(a.deliverySlots[static_cast<std::size_t>(c.chosen)]->childCount(), 0u);
  }
  // Child 1 of the container is not a delivery slot, so the search has to start at child 2 even
  // though child 1 is empty.
  EXPECT_EQ(a.container->child(1)->childCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Slots, EmptyBagAttempt,
    ::testing::Values(
        SearchCase{"AllFree", {0, 0, 0}, {kAlanindayim, kAriyorum, kBuldum}, 0},
        SearchCase{
            "FirstTaken", {1, 0, 0}, {kAlanindayim, kAriyorum, kBulamadim, kAriyorum, kBuldum}, 1},
        SearchCase{"TwoChildrenCountAsTaken",
                   {2, 1, 0},
                   {kAlanindayim, kAriyorum, kBulamadim, kAriyorum, kBulamadim, kAriyorum, kBuldum},
                   2},
        SearchCase{
            "AllTaken", {1, 2}, {kAlanindayim, kAriyorum, kBulamadim, kAriyorum, kBulamadim}, -1},
        SearchCase{"NoDeliverySlots", {}, {kAlanindayim}, -1}),
    [](const ::testing::TestParamInfo<SearchCase>& param) {
      // The name becomes part of the test's name, so it must be unique in the list and made of
      // letters and digits.
      return std::string(param.param.name);
    });

TEST_F(PlayerBag, DeliverySlotsFillInChildOrderWithTheLatestItemFirst) {
  const std::vector<engine::Object*> hides = carry({1, 1, 1, 1});
  const Area a = area(1, kAreaPlace, 3);
  standIn(a);
  // Three slots take three of the four hides, newest first, so the bag stops at hides[0] until a
  // slot is freed.
  ASSERT_TRUE(stepUntil([&] { return bag._hamManda.size() == 1; }));
  settle();
  EXPECT_EQ(a.deliverySlots[0]->child(0), hides[3]);
  EXPECT_EQ(a.deliverySlots[1]->child(0), hides[2]);
  EXPECT_EQ(a.deliverySlots[2]->child(0), hides[1]);
  EXPECT_EQ(hides[3]->tag(), kTagToplanamazlar);
  const Vec3 landed = hides[3]->position() - a.deliverySlots[0]->position();
  EXPECT_LT(glm::length(landed), 1e-4f);
  EXPECT_EQ(bag._cantadakilerinSayisiIcinListe.size(), 1u);
  EXPECT_EQ(player.itemIn(0), hides[0]);

  // The machine takes the middle item; that slot is filled again before any other.
  world.destroy(*hides[2]);
  ASSERT_TRUE(stepUntil([&] { return bag._hamManda.empty(); }));
  EXPECT_EQ(a.deliverySlots[1]->child(0), hides[0]);
  EXPECT_TRUE(bag._cantadakilerinSayisiIcinListe.empty());
}

TEST_F(PlayerBag, HidesLeaveFromTheTopAndTheShoesBetweenThemMoveDown) {
  // From slot 0 up the column is hide, shoeA, hide, shoeB, hide. Each hide that leaves pulls down
  // only what lies above it: the first moves nothing, the second brings shoeB from slot 3 to 2,
  // the third brings shoeA to 0 and shoeB to 1.
  const std::vector<engine::Object*> column = carry({1, 9, 1, 9, 1});
  engine::Object* const shoeA = column[1];
  engine::Object* const shoeB = column[3];
  const Area a = area(1, kAreaPlace, 5);
  standIn(a);

  ASSERT_TRUE(stepUntil([&] { return bag._hamManda.size() == 2; }));
  EXPECT_EQ(a.deliverySlots[0]->child(0), column[4]);
  EXPECT_EQ(player.itemIn(3), shoeB);
  EXPECT_EQ(player.slot(4).childCount(), 0u);

  ASSERT_TRUE(stepUntil([&] { return bag._hamManda.size() == 1; }));
  EXPECT_EQ(a.deliverySlots[1]->child(0), column[2]);
  EXPECT_EQ(player.itemIn(0), column[0]);
  EXPECT_EQ(player.itemIn(1), shoeA);
  EXPECT_EQ(player.itemIn(2), shoeB);
  EXPECT_EQ(player.slot(3).childCount(), 0u);

  ASSERT_TRUE(stepUntil([&] { return bag._hamManda.empty(); }));
  EXPECT_EQ(a.deliverySlots[2]->child(0), column[0]);
  EXPECT_EQ(player.itemIn(0), shoeA);
  EXPECT_EQ(player.itemIn(1), shoeB);
  EXPECT_EQ(player.slot(2).childCount(), 0u);
  // Checked in the frame of the last hand-over, with no settle(): a shoe that moves down is put at
  // its new slot's origin at once, without a jump.
  EXPECT_EQ(shoeA->localPosition(), Vec3(0.0f));
  EXPECT_EQ(bag._cantadakilerinSayisiIcinListe.size(), 2u);
  EXPECT_EQ(bag._ayakkabi1.size(), 2u);

  // Thirty more stays leave time for five attempts with free slots and only shoes in the bag.
  step(30);
  EXPECT_EQ(a.deliverySlots[3]->childCount(), 0u) << "shoes are not what this area takes";
}

// Each hand-over is heard with the kind and where it went (a shoe to a shelf's area, a
// material to a machine's), at the delivery slot; a kind not carried hands nothing over.
TEST_F(PlayerBag, EveryHandOverIsHeardWithItsKindAndPlace) {
  events_test::EventLog log(world);
  carry({1, 9});
  const Area machine = area(1, kAreaPlace, 2);
  const Area shelf = area(9, {10.0f, 0.0f, 0.0f}, 2);
  standIn(machine);
  ASSERT_TRUE(stepUntil([&] { return bag._hamManda.empty(); }));
  standIn(shelf);
  ASSERT_TRUE(stepUntil([&] { return bag._ayakkabi1.empty(); }));
  // No item of kind 3 is carried, so this direct call must not add a third event to the two
  // counted below.
  bag.ListedenCikartma(3, *shelf.deliverySlots[1]);
  step(10);

  const auto heard = log.of(GameEventKind::ItemDelivered);
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[0].event.itemKind, 1);
  EXPECT_EQ(heard[0].event.place, DeliveryPlace::MachineInput);
  EXPECT_EQ(heard[0].event.object, machine.deliverySlots[0]);
  // The reported position is that of the receiving slot, not of the item, which is still at the
  // start of its jump when the event is raised.
  EXPECT_EQ(heard[0].event.position, machine.deliverySlots[0]->position());
  EXPECT_EQ(heard[1].event.itemKind, 9);
  EXPECT_EQ(heard[1].event.place, DeliveryPlace::Shelf);
  EXPECT_EQ(heard[1].event.object, shelf.deliverySlots[0]);
  EXPECT_LT(heard[0].event.time, heard[1].event.time);
}

TEST_F(PlayerBag, ShoesMovedDownKeepTheSlotHeightsUntilTheNextLanding) {
  const std::vector<engine::Object*> column = carry({5, 1, 9, 9});
  // A slot's height is the sum of what lies below it: 0.2 for each of the materials here and 0.9
  // for a shoe. Kinds 5, 1, 9 give 0.2, 0.4 and 0.4 + 0.9 = 1.3.
  EXPECT_NEAR(player.slot(1).localPosition().y, 0.2f, 1e-4f);
  EXPECT_NEAR(player.slot(2).localPosition().y, 0.4f, 1e-4f);
  EXPECT_NEAR(player.slot(3).localPosition().y, 1.3f, 1e-4f);
  const Area a = area(1, kAreaPlace, 2);
  standIn(a);
  ASSERT_TRUE(stepUntil([&] { return bag._hamManda.empty(); }));
  settle();

  EXPECT_EQ(player.itemIn(1), column[2]);
  EXPECT_EQ(player.itemIn(2), column[3]);
  EXPECT_EQ(player.slot(3).childCount(), 0u);
  // The shoes now lie in slots 1 and 2, but the heights are still those worked out for the hide in
  // slot 1.
  EXPECT_NEAR(player.slot(1).localPosition().y, 0.2f, 1e-4f);
  EXPECT_NEAR(player.slot(2).localPosition().y, 0.4f, 1e-4f);
  EXPECT_EQ(bag._cantadakilerinSayisiIcinListe.size(), 3u);

  // The next landing spaces the column for what lies in it now.
  item(3, player.object->position());
  settle();
  // The column is now 5, 9, 9, 3, so slot 2 is at 0.2 + 0.9 = 1.1 and slot 3 at 1.1 + 0.9 = 2.0.
  EXPECT_NEAR(player.slot(2).localPosition().y, 1.1f, 1e-4f);
  EXPECT_NEAR(player.slot(3).localPosition().y, 2.0f, 1e-4f);
}

TEST_F(PlayerBag, ItemsPlacedByTheSceneCannotBeDelivered) {
  // Put straight into the slot without a pickup. The bag counts it, and the attempt finds a free
  // delivery slot, but being counted is not enough for an item to be handed over.
  world.instantiate(*templates[0], &player.slot(0)).setLocalPosition(Vec3(0.0f));
  const Area a = area(1, kAreaPlace, 2);
  step();
  standIn(a);
  step(14);
  EXPECT_EQ(bag._cantadakilerinSayisiIcinListe.size(), 1u);
  EXPECT_EQ(player.slot(0).childCount(), 1u);
  EXPECT_EQ(a.deliverySlots[0]->childCount(), 0u);
  EXPECT_EQ(bag._gonderilecekKonum.get(), a.deliverySlots[0]);
}

TEST_F(PlayerBag, AHandOverDuringThePickupJumpStillLandsInTheDeliverySlot) {
  engine::Object& target = world.createObject("Teslim");
  target.setPosition({0.0f, 0.0f, 6.0f});
  target.setEulerAngles({0.0f, 90.0f, 0.0f});
  engine::Object& hide = item(1, player.object->position());
  // One step parents the hide to slot 0 while its 0.2 s jump is still running, so the hand-over
  // below interrupts that jump.
  step();
  ASSERT_EQ(player.itemIn(0), &hide);
  bag.ListedenCikartma(1, target);
  EXPECT_EQ(hide.parent(), &target);
  EXPECT_TRUE(bag._hamManda.empty());
  EXPECT_TRUE(bag._cantadakilerinSayisiIcinListe.empty());
  settle();
  EXPECT_EQ(hide.parent(), &target);
  EXPECT_LT(glm::length(hide.localPosition()), 1e-4f);
  // The target is turned by 90 degrees, so this shows that the item ends upright in the world and
  // does not take on the slot's rotation.
  EXPECT_LT(engine::angleBetween(hide.rotation(), engine::kIdentityRotation), 0.01f);
  // The interrupted pickup must not add the hide to the count later, when its landing would have
  // come.
  EXPECT_TRUE(bag._cantadakilerinSayisiIcinListe.empty());
}

TEST_F(PlayerBag, AHandOverOfAKindNotCarriedOnlyRecordsTheKind) {
  engine::Object& target = world.createObject("Teslim");
  const std::vector<engine::Object*> carried = carry({1});
  // Kind 7 is valid but not carried; 0, 15 and -1 lie outside the kinds 1 to 14. All must leave
  // the carried hide and the target alone.
  for (const int kind : {7, 0, 15, -1}) {
    SCOPED_TRACE(kind);
    bag.ListedenCikartma(kind, target);
    EXPECT_EQ(bag._stacklenebilirObjeSirasi, kind);
    EXPECT_EQ(player.itemIn(0), carried[0]);
    EXPECT_EQ(target.childCount(), 0u);
  }
}

TEST_F(PlayerBag, AnInputAreaVolumeWithoutAnAreaOrContainerHandsNothingOver) {
  carry({1});
  engine::Object& bareTag = world.createObject("YarimAlan");
  bareTag.setTag(std::string(kTagGirisAlani));
  bareTag.setPosition(kAreaPlace);
  bareTag.addComponent<engine::Volume>().setTrigger(true);
  // Has the area component and asks for the carried kind, but has no parent, so there is no
  // container to look for delivery slots in. The volume above has the tag alone.
  engine::Object& loose = world.createObject("KopukAlan");
  loose.setTag(std::string(kTagGirisAlani));
  loose.setPosition(kAreaPlace);
  loose.addComponent<engine::Volume>().setTrigger(true);
  loose.addComponent<MakineGirisStackAlanlariKontrol>()._stacklenecekObjeNumarasi = 1;
  player.object->setPosition(kAreaPlace);
  step(20);
  EXPECT_EQ(bag._hamManda.size(), 1u);
  // Proves that attempts did run, so the hide was kept because nothing could take it and not
  // because the timer stood still.
  EXPECT_GT(countLines(takeLog(), kAlanindayim), 0u);
}

}  // namespace
}  // namespace game::carrytest
