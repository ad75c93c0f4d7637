/*
 * Checks the animation of a machine's belts, gears, bellows and lamp, which advance together in
 * fixed steps driven by the physics tick. A step happens while the game is running and the
 * machine's own flag is set. Belts and gears move on every kind of machine tested, bellows and
 * lamp on the cotton one. The tests call start(), run a known number of steps and compare the
 * parts with step count times step size.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/effect.h"
#include "engine/renderer.h"
#include "game/production/MakineAnimasyonlari.h"
#include "production_fixture.h"

namespace game {
namespace {

using testing::kStep;

// A machine's moving parts; each physics step of 0.02 s is one animation step.
struct Animations : ::testing::Test, testing::ProductionWorld {
  // Comes first because the parts below are created as its children.
  engine::Object& machine = world.createObject("Machine");
  MakineAnimasyonlari& anim = machine.addComponent<MakineAnimasyonlari>();
  engine::Renderer& upper = addBelt("UpperBelt");
  engine::Renderer& lower = addBelt("LowerBelt");
  engine::Object& gear1 = world.createObject("Gear1", &machine);
  engine::Object& gear2 = world.createObject("Gear2", &machine);
  engine::Object& lamp = world.createObject("Lamp", &machine);
  engine::Object& bellows1 = world.createObject("Bellows1", &machine);
  engine::Object& bellows2 = world.createObject("Bellows2", &machine);
  engine::Object& puffTop = addPuff("PuffTop");
  engine::Object& puffBottom = addPuff("PuffBottom");

  Animations() {
    anim._ustBant = upper.object();
    anim._altBant = lower.object();
    anim._lamba = lamp;
    anim._koruk1 = bellows1;
    anim._koruk2 = bellows2;
    anim._korukefekt1 = puffTop;
    anim._korukefekt2 = puffBottom;
    anim._carkListesi = {gear1, gear2};
    gear2.setEulerAngles({0, 90, 10});
    // Start-up puts these back to their start values whatever the scene holds.
    anim._korukHizi = 0.7f;
    anim._bandHizi = 3.0f;
    anim._donusHizi = 9.0f;
    anim._korukYonu = true;
  }

  engine::Renderer& addBelt(const char* name) {
    return world.createObject(name, &machine).addComponent<engine::Renderer>();
  }
  engine::Object& addPuff(const char* name) {
    engine::Object& puff = world.createObject(name, &machine);
    // Far longer than the second or so a test runs, so that copies made early can still be counted
    // at the end.
    puff.addComponent<engine::Effect>().duration = 100.0f;
    puff.setActive(false);
    return puff;
  }
  int copiesOf(const engine::Object& templ) const {
    int n = 0;
    for (const engine::Object* c : machine.children()) {
      // Copies share the template's name and parent; the template itself is left out, and so are
      // copies that are not active.
      if (c != &templ && c->name() == templ.name() && c->activeSelf()) ++n;
    }
    return n;
  }
  void start(bool cotton) {
    // The kind of machine is set before start-up and the running flag after it, so the first step
    // begins from the start values.
    anim.pamukMakinesiMi = cotton;
    startGame();
    anim._animCalisma = true;
  }
  void steps(int n) {
    for (int i = 0; i < n; ++i) world.frame(kStep);
  }
};

TEST_F(Animations, BeltsScrollAndGearsTurnOneStepPerPhysicsTick) {
  start(false);
  EXPECT_EQ(anim._bandHizi, 0.0f);
  EXPECT_EQ(anim._donusHizi, 1.0f);
  steps(30);
  // 30 steps of 0.01 give 0.30 for the belts. The gears turn 1 degree a step: gear1 reaches 30,
  // and gear2 goes from 10 to 40 with its y angle untouched.
  EXPECT_NEAR(anim._bandHizi, 0.30f, 1e-4f);
  for (const engine::Renderer* belt : {&upper, &lower}) {
    EXPECT_NEAR(belt->textureOffset.x, 0.30f, 1e-4f);
    EXPECT_EQ(belt->textureOffset.y, 0.0f);
  }
  EXPECT_NEAR(gear1.eulerAngles().z, 30.0f, 1e-3f);
  EXPECT_NEAR(gear2.eulerAngles().y, 90.0f, 1e-3f);
  EXPECT_NEAR(gear2.eulerAngles().z, 40.0f, 1e-3f);
  // A tick of 0.02 s is enough for a step by itself, and the step sets the timer back to 0.
  EXPECT_EQ(anim._timer, 0.0f);
}

// Each step adds to a gear's world z angle and keeps its world x and y, under a machine
// that stands turned in the hall as under one that does not.
TEST_F(Animations, GearsUnderATurnedMachineKeepTheirWorldXAndY) {
  machine.setEulerAngles({20, 35, -15});
  gear1.setEulerAngles({10, 320, 5});
  lamp.setEulerAngles({335, 60, 0});
  start(true);
  steps(20 + 15);  // 20 steps growing, then 15 shrinking: the lamp turns 15 times
  const engine::Vec3 gear = gear1.eulerAngles();
  EXPECT_NEAR(gear.x, 10.0f, 1e-2f);
  EXPECT_NEAR(gear.y, 320.0f, 1e-2f);
  // 5 + 35 steps of 1 degree. The lamp below turns 5 degrees in each of its 15 steps: 0 + 75.
  EXPECT_NEAR(gear.z, 40.0f, 1e-2f);
  const engine::Vec3 lampAngles = lamp.eulerAngles();
  EXPECT_NEAR(lampAngles.x, 335.0f, 1e-2f);
  EXPECT_NEAR(lampAngles.y, 60.0f, 1e-2f);
  EXPECT_NEAR(lampAngles.z, 75.0f, 1e-2f);
}

TEST_F(Animations, TheBeltScrolledIsTheOneNamedNow) {
  start(false);
  steps(10);
  engine::Renderer& spare = addBelt("SpareBelt");
  anim._ustBant = spare.object();
  steps(10);
  EXPECT_NEAR(upper.textureOffset.x, 0.10f, 1e-4f) << "the belt named before stays put";
  // The offset is the machine's running total and not a count kept per belt: the spare shows 0.20
  // after 10 steps of its own.
  EXPECT_NEAR(spare.textureOffset.x, 0.20f, 1e-4f);

  world.destroy(spare.object());
  world.destroy(lower.object());
  steps(10);
  EXPECT_NEAR(anim._bandHizi, 0.30f, 1e-4f) << "steps go on without belts";
  anim._ustBant = upper.object();
  steps(1);
  // Named again at step 31, the belt jumps from 0.10 straight to the shared total.
  EXPECT_NEAR(upper.textureOffset.x, 0.31f, 1e-4f);
}

TEST_F(Animations, NothingMovesWhileStoppedOrTheGameIsNotRunning) {
  start(true);
  steps(5);
  const float band = anim._bandHizi, bellows = anim._korukHizi, gear = gear1.eulerAngles().z;
  struct Case {
    bool running;
    bool flag;
  };
  // Covers the combinations in which at least one of the two switches is off; both must be on for
  // a step.
  for (const Case c : {Case{true, false}, Case{false, true}, Case{false, false}}) {
    game.isContinue = c.running;
    anim._animCalisma = c.flag;
    steps(10);
    EXPECT_EQ(anim._bandHizi, band);
    EXPECT_EQ(anim._korukHizi, bellows);
    EXPECT_EQ(gear1.eulerAngles().z, gear);
    // Time does not gather during a stop either, so resuming brings one step and no burst of
    // missed ones.
    EXPECT_EQ(anim._timer, 0.0f);
    EXPECT_NEAR(upper.textureOffset.x, band, 1e-6f);
  }
  game.isContinue = true;
  anim._animCalisma = true;
  steps(1);
  EXPECT_NEAR(anim._bandHizi, band + 0.01f, 1e-5f) << "resumes where it stopped";
}

TEST_F(Animations, CottonBellowsSwingWithAPuffAtEachTurnAndTheLampTurnsWhileShrinking) {
  start(true);
  // The bellows start at 0.01 and grow by 0.05 a step: 0.96 after 19 steps, 1.01 after 20, where
  // they turn. _korukYonu is false while growing and true while shrinking.
  steps(19);
  EXPECT_FALSE(anim._korukYonu);
  EXPECT_EQ(copiesOf(puffTop), 0);
  steps(1);
  EXPECT_NEAR(anim._korukHizi, 1.01f, 1e-4f);
  EXPECT_TRUE(anim._korukYonu);
  EXPECT_EQ(copiesOf(puffTop), 1);
  EXPECT_NEAR(bellows1.localScale().y, 1.01f, 1e-4f);
  // The second bellows mirrors the first, the two heights adding up to 1.3: 1.3 - 1.01 = 0.29.
  EXPECT_NEAR(bellows2.localScale().y, 0.29f, 1e-4f);
  EXPECT_NEAR(lamp.eulerAngles().z, 0.0f, 1e-3f);

  // Shrinking from 1.01 gives 0.31 after 14 steps, still going down, and 0.26 after 15, where they
  // turn again with a puff from the other end.
  steps(14);
  EXPECT_TRUE(anim._korukYonu);
  steps(1);
  EXPECT_NEAR(anim._korukHizi, 0.26f, 1e-4f);
  EXPECT_FALSE(anim._korukYonu);
  EXPECT_EQ(copiesOf(puffBottom), 1);
  EXPECT_NEAR(lamp.eulerAngles().z, 75.0f, 1e-3f);

  // 15 growing steps lead from 0.26 back to 1.01, so after the first rise a full swing takes 30
  // steps.
  steps(15);
  EXPECT_NEAR(anim._korukHizi, 1.01f, 1e-4f);
  EXPECT_TRUE(anim._korukYonu);
  EXPECT_EQ(copiesOf(puffTop), 2);
  EXPECT_NEAR(lamp.eulerAngles().z, 75.0f, 1e-3f) << "still while growing";
  EXPECT_NEAR(bellows1.localScale().y + bellows2.localScale().y, 1.3f, 1e-5f);
  EXPECT_EQ(bellows1.localScale().x, 1.0f);
  EXPECT_EQ(bellows2.localScale().z, 1.0f);
}

TEST_F(Animations, OtherMachinesKeepBellowsAndLampStill) {
  start(false);
  // On a cotton machine 40 steps would include both turns, at 20 and at 35.
  steps(40);
  EXPECT_EQ(bellows1.localScale(), engine::Vec3(1.0f));
  EXPECT_EQ(bellows2.localScale(), engine::Vec3(1.0f));
  EXPECT_EQ(lamp.eulerAngles().z, 0.0f);
  EXPECT_EQ(copiesOf(puffTop) + copiesOf(puffBottom), 0);
  // This is the value set at start-up, which replaced the 0.7 from the fixture; without cotton it
  // neither changes nor reaches the bellows' scale.
  EXPECT_EQ(anim._korukHizi, 0.01f);
}

TEST_F(Animations, AStepOfExactlyTheTimerTakesTwoTicks) {
  world.setFixedDeltaTime(0.01f);
  // With no gears listed the step must still move the belts, and gear1 stays at 0.
  anim._carkListesi.clear();
  start(false);
  const float band = anim._bandHizi;
  world.frame(0.01f);
  // One tick gathers exactly the timer's limit, which is not yet enough; the second tick goes
  // beyond it.
  EXPECT_EQ(anim._bandHizi, band);
  world.frame(0.01f);
  EXPECT_NEAR(anim._bandHizi, band + 0.01f, 1e-6f);
  // This frame holds two ticks of 0.01 s and brings one step. A timer that kept its remainder
  // instead of restarting from 0 would bring two.
  world.frame(0.02f);
  EXPECT_NEAR(anim._bandHizi, band + 0.02f, 1e-6f);
  EXPECT_EQ(gear1.eulerAngles().z, 0.0f);
}

}  // namespace
}  // namespace game
