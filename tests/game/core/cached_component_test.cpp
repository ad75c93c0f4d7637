#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/renderer.h"
#include "game/core/CachedComponent.h"

namespace game {
namespace {

// A tick keeps the component it found; these are the ways the kept one could go stale.
struct Cache : ::testing::Test {
  engine::World world;
  CachedComponent<engine::Renderer> cache;

  engine::Renderer& belt(const char* name) {
    return world.createObject(name).addComponent<engine::Renderer>();
  }
};

TEST_F(Cache, AnotherObjectHandedInIsSearchedAnew) {
  engine::Renderer& first = belt("First");
  engine::Renderer& second = belt("Second");
  engine::Ref<engine::Object> field = first.object();
  EXPECT_EQ(cache.on(field), &first);
  field = second.object();
  EXPECT_EQ(cache.on(field), &second);
  EXPECT_EQ(cache.on(&first.object()), &first);
}

TEST_F(Cache, AGoneObjectReadsNullAndItsReusedSlotIsNotMistakenForIt) {
  engine::Renderer& old = belt("Old");
  const engine::Ref<engine::Object> field = old.object();
  EXPECT_EQ(cache.on(field), &old);
  world.destroy(old.object());
  world.frame(0.02f);
  EXPECT_EQ(cache.on(field), nullptr);

  // The new object and component may take the old ones' memory and handle slots.
  engine::Renderer& next = belt("Next");
  EXPECT_EQ(cache.on(field), nullptr);
  EXPECT_EQ(cache.on(&next.object()), &next);
}

TEST_F(Cache, AComponentAddedLaterIsFoundAndTheFirstStaysFirst) {
  engine::Object& bare = world.createObject("Bare");
  EXPECT_EQ(cache.on(&bare), nullptr);
  EXPECT_EQ(cache.on(nullptr), nullptr);
  engine::Renderer& added = bare.addComponent<engine::Renderer>();
  EXPECT_EQ(cache.on(&bare), &added);
  bare.addComponent<engine::Renderer>();
  EXPECT_EQ(cache.on(&bare), &added);
  EXPECT_EQ(bare.getComponent<engine::Renderer>(), &added);
}

}  // namespace
}  // namespace game
