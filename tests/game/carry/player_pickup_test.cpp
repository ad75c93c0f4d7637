/*
 * Drives the player's bag through simulated steps and checks that the slots, the count list, the
 * kind lists, the item tags and the haptic pulses agree after a pickup. Tests put an item where
 * the character stands, or move the character to it, and call step() for the pickup itself or
 * settle() to let the landing finish too. Taking an item hangs on the report that it entered the
 * character's volume, so the order of moves and steps decides what is collected. The kind lists
 * are filled at pickup, while the count list is also rebuilt from the occupied slots after a
 * landing.
 */
#include <gtest/gtest.h>

#include "engine/physics/volume.h"
#include "game/core/GameController.h"
#include "tests/game/carry/player_bag_fixture.h"

namespace game::carrytest {
namespace {

using engine::Vec3;

// Compares component by component with a small tolerance, because positions reached through a
// landing or a layout sum need not be exact to the last bit.
void expectNear(const Vec3& actual, const Vec3& expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f);
  EXPECT_NEAR(actual.y, expected.y, 1e-4f);
  EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

// One slot is already taken by a kind 1 item, so five of the seven pile items fit: 1 + 5 = 6
// carried and 7 - 5 = 2 left on the ground.
TEST_F(PlayerBag, APileEnteringInOneStepFillsTheLowestFreeSlotsAndTheRestStayCollectable) {
  carry({1});
  std::vector<engine::Object*> pile;
  // The pile spans x 10.0 to 10.3, close enough together for one move of the player to touch it
  // whole.
  for (int i = 0; i < 7; ++i)
    pile.push_back(&item(3, {10.0f + 0.05f * static_cast<float>(i), 0.0f, 0.0f}));
  step();
  // Read before the move, so the later difference counts the pile's pickups alone, one pulse per
  // item taken.
  const auto pulses = world.haptics().pulses();

  player.object->setPosition({10.0f, 0.0f, 0.0f});
  step();

  for (std::size_t s = 0; s < player.slots.size(); ++s)
    EXPECT_EQ(player.slot(s).childCount(), 1u) << "slot " << s;
  EXPECT_EQ(bag._cantadakilerinSayisiIcinListe.size(), 6u);
  // Five, not six: the item carried from the start is kind 1 and sits in another kind's list.
  EXPECT_EQ(bag._hamPamuk.size(), 5u);
  EXPECT_EQ(world.haptics().pulses(), pulses + 5);
  int left = 0;
  for (const engine::Object* p : pile) {
    // An item without a parent was not taken and must keep the collectable tag, or a later touch
    // could not pick it up. A taken one has the other tag.
    if (p->parent() == nullptr) {
      ++left;
      EXPECT_EQ(p->tag(), kTagToplanabilirler);
    } else {
      EXPECT_EQ(p->tag(), kTagToplanamazlar);
    }
  }
  EXPECT_EQ(left, 2);
}

TEST_F(PlayerBag, AnItemCaughtInFlightStaysInTheBag) {
  // A truck's item still flying to its stacking point when the player touches it.
  engine::Object& flying = item(1, {0.0f, 0.0f, 0.0f});
  // The jump aims 30 units away. If it went on after the pickup it would pull the item out of its
  // slot, and the local position below would not be zero.
  world.tweens().jump(flying, {30.0f, 0.0f, 0.0f}, 1.0f, 1, 1.0f);
  settle();
  ASSERT_EQ(flying.parent(), &player.slot(0));
  EXPECT_EQ(flying.localPosition(), engine::Vec3(0.0f));
}

// A full bag ignores the touch and does not remember it. Freeing a slot is therefore not enough:
// the item has to leave the volume and come back to be reported again.
TEST_F(PlayerBag, AnItemTouchedWhileTheBagIsFullIsTakenOnlyAfterItEntersAgain) {
  // A single slot makes the bag full after one item.
  Character small = character("Small", {20.0f, 0.0f, 0.0f}, 1);
  ObjeToplamaPlayer& smallBag = addBag(small);
  engine::Object& first = item(1, {20.0f, 0.0f, 0.0f});
  settle();
  ASSERT_EQ(small.itemIn(0), &first);

  engine::Object& late = item(1, {20.0f, 0.0f, 0.0f});
  step();
  EXPECT_EQ(late.parent(), nullptr);

  engine::Object& away = world.createObject("Elsewhere");
  away.setPosition({50.0f, 0.0f, 0.0f});
  // Hands the kind 1 item over to another object, which empties the slot while the late item still
  // overlaps the character.
  smallBag.ListedenCikartma(1, away);
  settle();
  EXPECT_EQ(small.slot(0).childCount(), 0u);
  EXPECT_EQ(late.parent(), nullptr) << "still inside, so no new enter report";
  EXPECT_EQ(late.tag(), kTagToplanabilirler);

  late.setPosition({25.0f, 0.0f, 0.0f});
  // This step must run between the two moves. Without it the item would be back in place before
  // the world saw it outside, and no new enter report would follow.
  step();
  late.setPosition({20.0f, 0.0f, 0.0f});
  step();
  EXPECT_EQ(small.itemIn(0), &late);
  // One entry, because the first item left the list when it was handed over.
  EXPECT_EQ(smallBag._hamManda.size(), 1u);
}

// The gap depends on what lies below: 0.2 above a material and 0.9 above a shoe. From slot 0 at
// height 0.1 this gives 0.1 + 0.2 = 0.3, then 0.3 + 0.9 = 1.2 above the kind 9 shoe, then 1.2 +
// 0.2 = 1.4 above the kind 3 material.
TEST_F(PlayerBag, SlotsStackAboveMaterialsAndShoesAndItemsLandUpright) {
  player.slot(0).setLocalPosition({0.25f, 0.1f, -0.25f});
  step();
  engine::Object& tilted = item(1, player.object->position());
  // Starts rotated and at double scale, so the checks for an upright item of scale 1 show that the
  // landing resets both.
  tilted.setEulerAngles({30.0f, 45.0f, 0.0f});
  tilted.setLocalScale(Vec3(2.0f));
  settle();
  carry({9, 3, 10});

  // The first slot is the base of the stack and keeps the position it was given; the slots laid
  // out above it get x and z of zero.
  expectNear(player.slot(0).localPosition(), {0.25f, 0.1f, -0.25f});
  expectNear(player.slot(1).localPosition(), {0.0f, 0.3f, 0.0f});
  expectNear(player.slot(2).localPosition(), {0.0f, 1.2f, 0.0f});
  expectNear(player.slot(3).localPosition(), {0.0f, 1.4f, 0.0f});
  // Slot 4 is still empty, so the layout has not moved it.
  expectNear(player.slot(4).localPosition(), {0.5f, 11.0f, 0.5f});
  // The field keeps the last gap used, here the one above the kind 3 material.
  EXPECT_FLOAT_EQ(bag._playerStackNoktasiAraligi, 0.2f);
  for (std::size_t s = 0; s < 4; ++s) {
    SCOPED_TRACE(s);
    const engine::Object& carried = *player.itemIn(s);
    expectNear(carried.localPosition(), Vec3(0.0f));
    expectNear(carried.localScale(), Vec3(1.0f));
    EXPECT_LT(engine::angleBetween(carried.rotation(), engine::kIdentityRotation), 0.01f);
  }
  // After a landing the count list holds the occupied slots.
  ASSERT_EQ(bag._cantadakilerinSayisiIcinListe.size(), 4u);
  EXPECT_EQ(bag._cantadakilerinSayisiIcinListe[3].get(), &player.slot(3));
}

// The mark is the name of an item's child object. The kind is the matching template's index plus
// one, or -1 when no template matches.
struct Resolution {
  const char* mark;
  int expectedKind;
};

TEST_F(PlayerBag, KindResolutionTakesTheFirstTemplateWithTheSameMark) {
  // Kinds 3 and 5 share a mark: both resolve to 3.
  templates[4]->child(0)->setName(kMarks[2]);
  bag._stacklenebilirObjeler = templates;
  // The lower-case entry shows that marks are compared with case, and the last entry matches no
  // template at all.
  const Resolution cases[] = {
      {"HamManda", 1},   {"HamPamuk", 3},  {"IslenmisYilan", 6},
      {"Ayakkabi6", 14}, {"hammanda", -1}, {"Deri", -1},
  };
  int recorded = 0;
  for (const Resolution& c : cases) {
    SCOPED_TRACE(c.mark);
    engine::Object& thing = world.createObject("Esya");
    world.createObject(c.mark, &thing);
    bag.ListeBelirleme(thing);
    EXPECT_EQ(bag._stacklenebilirObjeSirasi, c.expectedKind);
    if (c.expectedKind > 0) {
      ++recorded;
      // Ordered by kind, so kind k is at index k - 1. The enclosing check keeps -1 from being used
      // as an index.
      const BagLogic::ObjectList* lists[] = {
          &bag._hamManda,  &bag._islenmisManda, &bag._hamPamuk,  &bag._islenmisPamuk,
          &bag._hamYilan,  &bag._islenmisYilan, &bag._hamTimsah, &bag._islenmisTimsah,
          &bag._ayakkabi1, &bag._ayakkabi2,     &bag._ayakkabi3, &bag._ayakkabi4,
          &bag._ayakkabi5, &bag._ayakkabi6};
      EXPECT_EQ(lists[c.expectedKind - 1]->back().get(), &thing);
    }
    EXPECT_EQ(bag._cantadakilerinSayisiIcinListe.size(), static_cast<std::size_t>(recorded));
  }
  // This is the list of kind 5, which stays empty because its template's mark now resolves to kind
  // 3 first.
  EXPECT_TRUE(bag._hamYilan.empty());
}

// An unknown mark does not stop the pickup: the item gets a slot, the new tag and a pulse, but
// enters no list. The count list catches up when the landing ends and the occupied slots are
// counted.
TEST_F(PlayerBag, AnItemOfNoKindIsCarriedAndCountedOnlyByTheNextLayout) {
  step();
  engine::Object& odd =
      world.instantiate(*templates[0], player.object->position(), engine::kIdentityRotation);
  odd.child(0)->setName("Deri");
  const auto pulses = world.haptics().pulses();
  step();
  EXPECT_EQ(player.itemIn(0), &odd);
  EXPECT_EQ(odd.tag(), kTagToplanamazlar);
  EXPECT_EQ(world.haptics().pulses(), pulses + 1);
  EXPECT_EQ(bag._stacklenebilirObjeSirasi, -1);
  EXPECT_TRUE(bag._cantadakilerinSayisiIcinListe.empty());
  EXPECT_TRUE(bag._hamManda.empty());
  settle();
  EXPECT_EQ(bag._cantadakilerinSayisiIcinListe.size(), 1u);
}

// Items put straight under the slots never pass through a pickup, so start-up can count them by
// slot but has no kind recorded for them.
TEST_F(PlayerBag, StartUpCountsItemsPlacedInTheSlotsButRecordsNoKind) {
  world.instantiate(*templates[0], &player.slot(0)).setLocalPosition(Vec3(0.0f));
  world.instantiate(*templates[8], &player.slot(1)).setLocalPosition(Vec3(0.0f));
  bag._cantaDuzenlemeSayaci = 0.05f;
  // Nonzero on purpose, so that the zeros checked below can only come from start-up.
  bag._playerStackNoktasiAraligi = 0.9f;
  bag._stacklenebilirObjeSirasi = 4;
  step();
  EXPECT_EQ(bag._cantadakilerinSayisiIcinListe.size(), 2u);
  EXPECT_TRUE(bag._hamManda.empty());
  EXPECT_TRUE(bag._ayakkabi1.empty());
  EXPECT_EQ(bag._stacklenebilirObjeSirasi, 0);
  EXPECT_EQ(bag._playerStackNoktasiAraligi, 0.0f);
}

// Pickup does not look at the game's running flag, so an item already overlapping is taken while
// the flag is still false.
TEST_F(PlayerBag, AnItemOverlappingAtStartIsTakenOnTheFirstStepWhileTheGameWaits) {
  auto& game = world.createObject("Game").addComponent<GameController>();
  engine::Object& waiting = item(2, player.object->position());
  step();
  EXPECT_FALSE(game.isContinue);
  EXPECT_EQ(player.itemIn(0), &waiting);
  EXPECT_EQ(bag._islenmisManda.size(), 1u);
}

// The tag decides, not the overlap: a volume with another tag stays where it is over several steps
// and causes no pulse.
TEST_F(PlayerBag, OnlyCollectableVolumesAreTaken) {
  engine::Object& carriedElsewhere = item(1, player.object->position());
  carriedElsewhere.setTag(std::string(kTagToplanamazlar));
  engine::Object& plain = world.createObject("Direk");
  plain.addComponent<engine::Volume>().setTrigger(true);
  step(3);
  EXPECT_EQ(carriedElsewhere.parent(), nullptr);
  EXPECT_EQ(plain.parent(), nullptr);
  EXPECT_TRUE(bag._cantadakilerinSayisiIcinListe.empty());
  EXPECT_EQ(world.haptics().pulses(), 0u);
}

}  // namespace
}  // namespace game::carrytest
