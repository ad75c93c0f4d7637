/*
 * These tests drive a component that watches a row of slots, each holding at most one counted
 * item, in a simulated world stepped frame by frame. On its first frame it either writes empty
 * keys or rebuilds the slots from saved template numbers. On later frames it holds lone items
 * upright, counts them and writes the label, while the keys are rewritten only when the walker
 * enters or leaves the trigger volume. Slots, saved keys and the initialised flag must therefore
 * be in place before a test's first world.frame. Most tests share the InputArea fixture; the label
 * table builds a fresh world per case.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/text.h"
#include "game/core/keys.h"
#include "game/production/MakineGirisStackAlanlariKontrol.h"
#include "production_fixture.h"

namespace game {
namespace {

using testing::kStep;
using testing::makeItem;
using testing::makeTemplates;
using testing::markOf;

constexpr std::string_view kPrefix = "Press";

// An area container at the origin: child 0 bears the area and its trigger volume, child 1
// the count label, children 2.. the slots. A walker waits outside the volume.
struct InputArea : ::testing::Test, testing::ProductionWorld {
  std::vector<engine::Ref<engine::Object>> templates = makeTemplates(world);
  // Members initialise in declaration order, and that order fixes the child indexes: the area
  // object becomes child 0 and the label child 1. Swapping the two declarations would swap their
  // places under the container.
  engine::Object& container = world.createObject("Area");
  engine::Object& areaObject = world.createObject("Input", &container);
  MakineGirisStackAlanlariKontrol& area =
      areaObject.addComponent<MakineGirisStackAlanlariKontrol>();
  engine::Text& label = world.createObject("Label", &container).addComponent<engine::Text>();
  engine::Object& walker = world.createObject("Walker");
  std::vector<engine::Object*> slots;

  InputArea() {
    areaObject.setTag("GirisAlani");
    testing::addVolume(areaObject, 2.0f);
    walker.setPosition({20, 0, 0});
    testing::addVolume(walker, 1.0f);
    // The store helpers below build their keys from the same prefix, so this name and kPrefix have
    // to stay equal or the tests would read keys the component does not write.
    area._makineAdi = std::string(kPrefix);
    area._adetText = label;
    area._adetYazilacak = true;
    // This copies the vector, so a test may resize or extend the component's list while the
    // fixture's own list stays whole.
    area._stackObjesi = templates;
    area._stacklenecekObjeNumarasi = 1;
    // Log lines are kept in memory because the restore tests read them back to see which numbers
    // were handled, and in what order.
    world.log().toMemory(true);
  }

  // Call this once per test, before the first frame. Names and x positions restart at 0 on each
  // call, so a second call would lay new slots over the old ones.
  void addSlots(int n) {
    for (int i = 0; i < n; ++i) {
      engine::Object& slot = world.createObject("Slot" + std::to_string(i), &container);
      slot.setLocalPosition({static_cast<float>(i), 0, 4});
      slots.push_back(&slot);
      area._girisSirasi1.emplace_back(slot);
    }
  }
  int slotKey(int i) { return store().getInt(keys::inputAreaSlot(kPrefix, i)); }
  void record(int i, int value) { store().setInt(keys::inputAreaSlot(kPrefix, i), value); }
  // Without this flag the first frame treats the area as new and writes -1 to the slot keys, so a
  // test that wants its recorded numbers restored must set it beforehand.
  void markInitialised() { store().setInt(keys::inputAreaInitialised(kPrefix), 1); }
  void walkTo(const engine::Vec3& p) {
    walker.setPosition(p);
    world.frame(kStep);
    world.frame(kStep);
  }
};

TEST_F(InputArea, FirstStartWritesEverySlotEmptyAndRestoresNothing) {
  addSlots(3);
  world.frame(kStep);
  EXPECT_EQ(store().getInt(keys::inputAreaInitialised(kPrefix)), 1);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(slotKey(i), -1) << i;
    EXPECT_EQ(slots[i]->childCount(), 0u) << i;
  }
  // Restoring a slot logs its number, so an empty log shows that no restore was tried.
  EXPECT_TRUE(world.log().lines().empty());
}

TEST_F(InputArea, RestoresRecordedTemplatesShoesWithTheirFinishedLook) {
  addSlots(5);
  markInitialised();
  // The values straddle the point where the look changes: 3 and 7 keep child 0 active, while 8 and
  // 13 switch to child 1. The -1 marks an empty slot, which must stay empty and log nothing.
  const std::vector<int> recorded = {3, -1, 7, 8, 13};
  for (int i = 0; i < 5; ++i) record(i, recorded[i]);
  world.frame(kStep);

  EXPECT_EQ(slots[1]->childCount(), 0u);
  for (int i : {0, 2, 3, 4}) {
    SCOPED_TRACE(i);
    // This has to be an ASSERT, since the next line dereferences the child.
    ASSERT_EQ(slots[i]->childCount(), 1u);
    const engine::Object& copy = *slots[i]->child(0);
    // The name of an item's first child tells its kind; the same mark is what recording later
    // matches against the templates.
    EXPECT_EQ(copy.child(0)->name(), markOf(recorded[i]));
    EXPECT_FALSE(copy.isTemplate());
    EXPECT_EQ(slotKey(i), recorded[i]);
  }
  for (int i : {0, 2}) EXPECT_TRUE(slots[i]->child(0)->child(0)->activeSelf()) << i;
  for (int i : {3, 4}) {
    EXPECT_FALSE(slots[i]->child(0)->child(0)->activeSelf()) << i;
    EXPECT_TRUE(slots[i]->child(0)->child(1)->activeSelf()) << i;
    EXPECT_FALSE(slots[i]->child(0)->child(2)->activeSelf()) << i;
  }
  EXPECT_EQ(world.log().lines(), (std::vector<std::string>{"3", "7", "8", "13"}));
}

// Templates may change between versions: a stale index or a template without the children
// the restore expects must leave the slot sound.
TEST_F(InputArea, RestoreSurvivesStaleIndicesAndTemplatesWithoutLooks) {
  // One template has no children at all and the other has only its marked first child, so neither
  // offers the second look that numbers from 8 up normally switch to.
  engine::Object& bare = world.createObject("bare");
  engine::Object& oneLook = world.createObject("oneLook");
  world.createObject(markOf(9), &oneLook);
  world.markTemplate(bare);
  world.markTemplate(oneLook);
  // Keeping templates 0 to 7 makes the next three entries land at 8 (bare), 9 (oneLook) and 10 (an
  // empty reference). The list then has 11 entries, so the recorded 14 lies past its end.
  area._stackObjesi.resize(8);
  area._stackObjesi.emplace_back(bare);
  area._stackObjesi.emplace_back(oneLook);
  area._stackObjesi.emplace_back();
  addSlots(4);
  markInitialised();
  record(0, 14);
  record(1, 9);
  record(2, 8);
  record(3, 10);
  world.frame(kStep);

  EXPECT_EQ(slots[0]->childCount(), 0u);
  EXPECT_EQ(slots[3]->childCount(), 0u);
  ASSERT_EQ(slots[1]->childCount(), 1u);
  // With no second child to switch to, the only look must stay active, or the restored item would
  // be invisible.
  EXPECT_TRUE(slots[1]->child(0)->child(0)->activeSelf());
  ASSERT_EQ(slots[2]->childCount(), 1u);
  EXPECT_EQ(slots[2]->child(0)->childCount(), 0u);
  const std::vector<std::string>& lines = world.log().lines();
  // Each recorded number logs itself, and the two that cannot be restored log one more line naming
  // the number: 2 for 14, 1 for 9, 1 for 8 and 2 for 10 make six.
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "14");
  EXPECT_NE(lines[1].find("14"), std::string::npos);
  EXPECT_EQ(lines[2], "9");
  EXPECT_EQ(lines[3], "8");
  EXPECT_EQ(lines[4], "10");
  EXPECT_NE(lines[5].find("10"), std::string::npos);

  // The child-less copy matches no template when recorded: its key stays.
  walkTo({0, 0, 0});
  EXPECT_EQ(slotKey(2), 8);
  EXPECT_EQ(slotKey(1), 9);
  EXPECT_EQ(slotKey(0), -1);
}

// One row of the label table: the first `occupied` slots get one item, the next `doubled` slots
// get two, and the rest stay empty. `written` switches the label output on or off.
struct LabelCase {
  int slots;
  int occupied;
  int doubled;
  bool written;
  std::string expected;
};

TEST(InputAreaLabel, CountsSlotsHoldingExactlyOneItem) {
  // The 12/10 row shows that the count is not capped at the 10 in the text, and the last row that
  // a switched-off label keeps its old text.
  const std::vector<LabelCase> cases = {
      {3, 0, 0, true, "0/10"},
      {13, 12, 0, true, "12/10"},
      {3, 1, 1, true, "1/10"},
      {3, 2, 0, false, "unchanged"},
  };
  for (const LabelCase& c : cases) {
    SCOPED_TRACE(c.expected);
    testing::ProductionWorld w;
    engine::Object& container = w.world.createObject("Area");
    auto& area =
        w.world.createObject("Input", &container).addComponent<MakineGirisStackAlanlariKontrol>();
    auto& label = w.world.createObject("Label", &container).addComponent<engine::Text>();
    label.setText("unchanged");
    area._makineAdi = "L";
    area._adetText = label;
    area._adetYazilacak = c.written;
    for (int i = 0; i < c.slots; ++i) {
      engine::Object& slot = w.world.createObject("Slot", &container);
      area._girisSirasi1.emplace_back(slot);
      if (i < c.occupied + c.doubled) makeItem(w.world, 0, &slot);
      // For the row with 1 occupied and 1 doubled, slot 0 passes only the first test and gets one
      // item, slot 1 passes both and gets two, and slot 2 gets none, so the count is 1.
      if (i >= c.occupied && i < c.occupied + c.doubled) makeItem(w.world, 0, &slot);
    }
    w.world.frame(kStep);
    EXPECT_EQ(label.text(), c.expected);
    // The list holds a single 1 per counted slot and is filled even when the label is not written.
    // The parentheses matter: braces would build a two-element vector instead.
    EXPECT_EQ(area._adetSayacList, std::vector<int>(c.occupied, 1));
  }
}

// The label follows the count on every tick, whatever else wrote to it in between, and the
// label named now is the one written.
TEST_F(InputArea, TheLabelIsWrittenAgainAfterOthersChangedIt) {
  addSlots(2);
  makeItem(world, 0, slots[0]);
  world.frame(kStep);
  ASSERT_EQ(label.text(), "1/10");

  label.setText("9/10");
  world.frame(kStep);
  EXPECT_EQ(label.text(), "1/10") << "overwritten between ticks";

  label.setText("9/10");
  // The text is already right again when the tick comes, and it must still be right afterwards.
  label.setText("1/10");
  world.frame(kStep);
  EXPECT_EQ(label.text(), "1/10");

  engine::Text& other = world.createObject("Other", &container).addComponent<engine::Text>();
  other.setText("-");
  area._adetText = other;
  world.frame(kStep);
  EXPECT_EQ(other.text(), "1/10") << "a label named anew";
  // The count stays 1 throughout, so this write has to come from the label being named again and
  // not from a changed number.
  label.setText("-");
  area._adetText = label;
  world.frame(kStep);
  EXPECT_EQ(label.text(), "1/10") << "the first label named again";

  area._adetYazilacak = false;
  label.setText("-");
  world.frame(kStep);
  EXPECT_EQ(label.text(), "-");
}

TEST_F(InputArea, HoldsDeliveredItemsUprightOnEveryTick) {
  addSlots(2);
  engine::Object& item = makeItem(world, 0, slots[0]);
  // Both items in this slot are tilted, so the check at the end can tell that sharing a slot
  // exempts them from being turned upright.
  makeItem(world, 0, slots[1]).setLocalEulerAngles({0, 0, 45});
  makeItem(world, 0, slots[1]).setLocalEulerAngles({0, 0, 45});
  item.setLocalEulerAngles({30, 40, 50});
  world.frame(kStep);
  EXPECT_LT(engine::angleBetween(item.localRotation(), engine::kIdentityRotation), 0.01f);

  item.setLocalEulerAngles({0, 90, 0});
  world.frame(kStep);
  EXPECT_LT(engine::angleBetween(item.localRotation(), engine::kIdentityRotation), 0.01f);
  EXPECT_NEAR(slots[1]->child(0)->localEulerAngles().z, 45.0f, 0.01f) << "two children: not held";
}

// What the slots hold is kept between ticks while the tree stays as it is: an item that
// arrives, leaves, gains company or goes must be held (or let go) and counted from the next
// tick on.
TEST_F(InputArea, ItemsArrivingAndLeavingBetweenTicksAreHeldAndCountedFromTheNextTick) {
  addSlots(4);
  engine::Object& first = makeItem(world, 0, slots[0]);
  world.frame(kStep);
  EXPECT_EQ(label.text(), "1/10");

  engine::Object& second = makeItem(world, 0, nullptr);
  second.setParent(slots[2]);
  second.setLocalEulerAngles({0, 0, 45});
  // The earlier item is tilted again too, to show that a newcomer in another slot does not stop it
  // from being held.
  first.setLocalEulerAngles({0, 0, 45});
  world.frame(kStep);
  EXPECT_EQ(label.text(), "2/10");
  EXPECT_LT(engine::angleBetween(second.localRotation(), engine::kIdentityRotation), 0.01f);
  EXPECT_LT(engine::angleBetween(first.localRotation(), engine::kIdentityRotation), 0.01f);

  // Company in its slot: no longer held.
  makeItem(world, 0, slots[0]);
  first.setLocalEulerAngles({0, 0, 45});
  world.frame(kStep);
  EXPECT_EQ(label.text(), "1/10");
  EXPECT_NEAR(first.localEulerAngles().z, 45.0f, 0.01f);

  // Taken away: left as it is.
  second.setParent(&walker);
  second.setLocalEulerAngles({0, 0, 45});
  world.frame(kStep);
  EXPECT_EQ(label.text(), "0/10");
  EXPECT_NEAR(second.localEulerAngles().z, 45.0f, 0.01f);

  // Gone: its slot holds one again.
  world.destroy(*slots[0]->child(1));
  world.frame(kStep);
  world.frame(kStep);
  EXPECT_EQ(label.text(), "1/10");
  EXPECT_LT(engine::angleBetween(first.localRotation(), engine::kIdentityRotation), 0.01f);
  EXPECT_EQ(area._adetSayacList, std::vector<int>(1, 1));
}

TEST_F(InputArea, RecordsSlotsOnEveryEnterAndLeaveOnly) {
  addSlots(4);
  makeItem(world, 1, slots[0]);
  makeItem(world, 3, slots[2]);
  makeItem(world, 3, slots[2]);
  // An item's kind is read from its first child's name, and this one matches no template.
  engine::Object& stranger = world.createObject("stranger", slots[3]);
  world.createObject("no such kind", &stranger);
  world.frame(kStep);
  // This is set after the first frame because the first start writes -1 to the keys and would wipe
  // the 5.
  record(3, 5);

  walkTo({0, 0, 0});
  EXPECT_EQ(slotKey(0), 1);
  EXPECT_EQ(slotKey(1), -1);
  EXPECT_EQ(slotKey(2), -1) << "two children count as empty";
  EXPECT_EQ(slotKey(3), 5) << "an unknown item leaves its key";

  // Slot 0 is emptied and slot 1 filled while the walker stays inside, so the stored 1 and -1 are
  // out of date until it leaves.
  slots[0]->child(0)->setParent(nullptr);
  makeItem(world, 4, slots[1]);
  world.frame(kStep);
  world.frame(kStep);
  EXPECT_EQ(slotKey(0), 1) << "staying writes nothing";
  EXPECT_EQ(slotKey(1), -1);

  walkTo({20, 0, 0});
  EXPECT_EQ(slotKey(0), -1);
  EXPECT_EQ(slotKey(1), 4);
}

TEST_F(InputArea, AyakkabiCekHandsTheShoeToTheCarryPoint) {
  addSlots(3);
  std::vector<engine::Object*> shoes;
  for (int i = 0; i < 3; ++i) shoes.push_back(&makeItem(world, 8 + i, slots[i]));
  engine::Object& carryPoint = world.createObject("CarryPoint");
  carryPoint.setPosition({5, 1, -2});
  // The carry point is both moved and turned, so a shoe that kept its local position on
  // reparenting would visibly jump in the world.
  carryPoint.setEulerAngles({0, 90, 0});
  world.frame(kStep);
  walkTo({0, 0, 0});
  ASSERT_EQ(slotKey(1), 9);

  const engine::Vec3 before = shoes[1]->position();
  area.AyakkabiCek(*shoes[1], carryPoint);
  EXPECT_EQ(shoes[1]->parent(), &carryPoint);
  // The shoe changes parent at once but keeps its world position; only then does it glide to the
  // carry point.
  EXPECT_LT(glm::length(shoes[1]->position() - before), 1e-4f);
  EXPECT_EQ(slots[1]->childCount(), 0u);
  EXPECT_EQ(slotKey(1), 9) << "recorded until the next enter or leave";

  // The glide is still under way after 0.3 and must be over by 0.54 in total, when the local
  // position has reached zero.
  run(0.3f);
  EXPECT_GT(glm::length(shoes[1]->localPosition()), 0.01f);
  run(0.24f);
  EXPECT_LT(glm::length(shoes[1]->localPosition()), 1e-4f);

  // A shoe in none of the slots (here: already taken) is left alone.
  shoes[1]->setLocalPosition({0, 3, 0});
  engine::Object& otherPoint = world.createObject("OtherPoint");
  area.AyakkabiCek(*shoes[1], otherPoint);
  // This runs longer than the whole glide above, so a move wrongly started by the second call
  // would show in the shoe's position.
  run(0.6f);
  EXPECT_EQ(shoes[1]->parent(), &carryPoint);
  EXPECT_EQ(shoes[1]->localPosition(), engine::Vec3(0, 3, 0));
  EXPECT_EQ(slots[0]->child(0), shoes[0]);
  EXPECT_EQ(slots[2]->child(0), shoes[2]);
}

}  // namespace
}  // namespace game
