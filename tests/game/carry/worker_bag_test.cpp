/*
 * Checks the worker's bag, which differs from the player's in that it takes items on repeated stay
 * reports, paced by a timer, instead of at the first touch. The timer is shared by whatever
 * overlaps the worker, so the number of volumes present changes how fast items are taken. The
 * later tests follow an item on to its delivery, to the search for a kind to deliver, and to a
 * copied worker that must use its own slots and lists.
 */
#include <gtest/gtest.h>

#include "engine/physics/volume.h"
#include "game/carry/WorkerEsyaToplama.h"
#include "tests/game/carry/bag_fixture.h"

namespace game::carrytest {
namespace {

using engine::Vec3;

// Sets up one worker at the origin with six slots. The worker has to be declared before the bag,
// whose initializer uses it.
class WorkerBag : public BagWorld {
 protected:
  Character worker = character("Worker", Vec3(0.0f), 6);
  WorkerEsyaToplama& bag = addBag(worker);

  // Gives the new component its slots and templates before a step runs, because start-up already
  // counts what the slots hold.
  WorkerEsyaToplama& addBag(const Character& c) {
    auto& b = c.object->addComponent<WorkerEsyaToplama>();
    b._clientStackAlanlari = c.slots;
    b._stacklenebilirObjeler = templates;
    return b;
  }
};

// Each stay adds 0.02 s and the sum must pass 0.1 s. Five stays reach just 0.10, so the sixth, at
// 0.12, takes the item and sets the timer back to zero.
TEST_F(WorkerBag, OneCollectableVolumeIsTakenOnItsSixthStayReport) {
  engine::Object& hide = item(1, worker.object->position());
  step(6);  // the enter report, then five stays
  EXPECT_EQ(hide.parent(), nullptr);
  EXPECT_EQ(world.haptics().pulses(), 0u);
  step();
  EXPECT_EQ(worker.itemIn(0), &hide);
  EXPECT_EQ(hide.tag(), kTagToplanamazlar);
  EXPECT_EQ(bag._hamManda.size(), 1u);
  EXPECT_EQ(bag._clientCantadakilerinSayisiIcinListe.size(), 1u);
  EXPECT_EQ(world.haptics().pulses(), 1u);
  EXPECT_EQ(bag._cantaDuzenlemeSayaci2, 0.0f);
}

TEST_F(WorkerBag, AmongManyCollectableVolumesItTakesAnItemNearlyEveryStep) {
  // Eight stay reports add 8 x 0.02 = 0.16 s within one step, so the 0.1 s wait can run out in
  // every step while enough volumes overlap.
  for (int i = 0; i < 8; ++i) item(4 + i % 3, worker.object->position());
  step();
  step(6);
  // One lone item would need all six of these steps.
  EXPECT_GE(bag._clientCantadakilerinSayisiIcinListe.size(), 5u);
  EXPECT_EQ(world.haptics().pulses(), bag._clientCantadakilerinSayisiIcinListe.size());
}

// The third step of stays brings the timer to 0.12, but on the sign's report, which takes nothing
// and resets nothing. In the next step the item reports first, finds the wait over and is taken.
TEST_F(WorkerBag, AReportThatIsNotCollectableAdvancesThePickupTimerWithoutTakingOrRestartingIt) {
  engine::Object& hide = item(1, worker.object->position());
  // Made after the item, so its report comes second in each step.
  engine::Object& sign = world.createObject("Tabela");
  sign.addComponent<engine::Volume>().setTrigger(true);
  step(4);  // enter, then three steps of two stays: the sign's sixth report crosses 0.1 s
  EXPECT_EQ(hide.parent(), nullptr);
  EXPECT_GT(bag._cantaDuzenlemeSayaci2, 0.1f);
  step();
  EXPECT_EQ(worker.itemIn(0), &hide);
  // The pickup put the timer at zero, and the sign's report later in the same step added 0.02
  // again.
  EXPECT_NEAR(bag._cantaDuzenlemeSayaci2, 0.02f, 1e-6f);
}

TEST_F(WorkerBag, DeliversSilentlyIntoTheFirstFreeSlots) {
  engine::Object& first = item(4, worker.object->position());
  // Seven steps are enough for a lone item, so the first is in the bag before the second exists.
  // That fixes their order in the kind list.
  step(8);
  engine::Object& second = item(4, worker.object->position());
  step(10);
  ASSERT_EQ(bag._islenmisPamuk.size(), 2u);
  const Area a = area(4, {0.0f, 0.0f, 10.0f}, 3);
  step();
  // Empties the log, so that the check at the end covers the delivery alone.
  takeLog();
  const auto pulses = world.haptics().pulses();

  worker.object->setPosition(a.container->position());
  step(20);
  EXPECT_TRUE(bag._islenmisPamuk.empty());
  EXPECT_TRUE(bag._clientCantadakilerinSayisiIcinListe.empty());
  // The item picked up last is handed over first, so the second one gets the first delivery slot.
  EXPECT_EQ(a.deliverySlots[0]->child(0), &second);
  EXPECT_EQ(a.deliverySlots[1]->child(0), &first);
  // The third attempt finds a free slot too and records it, with nothing left to hand over.
  EXPECT_EQ(bag._gonderilecekKonum.get(), a.deliverySlots[2]);
  EXPECT_EQ(bag._stacklenebilirObjeSirasi, 4);
  EXPECT_TRUE(takeLog().empty());
  EXPECT_EQ(world.haptics().pulses(), pulses);
}

// The carried kinds are listed in the order they are recorded; -1 means that there is nothing to
// deliver.
struct FinderCase {
  std::vector<int> carried;
  int expected;
};

// The search goes by kind number, not by pickup order: carrying 8 and then 5 gives 5. Kinds 1 to 3
// are passed over, so a bag with just those gives -1.
TEST_F(WorkerBag, TheFinderNamesTheFirstCarriedKindFromFourOn) {
  const FinderCase cases[] = {
      {{}, -1},        {{9, 4}, 4}, {{2}, -1},      {{3, 14}, 14},
      {{1, 2, 3}, -1}, {{8, 5}, 5}, {{13, 12}, 12}, {{1, 11}, 11},
  };
  for (const FinderCase& c : cases) {
    // A new component for each case, so kinds recorded in an earlier case cannot affect the
    // result.
    auto& finder = world.createObject("Isci").addComponent<WorkerEsyaToplama>();
    finder._stacklenebilirObjeler = templates;
    std::string trace;
    for (const int kind : c.carried) {
      // Called directly and without a step, which fills the kind lists but puts nothing in a slot.
      finder.ListeBelirleme(item(kind, {0.0f, -50.0f, 0.0f}));
      trace += std::to_string(kind) + " ";
    }
    SCOPED_TRACE("carrying " + trace);
    EXPECT_EQ(finder.WorkerAIDoluCantaHedefBulma(), c.expected);
  }
}

TEST_F(WorkerBag, StartUpClearsTheTimersAndCountsItemsPlacedInTheSlots) {
  // A template of kind 4, which the finder would name if start-up recorded kinds.
  world.instantiate(*templates[3], &worker.slot(0)).setLocalPosition(Vec3(0.0f));
  bag._cantaDuzenlemeSayaci = 0.07f;
  bag._cantaDuzenlemeSayaci2 = 0.09f;
  bag._playerStackNoktasiAraligi = 0.2f;
  bag._stacklenebilirObjeSirasi = 9;
  step();
  EXPECT_EQ(bag._cantaDuzenlemeSayaci, 0.0f);
  EXPECT_EQ(bag._cantaDuzenlemeSayaci2, 0.0f);
  EXPECT_EQ(bag._playerStackNoktasiAraligi, 0.0f);
  EXPECT_EQ(bag._stacklenebilirObjeSirasi, 0);
  EXPECT_EQ(bag._clientCantadakilerinSayisiIcinListe.size(), 1u);
  EXPECT_EQ(bag.WorkerAIDoluCantaHedefBulma(), -1) << "a placed item is not in any kind list";
}

// The copy's slot references must point to its own children. If they still led to the original's
// slots, the shoe would end up under the wrong worker.
TEST_F(WorkerBag, ACopiedWorkerFillsItsOwnBag) {
  world.markTemplate(*worker.object);
  engine::Object& copy =
      world.instantiate(*worker.object, {30.0f, 0.0f, 0.0f}, engine::kIdentityRotation);
  auto* copied = copy.getComponent<WorkerEsyaToplama>();
  ASSERT_NE(copied, nullptr);
  // Placed 30 units from the original worker, so only the copy can reach it.
  engine::Object& shoe = item(12, copy.position());
  step(10);
  settle();
  ASSERT_EQ(copied->_ayakkabi4.size(), 1u);
  EXPECT_EQ(shoe.parent(), copied->_clientStackAlanlari[0].get());
  EXPECT_TRUE(shoe.parent()->isChildOf(copy));
  EXPECT_EQ(copied->_clientCantadakilerinSayisiIcinListe.size(), 1u);
  EXPECT_TRUE(bag._ayakkabi4.empty());
  EXPECT_TRUE(bag._clientCantadakilerinSayisiIcinListe.empty());
  EXPECT_EQ(copied->WorkerAIDoluCantaHedefBulma(), 12);
}

}  // namespace
}  // namespace game::carrytest
