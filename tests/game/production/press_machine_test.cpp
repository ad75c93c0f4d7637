/*
 * Runs a press machine in small time steps and checks when each stage of its cycle happens and
 * what state it leaves. An input goes from its slot to the carrier, rides under the press tip, is
 * replaced by a product as the tip rises off it, and the product travels on to a free output slot;
 * a shoe machine also stops at a spray point on the way. PressMachine builds such a machine from a
 * MachineSetup, and tests must call startGame() before it takes any input. Timeline records when
 * conditions first hold, and EXPECT_AT compares those moments with the expected seconds.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/effect.h"
#include "engine/sequence.h"
#include "game/core/keys.h"
#include "game/production/MakineAnimasyonlari.h"
#include "game/production/PresinCalismasi.h"
#include "game/tutorial/OnBoardingController.h"
#include "production_fixture.h"

namespace game {
namespace {

using testing::kStep;
using testing::makeItem;

constexpr engine::Vec3 kStart{0, 0, 0};
constexpr engine::Vec3 kMiddle{2, 0, 0};
constexpr engine::Vec3 kSpray{4, 0, 0};
constexpr engine::Vec3 kFinish{6, 0, 0};
// The tip's box ends at y = 2.75 when raised, clear of the carrier's top at 0.5. Lowered, it ends
// at 0.25, so the two overlap at the bottom of a stroke.
constexpr engine::Vec3 kTipUp{2, 3, 0};
constexpr engine::Vec3 kTipDown{2, 0.5f, 0};
// The carrier's unit box reaches y = 0.5 and the tip's half-unit box hangs 0.25 below its
// centre: they overlap while the tip is below this height.
constexpr float kTipOverlapHeight = 0.75f;

// The defaults give a single-input press with a tutorial in the scene. Tests set members by name
// in braces, and C++20 requires those names in declaration order, so reordering the members breaks
// them.
struct MachineSetup {
  bool shoe = false;
  bool twoInput = false;
  bool tutorial = true;
  int inputSlots = 3;
  int outputSlots = 2;
};

// A press machine on a line of points along x: start, middle (under the press tip), spray,
// finish. The carrier and the tip meet through their trigger volumes as the tip strokes.
struct PressMachine : testing::ProductionWorld {
  // The members below pass machine or line as a parent in their own initialisers, and
  // effectTemplate() uses machine too, so both must stay declared first.
  engine::Object& machine = world.createObject("Machine");
  engine::Object& line = world.createObject("Line", &machine);
  engine::Object& carrier = world.createObject("Carrier", &line);
  PresinCalismasi& press = carrier.addComponent<PresinCalismasi>();
  engine::Object& tip = world.createObject("PressTip", &machine);
  engine::Object& legs = world.createObject("PressLegs", &machine);
  engine::Object& hitEffect = effectTemplate("Hit", 0.5f);
  // The spray effect would last 10 s by itself, far longer than the hold at the spray point. When
  // it is gone sooner, the machine has ended it.
  engine::Object& sprayEffect = effectTemplate("Spray", 10.0f);
  engine::Object& warning = world.createObject("Warning", &machine);
  MakineAnimasyonlari& anim =
      world.createObject("Anim", &machine).addComponent<MakineAnimasyonlari>();
  std::vector<engine::Object*> row1, row2, output;
  engine::Object* sprayPoint = nullptr;

  explicit PressMachine(const MachineSetup& s) {
    testing::addVolume(carrier, 1.0f);
    tip.setLocalPosition(kTipUp);
    testing::addVolume(tip, 0.5f);
    press._ayakkabiUretimMakinesi = s.shoe;
    press._ikiliIhtiyacVar = s.twoInput;
    press._MakineAnimasyonScripti = anim.object();
    press._presUcu = tip;
    press._presBacaklari = legs;
    press._presBasmaEfect = hitEffect;
    press._renkPuskurtmeEfect = sprayEffect;
    press._presUcuAltNoktasi = kTipDown;
    press._presUcuUstNoktasi = kTipUp;
    press._presBacaklariMaxScale = {1, 2, 1};
    press._presBacaklariMinScale = {1, 1, 1};
    press._baslangicNoktasi = point("Start", kStart);
    press._ortaNoktasi = point("Middle", kMiddle);
    press._finishNoktasi = point("Finish", kFinish);
    // A spray point exists only on a shoe machine. It needs a trigger volume because the spray
    // effect starts when the carrier touches it, before the carrier has reached the point.
    if (s.shoe) {
      sprayPoint = &point("SprayPoint", kSpray);
      testing::addVolume(*sprayPoint, 0.5f);
      press._spreyNoktasi = *sprayPoint;
    }
    engine::Object& product = makeItem(world, s.shoe ? 8 : 1, nullptr, "Product");
    world.markTemplate(product);
    press._degisekObje1 = product;
    press._uyariUnlemObj = warning;
    row1 = row("InputA", -4, s.inputSlots, press._girisSirasi);
    if (s.twoInput) row2 = row("InputB", -6, s.inputSlots, press._girisSirasi2);
    output = row("Output", 4, s.outputSlots, press._cikisSirasi);
    if (s.tutorial) addTutorial();
  }

  engine::Object& point(const char* name, const engine::Vec3& p) {
    engine::Object& o = world.createObject(name, &line);
    o.setLocalPosition(p);
    return o;
  }
  engine::Object& effectTemplate(const char* name, float duration) {
    engine::Object& o = world.createObject(name, &machine);
    o.addComponent<engine::Effect>().duration = duration;
    // The template stays inactive, so an effect seen playing has to be a copy.
    o.setActive(false);
    return o;
  }
  // The machine's slot list and the returned vector are filled with the same slots in the same
  // order, so an index means the same slot to the test and to the machine. With n = 0 both stay
  // empty.
  std::vector<engine::Object*> row(const char* name, float z, int n,
                                   std::vector<engine::Ref<engine::Object>>& field) {
    engine::Object& container = world.createObject(name);
    std::vector<engine::Object*> slots;
    for (int i = 0; i < n; ++i) {
      engine::Object& slot = world.createObject(name + std::to_string(i), &container);
      slot.setPosition({static_cast<float>(i), 0, z});
      slots.push_back(&slot);
      field.emplace_back(slot);
    }
    return slots;
  }
  // Separate from the constructor so that a test can bring the tutorial in halfway through a run.
  void addTutorial() {
    engine::Object& tutorial = world.createObject("Tutorial");
    tutorial.setTag("OnBoardingController");
    tutorial.addComponent<OnBoardingController>();
  }
  // A copy is recognised by sharing its template's name and parent. Inactive copies are not
  // counted.
  int copiesOf(const engine::Object& templ) const {
    int n = 0;
    for (const engine::Object* c : machine.children()) {
      if (c != &templ && c->name() == templ.name() && c->activeSelf()) ++n;
    }
    return n;
  }
  bool carrierAt(const engine::Vec3& p) const {
    return glm::length(carrier.localPosition() - p) < 1e-4f;
  }
};

// The first moment at which each observed condition held, in seconds from a given frame.
struct Timeline {
  std::map<std::string, double> at;
  double t0 = 0.0;
  double now = 0.0;
  // Later calls for a stored event change nothing. With t0 = 1.0 and now = 3.0 the event is stored
  // at 2.0, so the caller must update now before marking.
  void mark(const std::string& event, bool holds) {
    if (holds && !at.count(event)) at[event] = now - t0;
  }
  bool seen(const std::string& event) const { return at.count(event) > 0; }
};

// Leaves room for a stage being noticed a frame or so late. It is wider than some gaps: stages
// expected at 2.27 and 2.33 could swap places and still pass, so an order that matters needs its
// own check.
constexpr double kSlack = 0.07;

// The ASSERT comes first because at() on a missing event would throw. It returns from the
// enclosing function, so the macro fits only functions returning void, such as test bodies.
#define EXPECT_AT(timeline, event, seconds)                             \
  do {                                                                  \
    ASSERT_TRUE((timeline).seen(event)) << (event);                     \
    EXPECT_NEAR((timeline).at.at(event), (seconds), kSlack) << (event); \
  } while (0)

TEST(PressMachine, StartUpClearsTheFlagsAndHidesTheWarning) {
  PressMachine m({});
  // The flags are switched on beforehand, so finding them off after one frame shows that start-up
  // clears them.
  m.press._presAnimCalis = true;
  m.press._presBasmaEfectControl = true;
  m.press._cikisStackAlan = true;
  makeItem(m.world, 0, m.row1[0]);
  m.world.frame(kStep);
  EXPECT_FALSE(m.press._presAnimCalis);
  EXPECT_FALSE(m.press._presBasmaEfectControl);
  EXPECT_FALSE(m.press._cikisStackAlan);
  EXPECT_FALSE(m.warning.activeSelf());
  m.run(0.5f);
  EXPECT_EQ(m.carrier.childCount(), 0u) << "nothing runs before the first tap";
  EXPECT_EQ(m.row1[0]->childCount(), 1u);
}

// Expected course in seconds after loading: the carrier waits 1.0, reaches the press at 2.0, the
// tip is down at 2.27, the product appears at 2.33, the carrier is at the finish at 3.33, and the
// product lands in its slot at 4.33.
TEST(PressMachine, ProcessingCycleFromInputSlotToCollectableProduct) {
  PressMachine m({});
  engine::Object& low = makeItem(m.world, 0, m.row1[0], "low");
  engine::Object& high = makeItem(m.world, 0, m.row1[2], "high");
  m.startGame();
  m.world.frame(kStep);

  ASSERT_EQ(m.carrier.childCount(), 1u);
  EXPECT_EQ(m.carrier.child(0), &high) << "the highest-index slot goes first";
  EXPECT_EQ(m.row1[0]->child(0), &low);
  EXPECT_FALSE(m.warning.activeSelf());

  Timeline tl;
  tl.t0 = m.world.time();
  // A Ref turns empty when its object is destroyed, which is how the loop notices that the input
  // is gone. The plain reference high could not be tested for that.
  engine::Ref<engine::Object> input = high;
  engine::Ref<engine::Object> product;
  float tipAtTransform = 0.0f;
  bool strokeRunningAtTransform = false;
  bool alwaysUncollectableBeforeLanding = true;
  bool animRunningOnTheWay = true;
  // The window closes after the landing at about 4.33 and well before the second input, loaded at
  // about 3.35, could turn into a product near 5.7. So the loop deals with a single product.
  while (m.world.time() - tl.t0 < 4.6) {
    m.world.frame(kStep);
    tl.now = m.world.time();
    tl.mark("leave home", !tl.seen("product") && !m.carrierAt(kStart));
    tl.mark("under the press", m.carrierAt(kMiddle));
    tl.mark("stroke", m.press._presBasmaEfectControl);
    tl.mark("tip down", glm::length(m.tip.localPosition() - kTipDown) < 1e-4f);
    tl.mark("hit effect", m.copiesOf(m.hitEffect) > 0);
    tl.mark("legs at max", m.legs.localScale().y == 2.0f);
    // Looking at the last child finds the product even if an input is still on the carrier in that
    // frame.
    if (!product && m.carrier.childCount() > 0 &&
        m.carrier.child(m.carrier.childCount() - 1)->name() == "Product") {
      product = m.carrier.child(m.carrier.childCount() - 1);
      // Taken in the first frame that shows the product, to compare the tip with the height at
      // which it leaves the carrier.
      tipAtTransform = m.tip.localPosition().y;
      strokeRunningAtTransform = m.press._presBasmaEfectControl;
      EXPECT_EQ(m.store().getInt(keys::kAyakkabiUretimi), 1);
      EXPECT_TRUE(m.game._kameraHareketli) << "the tutorial's step runs";
    }
    tl.mark("product", static_cast<bool>(product));
    tl.mark("input gone", !input);
    // Some conditions also hold before the cycle begins: the stroke flag is off and the carrier is
    // at home. They are tied to an earlier stage so that the starting state is not recorded.
    tl.mark("stroke over", tl.seen("stroke") && !m.press._presBasmaEfectControl);
    tl.mark("at finish", m.carrierAt(kFinish));
    tl.mark("dropped", product && product->parent() == m.output[0]);
    tl.mark("home again", tl.seen("dropped") && m.carrierAt(kStart));
    tl.mark("collectable", product && product->compareTag("toplanabilirler"));
    // Until it lands, the product must carry the other tag in each frame; one frame without it
    // fails the test.
    if (product && !tl.seen("collectable") && !product->compareTag("toplanamazlar")) {
      alwaysUncollectableBeforeLanding = false;
    }
    if (tl.seen("leave home") && !tl.seen("collectable") && !m.anim._animCalisma)
      animRunningOnTheWay = false;
  }

  EXPECT_AT(tl, "leave home", 1.0);
  EXPECT_AT(tl, "under the press", 2.0);
  EXPECT_AT(tl, "stroke", 2.0);
  EXPECT_AT(tl, "tip down", 2.27);
  EXPECT_AT(tl, "legs at max", 2.27);
  EXPECT_AT(tl, "hit effect", 2.27);
  EXPECT_AT(tl, "product", 2.33);
  EXPECT_AT(tl, "input gone", 2.33);
  EXPECT_AT(tl, "at finish", 3.33);
  EXPECT_AT(tl, "dropped", 3.33);
  EXPECT_AT(tl, "home again", 3.35);
  // The rise takes about 1 s, from 2.27 to 3.27. The product appears some 0.06 s into it, so the
  // carrier is already moving on while the tip is still going up.
  EXPECT_AT(tl, "stroke over", 3.27);
  EXPECT_AT(tl, "collectable", 4.33);
  EXPECT_GT(tipAtTransform, kTipOverlapHeight) << "the tip has just left the carrier";
  EXPECT_LT(tipAtTransform, 1.5f);
  EXPECT_TRUE(strokeRunningAtTransform) << "the product appears while the tip still rises";
  EXPECT_TRUE(alwaysUncollectableBeforeLanding);
  EXPECT_TRUE(animRunningOnTheWay);
  EXPECT_LT(glm::length(product->position() - m.output[0]->position()), 1e-4f);
  EXPECT_EQ(m.legs.localScale(), engine::Vec3(1, 1, 1));
  EXPECT_EQ(m.tip.localPosition(), kTipUp);
  EXPECT_EQ(m.store().getInt(keys::kReyonaTasi), 0);
  // The carrier also meets the tip's trigger volume, and that contact must not be taken for the
  // spray point's.
  EXPECT_FALSE(m.press.tempSpreyEfectObj) << "the tip is no spray point";
  EXPECT_EQ(m.copiesOf(m.sprayEffect), 0);

  // The carrier was home in time for the next input while the product was still jumping.
  EXPECT_LT(tl.at["home again"], tl.at["collectable"]);
  EXPECT_EQ(m.carrier.childCount(), 1u);
  EXPECT_EQ(m.carrier.child(0), &low);
}

// The course matches the plain machine up to the product at 2.33. The carrier then reaches the
// spray point at 3.33, holds for 1 s, is at the finish at 5.33, and the shoe lands at 6.33.
TEST(PressMachine, TwoInputShoeCycleSpraysHoldsAndFinishesTheShoe) {
  PressMachine m({.shoe = true, .twoInput = true});
  makeItem(m.world, 1, m.row1[0]);
  engine::Object& hide = makeItem(m.world, 1, m.row1[1]);
  engine::Object& cotton = makeItem(m.world, 3, m.row2[0]);
  m.startGame();
  m.world.frame(kStep);
  ASSERT_EQ(m.carrier.childCount(), 2u);
  EXPECT_EQ(m.carrier.child(0), &hide);
  EXPECT_EQ(m.carrier.child(1), &cotton);
  EXPECT_EQ(m.row1[1]->childCount(), 0u);
  EXPECT_EQ(m.row1[0]->childCount(), 1u);

  Timeline tl;
  tl.t0 = m.world.time();
  engine::Ref<engine::Object> first = hide, second = cotton, product, spray;
  float riseOfSecond = 0.0f;
  bool sprayGoneAtFinishedLook = false;
  while (m.world.time() - tl.t0 < 6.6) {
    m.world.frame(kStep);
    tl.now = m.world.time();
    // This has to come before "leave home" is marked: it measures once, in the first frame in
    // which the carrier has moved. With the mark first, the condition could not hold and the rise
    // would stay 0.
    if (!tl.seen("leave home") && !m.carrierAt(kStart)) {
      riseOfSecond = second->position().y - first->position().y;
    }
    tl.mark("leave home", !m.carrierAt(kStart));
    tl.mark("stroke", m.press._presBasmaEfectControl);
    if (!product && m.carrier.childCount() > 0) {
      engine::Object* last = m.carrier.child(m.carrier.childCount() - 1);
      if (last->name() == "Product") product = last;
    }
    tl.mark("product", static_cast<bool>(product));
    tl.mark("inputs gone", !first && !second);
    // The first effect is kept in a Ref of its own, which turns empty when that effect is
    // destroyed, whatever the machine's field holds then.
    if (!spray && m.press.tempSpreyEfectObj) spray = m.press.tempSpreyEfectObj;
    tl.mark("spray contact", static_cast<bool>(spray));
    tl.mark("at spray", m.carrierAt(kSpray));
    tl.mark("leave spray", tl.seen("at spray") && !m.carrierAt(kSpray));
    // The finished shoe is told by its children: the first is switched off and the second on,
    // while the third stays off to the end.
    const bool finishedLook =
        product && !product->child(0)->activeSelf() && product->child(1)->activeSelf();
    // The block runs once, in the first frame with the finished look, because the event is marked
    // only after it. By then the spray must be gone and the key stored.
    if (finishedLook && !tl.seen("finished look")) {
      sprayGoneAtFinishedLook = !spray;
      EXPECT_EQ(m.store().getInt(keys::kReyonaTasi), 1);
    }
    tl.mark("finished look", finishedLook);
    tl.mark("dropped", product && product->parent() == m.output[0]);
    tl.mark("home again", tl.seen("dropped") && m.carrierAt(kStart));
    tl.mark("collectable", product && product->compareTag("toplanabilirler"));
  }

  EXPECT_NEAR(riseOfSecond, 0.2f, 1e-4f) << "the second input rides 0.2 above the first";
  EXPECT_AT(tl, "leave home", 1.0);
  EXPECT_AT(tl, "stroke", 2.0);
  EXPECT_AT(tl, "product", 2.33);
  EXPECT_AT(tl, "inputs gone", 2.33);
  ASSERT_TRUE(tl.seen("spray contact"));
  // Contact comes on the way to the point: the carrier's half width of 0.5 and the spray box's
  // 0.25 meet 0.75 before it, at x = 3.25 of a ride from 2 to 4.
  EXPECT_GT(tl.at["spray contact"], tl.at["product"]);
  EXPECT_LT(tl.at["spray contact"], tl.at["at spray"]);
  EXPECT_AT(tl, "at spray", 3.33);
  EXPECT_AT(tl, "leave spray", 4.35);
  EXPECT_AT(tl, "finished look", 4.33);
  EXPECT_TRUE(sprayGoneAtFinishedLook) << "bekleme ends the spray effect";
  EXPECT_AT(tl, "dropped", 5.33);
  EXPECT_AT(tl, "home again", 5.35);
  EXPECT_AT(tl, "collectable", 6.33);
  EXPECT_EQ(m.store().getInt(keys::kAyakkabiUretimi), 0)
      << "a shoe machine's press shows no hide step";
  EXPECT_FALSE(product->child(2)->activeSelf());
  EXPECT_EQ(m.output[1]->childCount(), 0u) << "leaving the spray point makes no second product";
  // One input of the first row is left and the second row is empty: the next cycle waits.
  EXPECT_EQ(m.carrier.childCount(), 0u);
  EXPECT_EQ(m.row1[0]->childCount(), 1u);
  EXPECT_FALSE(m.anim._animCalisma);
}

TEST(PressMachine, SprayEffectIsPlayedBesideItsTemplate) {
  PressMachine m({.shoe = true});
  makeItem(m.world, 1, m.row1[0]);
  m.startGame();
  // 2.9 s falls after the first contact and before the hold ends at about 4.33. The 2 s run
  // further down goes past that end.
  m.run(2.9f);
  ASSERT_TRUE(m.press.tempSpreyEfectObj);
  EXPECT_EQ(m.press.tempSpreyEfectObj->parent(), &m.machine);
  EXPECT_TRUE(m.press.tempSpreyEfectObj->activeSelf());
  EXPECT_EQ(m.copiesOf(m.sprayEffect), 1);
  m.run(2.0f);
  EXPECT_FALSE(m.press.tempSpreyEfectObj);
  EXPECT_EQ(m.copiesOf(m.sprayEffect), 0);
}

TEST(PressMachine, TwoInputMachineWaitsForItsSecondRow) {
  PressMachine m({.twoInput = true});
  engine::Object& hide = makeItem(m.world, 0, m.row1[2]);
  m.startGame();
  m.run(0.5f);
  // Loading takes both inputs or none: with the second row empty, the hide stays in its slot.
  EXPECT_EQ(m.carrier.childCount(), 0u);
  EXPECT_EQ(m.row1[2]->child(0), &hide);
  EXPECT_FALSE(m.anim._animCalisma);

  engine::Object& cotton = makeItem(m.world, 2, m.row2[1]);
  m.world.frame(kStep);
  ASSERT_EQ(m.carrier.childCount(), 2u);
  EXPECT_EQ(m.carrier.child(0), &hide);
  EXPECT_EQ(m.carrier.child(1), &cotton);
  // Loading stops the animation for this frame: the second row's search passed an empty slot
  // before the one with the cotton, and every empty slot passed stops it; the output scan of
  // the next frame tick starts it again.
  EXPECT_FALSE(m.anim._animCalisma) << "the empty slot passed in the second row";
  m.world.frame(kStep);
  EXPECT_TRUE(m.anim._animCalisma);
}

TEST(PressMachine, AFullOutputRowShowsTheWarningAndStopsTheMachine) {
  PressMachine m({});
  makeItem(m.world, 0, m.row1[0]);
  for (engine::Object* slot : m.output) makeItem(m.world, 1, slot);
  m.startGame();
  // Switched on by hand, so that the check below shows the full row turning it off.
  m.anim._animCalisma = true;
  m.run(0.5f);
  EXPECT_TRUE(m.warning.activeSelf());
  EXPECT_FALSE(m.anim._animCalisma);
  EXPECT_FALSE(m.press._cikisStackAlan);
  EXPECT_EQ(m.carrier.childCount(), 0u);

  // The item goes at the end of the first frame, and the second frame's tick finds the slot free,
  // hides the warning and loads the waiting input in one go.
  m.world.destroy(*m.output[1]->child(0));
  m.world.frame(kStep);
  m.world.frame(kStep);
  EXPECT_FALSE(m.warning.activeSelf());
  EXPECT_TRUE(m.anim._animCalisma);
  EXPECT_EQ(m.carrier.childCount(), 1u);
}

// The run flag goes to whatever animation object the field names at the time, also after
// it was pointed elsewhere or its object went.
TEST(PressMachine, TheRunFlagGoesToTheAnimationObjectNamedNow) {
  PressMachine m({});
  m.startGame();
  m.run(0.1f);
  EXPECT_FALSE(m.anim._animCalisma) << "an idle machine stops its animation";

  MakineAnimasyonlari& other =
      m.world.createObject("OtherAnim", &m.machine).addComponent<MakineAnimasyonlari>();
  // Both flags are on before the field is pointed elsewhere, so the one that goes off shows which
  // object the machine writes to.
  other._animCalisma = true;
  m.anim._animCalisma = true;
  m.press._MakineAnimasyonScripti = other.object();
  m.run(0.1f);
  EXPECT_FALSE(other._animCalisma);
  EXPECT_TRUE(m.anim._animCalisma) << "the one named before is left alone";

  // The field now names a destroyed object. The machine must keep running without one and must not
  // fall back to the earlier object.
  m.world.destroy(other.object());
  m.run(0.1f);
  EXPECT_TRUE(m.anim._animCalisma);
  m.press._MakineAnimasyonScripti = m.anim.object();
  m.run(0.1f);
  EXPECT_FALSE(m.anim._animCalisma);
}

// One row per way of having nothing to do, with the animation flag before and after. animBefore is
// chosen so that a change, or the lack of one, can be seen.
struct IdleCase {
  const char* name;
  bool emptyOutputList;
  bool emptyInputList;
  bool animBefore;
  bool animAfter;
  bool warningAfter;
};

TEST(PressMachine, IdleMachinesLeaveTheirInputsAlone) {
  // The flags follow from the order of work in a tick: the output scan switches the animation on
  // when it finds a free slot, then each empty input slot switches it off. Without output slots
  // the scan does nothing; without input slots nothing undoes it.
  const std::vector<IdleCase> cases = {
      {"no output row: flag untouched", true, false, true, true, false},
      {"no input row: flag left on by the output scan", false, true, false, true, false},
      {"empty input slots: flag off", false, false, true, false, false},
  };
  for (const IdleCase& c : cases) {
    SCOPED_TRACE(c.name);
    PressMachine m({.outputSlots = c.emptyOutputList ? 0 : 2});
    // The constructor has already filled the list, so it is emptied here. The slot objects
    // themselves remain.
    if (c.emptyInputList) m.press._girisSirasi.clear();
    // Without output slots the machine must leave even a waiting input where it is.
    if (c.emptyOutputList) makeItem(m.world, 0, m.row1[0]);
    m.startGame();
    m.anim._animCalisma = c.animBefore;
    m.run(0.2f);
    EXPECT_EQ(m.anim._animCalisma, c.animAfter);
    EXPECT_EQ(m.warning.activeSelf(), c.warningAfter);
    EXPECT_EQ(m.carrier.childCount(), 0u);
  }
}

TEST(PressMachine, TheTutorialStepIsStartedOnceAndWaitsForATutorial) {
  PressMachine m({.tutorial = false});
  for (engine::Object* slot : m.row1) makeItem(m.world, 0, slot);
  m.startGame();
  // 2.5 s is just past the first product at about 2.33. The step would have started there, but
  // without a tutorial the key stays unset and the step can still come later.
  m.run(2.5f);
  ASSERT_EQ(m.carrier.childCount(), 1u);
  ASSERT_EQ(m.carrier.child(0)->name(), "Product");
  EXPECT_EQ(m.store().getInt(keys::kAyakkabiUretimi), 0) << "no tutorial in the scene: key left";
  EXPECT_EQ(m.world.sequences().running(), 0u);

  m.addTutorial();
  // The second cycle starts at about 3.35 and makes its product at about 5.7, shortly before this
  // run ends at 5.8. This time a tutorial is there to start the step.
  m.run(3.3f);
  ASSERT_EQ(m.carrier.child(0)->name(), "Product");
  EXPECT_EQ(m.store().getInt(keys::kAyakkabiUretimi), 1);
  EXPECT_EQ(m.world.sequences().running(), 1u);
  EXPECT_TRUE(m.game._kameraHareketli);

  // Started at about 5.7, the six-second step is over by about 11.7, and this run ends at 12.3.
  m.run(6.5f);
  EXPECT_EQ(m.world.sequences().running(), 0u) << "the six-second step has ended";
  EXPECT_FALSE(m.game._kameraHareketli);
  m.run(3.5f);
  EXPECT_EQ(m.output[1]->childCount(), 1u) << "the third product has been made";
  EXPECT_EQ(m.world.sequences().running(), 0u) << "later cycles leave the tutorial alone";
  EXPECT_FALSE(m.game._kameraHareketli);
}

TEST(PressMachine, TheShoeStepIsStartedOnceAtTheEndOfTheSprayHold) {
  PressMachine m({.shoe = true});
  makeItem(m.world, 1, m.row1[0]);
  makeItem(m.world, 1, m.row1[1]);
  m.startGame();
  // The hold ends at about 4.33, so the checks at 4.2 and 4.5 s lie on either side of it.
  m.run(4.2f);
  EXPECT_EQ(m.store().getInt(keys::kReyonaTasi), 0);
  EXPECT_EQ(m.world.sequences().running(), 0u);
  m.run(0.3f);
  EXPECT_EQ(m.store().getInt(keys::kReyonaTasi), 1);
  EXPECT_EQ(m.world.sequences().running(), 1u);
  // Ends at about 11.2 s. The second shoe, loaded at about 5.35, has finished its hold near 9.7
  // and been dropped near 10.7, so a second step would have had its chance to start.
  m.run(6.7f);
  EXPECT_EQ(m.output[1]->childCount(), 1u);
  EXPECT_EQ(m.world.sequences().running(), 0u) << "the second shoe starts no second step";
  EXPECT_EQ(m.store().getInt(keys::kReyonaTasi), 1);
}

// Only the machine fills its output row; should something else fill it during a cycle, the
// product waits on the carrier at the finish point until a slot frees up.
TEST(PressMachine, AProductMeetingAFullRowWaitsAtTheFinishPoint) {
  PressMachine m({});
  makeItem(m.world, 0, m.row1[0]);
  m.startGame();
  // The product exists from about 2.33 and reaches the finish at 3.33, so at 2.6 s it is on its
  // way when the row is filled.
  m.run(2.6f);
  for (engine::Object* slot : m.output) makeItem(m.world, 1, slot, "intruder");
  // By about 4.1 s a normal cycle would have dropped the product and gone home; here the carrier
  // is still at the finish.
  m.run(1.5f);
  ASSERT_EQ(m.carrier.childCount(), 1u);
  EXPECT_TRUE(m.carrierAt(kFinish));
  EXPECT_TRUE(m.warning.activeSelf());
  engine::Ref<engine::Object> product = m.carrier.child(0);

  // Freeing the second slot, not the first, shows that the waiting product takes whichever slot
  // opens.
  m.world.destroy(*m.output[1]->child(0));
  m.run(0.1f);
  EXPECT_EQ(product->parent(), m.output[1]);
  EXPECT_TRUE(m.carrierAt(kStart));
  // The jump into the slot takes about 1 s, and the tag changes when the product lands.
  m.run(1.1f);
  EXPECT_TRUE(product->compareTag("toplanabilirler"));
}

}  // namespace
}  // namespace game
