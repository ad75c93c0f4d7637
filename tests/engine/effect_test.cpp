/*
 * Plays copies of an inactive effect template by stepping a small world in fixed frames, and
 * checks when a copy goes and that the template stays. Copies are watched through a Ref, which
 * turns false once the object is removed, so a test can ask about a copy that may be gone.
 */
#include "engine/effect.h"

#include <gtest/gtest.h>

#include "engine/core/world.h"

namespace engine {
namespace {

// A machine with an inactive puff template, played the way the game plays effects: a copy
// under the template's own parent, then activated.
class EffectCopies : public ::testing::Test {
 protected:
  EffectCopies()
      : machine(world.createObject("Machine")), puff(world.createObject("Puff", &machine)) {
    puff.addComponent<Effect>().duration = 1.0f;
    puff.setActive(false);
  }

  Object& play() {
    Object& copy = world.instantiate(puff, &machine);
    copy.setActive(true);
    return copy;
  }

  // Must stay declared before the two references: members initialise in declaration order, and
  // both objects are created in this world.
  World world;
  Object& machine;
  Object& puff;
};

TEST_F(EffectCopies, ACopyRemovesItselfAfterItsDurationAndTheTemplateStays) {
  const Ref<Object> copy = play().ref();
  const Effect* effect = copy->getComponent<Effect>();
  for (int i = 0; i < 3; ++i) world.frame(0.25f);
  ASSERT_TRUE(copy);
  EXPECT_FLOAT_EQ(effect->age(), 0.75f);
  EXPECT_FLOAT_EQ(effect->progress(), 0.75f);
  world.frame(0.25f);
  EXPECT_FALSE(copy);

  EXPECT_EQ(machine.childCount(), 1u);
  EXPECT_EQ(machine.child(0), &puff);
  EXPECT_FALSE(puff.activeSelf());
  EXPECT_EQ(puff.getComponent<Effect>()->age(), 0.0f);
}

TEST_F(EffectCopies, CopiesPlayedOneAfterAnotherNeverPileUp) {
  for (int i = 0; i < 20; ++i) {
    play();
    world.frame(0.25f);
  }
  // A copy ages from the frame it is played in and goes on its fourth: three remain.
  EXPECT_EQ(machine.childCount(), 1u + 3u);
}

TEST_F(EffectCopies, OnlyGameTimeWhileActiveCounts) {
  Object& copy = world.instantiate(puff, &machine);
  const Ref<Object> ref = copy.ref();
  for (int i = 0; i < 8; ++i) world.frame(0.25f);
  ASSERT_TRUE(ref);
  copy.setActive(true);
  // Only this half second counts. The next full second passes while inactive and the one after at
  // time scale 0, so the age stays 0.5 until the last frame brings it to the duration of 1.0.
  world.frame(0.5f);
  copy.setActive(false);
  world.frame(1.0f);
  world.setTimeScale(0.0f);
  copy.setActive(true);
  world.frame(1.0f);
  ASSERT_TRUE(ref);
  EXPECT_FLOAT_EQ(copy.getComponent<Effect>()->age(), 0.5f);
  world.setTimeScale(1.0f);
  world.frame(0.5f);
  EXPECT_FALSE(ref);
}

TEST_F(EffectCopies, AnActivePrefabTemplateIsNeverRemoved) {
  Object& prefab = world.createObject("Spray");
  // The prefab is left active, so inactivity is not what spares it during one second of frames,
  // twice its duration.
  prefab.addComponent<Effect>().duration = 0.5f;
  world.markTemplate(prefab);
  const Ref<Object> copy = world.instantiate(prefab, Vec3(0.0f), kIdentityRotation).ref();
  for (int i = 0; i < 4; ++i) world.frame(0.25f);
  EXPECT_FALSE(copy);
  EXPECT_EQ(world.templateRoots().size(), 1u);
  EXPECT_EQ(world.templateRoots()[0], &prefab);
}

}  // namespace
}  // namespace engine
