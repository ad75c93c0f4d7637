// SF_ASSERT: in builds that check (Debug, the sanitizers) a broken invariant stops the process
// and says where; in Release the condition is not even evaluated.

#include "engine/core/assert.h"

#include <gtest/gtest.h>

#include "engine/core/handle.h"
#include "engine/core/world.h"

namespace {

#if defined(SF_ASSERTS)

TEST(AssertDeathTest, AFailedAssertionNamesThePlaceTheConditionAndTheMessage) {
  EXPECT_DEATH(SF_ASSERT(1 + 1 == 3, "sums hold"),
               "assert_test\\.cpp:[0-9]+: assertion failed: 1 \\+ 1 == 3: sums hold");
}

// The engine's own invariants are checked where they are stated: a handle slot given back
// twice would move every handle's generation on twice, and a handle read after its target
// went would point into freed memory.
TEST(AssertDeathTest, TheEngineChecksItsOwnInvariants) {
  EXPECT_DEATH(
      {
        engine::HandleTable table;
        int target = 0;
        engine::HandleSlot* slot = table.acquire(&target);
        table.release(slot);
        table.release(slot);
      },
      "a handle slot is released once");
  EXPECT_DEATH(
      {
        engine::World world;
        const engine::Ref<engine::Object> gone = world.createObject("Gone");
        world.destroy(*gone);
        world.frame(0.02f);
        (void)(*gone).name();
      },
      "a handle is dereferenced only while its target exists");
  EXPECT_DEATH(
      {
        engine::World one;
        engine::World other;
        one.createObject("Child", &other.createObject("Parent"));
      },
      "a parent belongs to the same world");
}

#else

TEST(AssertTest, ReleaseBuildsDoNotEvaluateTheCondition) {
  int evaluated = 0;
  SF_ASSERT(++evaluated > 0, "never evaluated");
  EXPECT_EQ(evaluated, 0);
}

#endif

}  // namespace
