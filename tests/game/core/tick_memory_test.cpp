// The helpers that let ticks remember what they looked up: animator flag places, store
// value places and scans of slots. Each case is a way what was remembered could go stale.

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animator.h"
#include "engine/core/world.h"
#include "engine/store.h"
#include "game/core/AnimatorFlags.h"
#include "game/core/StoredInt.h"
#include "game/core/TreeScan.h"

namespace game {
namespace {

// Each test makes its animators through this one AnimatorFlags object, so whatever it remembers
// from one animator is still there when the next is handed in.
struct Flags : ::testing::Test {
  engine::World world;
  AnimatorFlags<2> flags{{"run", "carryidle"}};
  engine::Animator& animator(const char* name) {
    return world.createObject(name).addComponent<engine::Animator>();
  }
};

// The two animators get their own flags in different orders before the helper touches them. On the
// first, "walking" comes before "run"; on the second, "carryidle" is there from the start. A place
// learnt on one would therefore hit the wrong flag on the other, and "walking" and "pickitem" show
// that no neighbour was overwritten.
TEST_F(Flags, SetTheNamedFlagsOfWhicheverAnimatorIsHandedIn) {
  engine::Animator& first = animator("First");
  first.setBool("walking", true);
  engine::Animator& second = animator("Second");
  second.setBool("carryidle", true);
  second.setBool("pickitem", true);
  flags.set(&first, 0, true);
  flags.set(&first, 1, false);
  // Places on the second animator lie elsewhere: its own are looked up.
  flags.set(&second, 0, true);
  flags.set(&second, 1, false);
  flags.set(&first, 1, true);
  EXPECT_TRUE(first.getBool("run"));
  EXPECT_TRUE(first.getBool("carryidle"));
  EXPECT_TRUE(first.getBool("walking"));
  EXPECT_TRUE(second.getBool("run"));
  EXPECT_FALSE(second.getBool("carryidle"));
  EXPECT_TRUE(second.getBool("pickitem"));
  // A null animator has to be accepted; there is no expectation after it because returning
  // normally is the whole check.
  flags.set(nullptr, 0, true);
}

TEST_F(Flags, AnAnimatorMadeWhereAGoneOneWasIsNotMistakenForIt) {
  engine::Animator& old = animator("Old");
  // Three flags go in ahead of "carryidle" here, while a new animator below gets "carryidle"
  // first, so a place kept from the old one cannot fit.
  for (const char* name : {"a", "b", "c"}) old.setBool(name, false);
  flags.set(&old, 1, true);
  // Destruction takes effect at the end of a frame, so the frame below must run before the memory
  // can be free for reuse.
  world.destroy(old.object());
  world.frame(0.02f);
  // The new one may take the old one's memory; its flags lie at other places.
  for (int i = 0; i < 8; ++i) {
    // Reuse of the address is up to the allocator, hence several attempts. The animators made here
    // all stay alive, so each pass gets a different address.
    engine::Animator& next = animator("Next");
    flags.set(&next, 1, true);
    flags.set(&next, 0, true);
    EXPECT_TRUE(next.getBool("carryidle"));
    EXPECT_TRUE(next.getBool("run"));
    EXPECT_FALSE(next.getBool("a"));
  }
}

TEST(StoredIntPlace, ReadsAndWritesAsTheStoreDoesByKey) {
  engine::Store store;
  StoredInt value("Money");
  EXPECT_EQ(value.get(store), 0) << "never written";
  store.setInt("Other", 5);
  EXPECT_EQ(value.get(store), 0) << "other keys written";
  store.setInt("Money", 30);
  // The earlier reads found no key. Remembering that absence must not outlast the write that
  // creates the key.
  EXPECT_EQ(value.get(store), 30) << "written by someone else after a read of the missing key";
  store.setInt("Money", 40);
  EXPECT_EQ(value.get(store), 40);

  // Committing first clears the pending writes, so the counter read next moves only if the set
  // that follows really writes something.
  store.commit();
  const auto commits = store.commits();
  value.set(store, 40);
  store.commit();
  EXPECT_EQ(store.commits(), commits) << "the value it has: nothing to commit";
  value.set(store, 50);
  store.commit();
  EXPECT_EQ(store.commits(), commits + 1);
  EXPECT_EQ(store.getInt("Money"), 50);

  StoredInt fresh("Fresh");
  // A missing key also reads as 0, so a shortcut that skips writing an equal value must still tell
  // "holds 0" from "not there".
  fresh.set(store, 0);
  EXPECT_TRUE(store.hasKey("Fresh")) << "a first write of 0 still makes the key";

  // Another store, or another key, is looked up anew.
  engine::Store other;
  other.setInt("Money", 7);
  EXPECT_EQ(value.get(other), 7);
  // This changes the key and also returns to the first store, where "Fresh" holds the 0 written
  // above.
  value.setKey("Fresh");
  EXPECT_EQ(value.get(store), 0);
  store.setInt("Fresh", 9);
  EXPECT_EQ(value.get(store), 9);
}

TEST(TreeScanDue, AgainAfterEveryChangeOfTheTreeOrOfTheList) {
  engine::World world;
  engine::Object& row = world.createObject("row");
  engine::Object& elsewhere = world.createObject("elsewhere");
  std::vector<engine::Ref<engine::Object>> slots;
  for (int i = 0; i < 3; ++i) slots.emplace_back(world.createObject("slot", &row));
  TreeScan scan;
  EXPECT_TRUE(scan.due(world, slots));
  EXPECT_FALSE(scan.due(world, slots));
  world.frame(0.02f);
  slots[0]->setPosition({1, 2, 3});
  slots[1]->setActive(false);
  EXPECT_FALSE(scan.due(world, slots)) << "neither moves nor activation change what a scan finds";

  struct Change {
    const char* name;
    std::function<void()> run;
  };
  engine::Object* item = nullptr;
  // The entries build on each other and must run in this order: the first fills `item`, which the
  // next three use through the reference capture. Listing `row` changes the vector but not the
  // tree, so watching the tree alone would miss it.
  const std::vector<Change> changes = {
      {"an item made in a slot", [&] { item = &world.createObject("item", slots[0].get()); }},
      {"the item moved to another slot", [&] { item->setParent(slots[2].get()); }},
      {"an item under the item", [&] { world.createObject("mark", item); }},
      {"the item destroyed, at the frame's end",
       [&] {
         world.destroy(*item);
         world.frame(0.02f);
       }},
      {"slots put in another order", [&] { slots[2]->setSiblingIndex(0); }},
      {"a slot moved elsewhere", [&] { slots[2]->setParent(&elsewhere); }},
      {"an object listed that was there all along", [&] { slots.emplace_back(row); }},
      {"one taken off the list", [&] { slots.pop_back(); }},
  };
  // The second call matters as much as the first: one change makes a scan due once, and asking
  // uses that up.
  for (const Change& c : changes) {
    SCOPED_TRACE(c.name);
    c.run();
    EXPECT_TRUE(scan.due(world, slots));
    EXPECT_FALSE(scan.due(world, slots));
  }
  // The copy holds the same references in the same order, so it is due because it is a different
  // vector, not because its contents differ.
  const std::vector<engine::Ref<engine::Object>> copy = slots;
  EXPECT_TRUE(scan.due(world, copy)) << "another list";
}

}  // namespace
}  // namespace game
