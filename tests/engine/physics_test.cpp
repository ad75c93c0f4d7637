#include "engine/physics/physics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/world.h"
#include "engine/physics/body.h"
#include "engine/physics/volume.h"

namespace engine {
namespace {

constexpr float kStep = 0.02f;

// Writes "<self> <contact> <other>" for every trigger report it receives.
struct Listener : Component {
  static constexpr std::string_view kTypeName = "Listener";
  template <class V>
  void fields(V&) {}

  std::vector<std::string>* journal = nullptr;
  int enters = 0, stays = 0, exits = 0;

  void note(const char* what, const Object& other) {
    if (journal != nullptr) journal->push_back(object().name() + " " + what + " " + other.name());
  }
  void onTriggerEnter(Object& other) override {
    ++enters;
    note("enter", other);
  }
  void onTriggerStay(Object& other) override {
    ++stays;
    note("stay", other);
  }
  void onTriggerExit(Object& other) override {
    ++exits;
    note("exit", other);
  }
};

// Destroys whatever enters it.
struct Destroyer : Component {
  static constexpr std::string_view kTypeName = "Destroyer";
  template <class V>
  void fields(V&) {}
  void onTriggerEnter(Object& other) override { world().destroy(other); }
};

// On its first enter, switches its own volume off and makes a new volume where it stands.
struct Spawner : Component {
  static constexpr std::string_view kTypeName = "Spawner";
  template <class V>
  void fields(V&) {}
  Object* spawned = nullptr;
  void onTriggerEnter(Object&) override {
    if (spawned != nullptr) return;
    object().getComponent<Volume>()->setEnabled(false);
    spawned = &world().createObject("Spawned");
    spawned->setPosition(object().position());
    auto& v = spawned->addComponent<Volume>();
    v.setTrigger(true);
    spawned->addComponent<Listener>();
  }
};

struct VolumeDef {
  Shape shape = Shape::Box;
  Vec3 size{1.0f};
  bool trigger = true;
};

Volume& addVolume(Object& o, const VolumeDef& def) {
  auto& v = o.addComponent<Volume>();
  v.setShape(def.shape);
  v.setSize(def.size);
  v.setTrigger(def.trigger);
  return v;
}

Object& makeVolume(World& w, const std::string& name, const Vec3& position, const VolumeDef& def,
                   Object* parent = nullptr) {
  Object& o = w.createObject(name, parent);
  o.setPosition(position);
  addVolume(o, def);
  return o;
}

Listener& listen(Object& o, std::vector<std::string>& journal) {
  auto& l = o.addComponent<Listener>();
  l.journal = &journal;
  return l;
}

// A sphere of radius 0.5 moved by code through a listening unit box.
class MovingThrough : public ::testing::Test {
 protected:
  World world;
  std::vector<std::string> journal;
  Object& box = makeVolume(world, "Box", Vec3(0.0f), {Shape::Box, Vec3(1.0f), true});
  Object& ball =
      makeVolume(world, "Ball", Vec3(-2.05f, 0.0f, 0.0f), {Shape::Sphere, Vec3(1.0f), true});
  Listener& boxListener = listen(box, journal);
  Listener& ballListener = listen(ball, journal);
};

TEST_F(MovingThrough, EntersOnceStaysEveryOverlappingStepAndExitsOnce) {
  // Centres at -2.05 + 0.1 k overlap for |x| < 1: steps 11 to 30.
  std::vector<int> enterSteps, exitSteps;
  std::vector<int> staysPerStep;
  for (int k = 0; k <= 40; ++k) {
    ball.setPosition(Vec3(-2.05f + 0.1f * static_cast<float>(k), 0.0f, 0.0f));
    const int enters = boxListener.enters, stays = boxListener.stays, exits = boxListener.exits;
    world.frame(kStep);
    if (boxListener.enters > enters) enterSteps.push_back(k);
    if (boxListener.exits > exits) exitSteps.push_back(k);
    staysPerStep.push_back(boxListener.stays - stays);
  }
  EXPECT_EQ(enterSteps, std::vector<int>{11});
  EXPECT_EQ(exitSteps, std::vector<int>{31});
  for (int k = 0; k <= 40; ++k) EXPECT_EQ(staysPerStep[k], (k >= 12 && k <= 30) ? 1 : 0) << k;
  EXPECT_EQ(boxListener.enters, ballListener.enters);
  EXPECT_EQ(boxListener.stays, ballListener.stays);
  EXPECT_EQ(boxListener.exits, ballListener.exits);
}

TEST_F(MovingThrough, ReportsReachBothObjectsWithTheOtherAsArgument) {
  ball.setPosition(Vec3(-0.5f, 0.0f, 0.0f));
  world.frame(kStep);
  world.frame(kStep);
  ball.setPosition(Vec3(5.0f, 0.0f, 0.0f));
  world.frame(kStep);
  EXPECT_EQ(journal, (std::vector<std::string>{"Box enter Ball", "Ball enter Box", "Box stay Ball",
                                               "Ball stay Box", "Box exit Ball", "Ball exit Box"}));
}

struct StepProbe : Component {
  static constexpr std::string_view kTypeName = "StepProbe";
  template <class V>
  void fields(V&) {}
  float seen = 0.0f;
  void onTriggerEnter(Object&) override { seen = world().deltaTime(); }
};

TEST_F(MovingThrough, ATriggerReportSeesThePhysicsStepAsDeltaTime) {
  auto& probe = box.addComponent<StepProbe>();
  ball.setPosition(Vec3(0.0f));
  world.frame(0.05f);
  EXPECT_FLOAT_EQ(probe.seen, kStep);
}

TEST(TriggerOrder, ReportsFollowTheCreationOrderOfTheObjects) {
  World world;
  std::vector<std::string> journal;
  std::vector<Object*> items;
  for (int i = 0; i < 12; ++i) {
    items.push_back(&makeVolume(world, "Item" + std::to_string(i), Vec3(40.0f + 3.0f * i, 0, 0),
                                {Shape::Sphere, Vec3(0.4f), true}));
  }
  Object& zone = makeVolume(world, "Zone", Vec3(0.0f), {Shape::Box, Vec3(4.0f), true});
  listen(zone, journal);
  world.frame(kStep);
  // Moved in in reverse, all in the same step.
  for (int i = 11; i >= 0; --i) items[i]->setPosition(Vec3(-1.5f + 0.25f * i, 0, 0));
  world.frame(kStep);
  std::vector<std::string> expected;
  for (int i = 0; i < 12; ++i) expected.push_back("Zone enter Item" + std::to_string(i));
  EXPECT_EQ(journal, expected);
}

// Which pairs of overlapping volumes report at all.
struct PairCase {
  const char* name;
  bool aStatic, aTrigger, aListens;
  bool bStatic, bTrigger, bListens;
  bool reports;
};

class PairRules : public ::testing::TestWithParam<PairCase> {};

TEST_P(PairRules, ReportOnlyWhereTheRulesAllow) {
  const PairCase& c = GetParam();
  World world;
  std::vector<std::string> journal;
  Object& a = makeVolume(world, "A", Vec3(0.0f), {Shape::Box, Vec3(1.0f), c.aTrigger});
  Object& b = makeVolume(world, "B", Vec3(0.5f, 0, 0), {Shape::Sphere, Vec3(1.0f), c.bTrigger});
  a.setStatic(c.aStatic);
  b.setStatic(c.bStatic);
  if (c.aListens) listen(a, journal);
  if (c.bListens) listen(b, journal);
  for (int i = 0; i < 3; ++i) world.frame(kStep);
  EXPECT_EQ(world.physics().overlapCount(), c.reports ? 1u : 0u);
  EXPECT_EQ(journal.empty(), !c.reports);
  if (!c.reports) {
    // Filtered pairs never reach the narrowphase.
    EXPECT_EQ(world.physics().candidatePairCount(), 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Physics, PairRules,
    ::testing::Values(
        PairCase{"TwoStaticTriggers", true, true, true, true, true, true, false},
        PairCase{"TwoSolidKinematic", false, false, true, false, false, true, false},
        PairCase{"SolidStaticAndSolidKinematic", true, false, true, false, false, true, false},
        PairCase{"TriggersNobodyListensTo", false, true, false, false, true, false, false},
        PairCase{"KinematicTriggers", false, true, true, false, true, false, true},
        PairCase{"StaticTriggerKinematicSolid", true, true, false, false, false, true, true},
        PairCase{"StaticSolidKinematicTrigger", true, false, false, false, true, true, true},
        PairCase{"StaticTriggerKinematicTrigger", true, true, true, false, true, false, true}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(TriggerRules, VolumesOfOneObjectNeverMeet) {
  World world;
  std::vector<std::string> journal;
  Object& o = makeVolume(world, "O", Vec3(0.0f), {Shape::Box, Vec3(1.0f), true});
  addVolume(o, {Shape::Sphere, Vec3(1.0f), true});
  listen(o, journal);
  world.frame(kStep);
  EXPECT_TRUE(journal.empty());
}

TEST(TriggerRules, ACharacterGetsOneReportPerVolumeItStandsIn) {
  World world;
  std::vector<std::string> journal;
  // Solid capsule and trigger box on the character: the capsule meets only solid geometry.
  Object& character =
      makeVolume(world, "Player", Vec3(0, 1, 0), {Shape::Capsule, Vec3(1, 2, 1), false});
  addVolume(character, {Shape::Box, Vec3(1, 2, 1), true});
  listen(character, journal);
  makeVolume(world, "Zone", Vec3(0.0f), {Shape::Box, Vec3(3.0f), true}).setStatic(true);
  world.frame(kStep);
  world.frame(kStep);
  EXPECT_EQ(journal, (std::vector<std::string>{"Player enter Zone", "Player stay Zone"}));
}

TEST(TriggerRules, VolumesThatMoveWithOneBodyDoNotMeet) {
  World world;
  std::vector<std::string> journal;
  Object& carrier = makeVolume(world, "Carrier", Vec3(0.0f), {Shape::Box, Vec3(2.0f), true});
  auto& body = carrier.addComponent<Body>();
  body.isKinematic = true;
  listen(carrier, journal);
  // An item carried under it, and one lying beside it.
  Object& slot = world.createObject("Slot", &carrier);
  makeVolume(world, "Carried", Vec3(0.2f, 0, 0), {Shape::Sphere, Vec3(0.5f), true}, &slot);
  makeVolume(world, "Loose", Vec3(-0.2f, 0, 0), {Shape::Sphere, Vec3(0.5f), true});
  world.frame(kStep);
  EXPECT_EQ(journal, std::vector<std::string>{"Carrier enter Loose"});
}

TEST(TriggerRules, MovingWithOneBodyFollowsNewParentsAndNewBodies) {
  World world;
  std::vector<std::string> journal;
  Object& carrier = makeVolume(world, "Carrier", Vec3(0.0f), {Shape::Box, Vec3(2.0f), true});
  carrier.addComponent<Body>().isKinematic = true;
  listen(carrier, journal);
  Object& loose = makeVolume(world, "Loose", Vec3(0.2f, 0, 0), {Shape::Sphere, Vec3(0.5f), true});
  Object& cart = makeVolume(world, "Cart", Vec3(5.0f, 0, 0), {Shape::Box, Vec3(2.0f), true});
  listen(cart, journal);
  makeVolume(world, "Load", Vec3(5.2f, 0, 0), {Shape::Sphere, Vec3(0.5f), true}, &cart);
  world.frame(kStep);
  EXPECT_EQ(journal, (std::vector<std::string>{"Carrier enter Loose", "Cart enter Load"}));

  // Taken up by the carrier where it lies, and (a step later) the cart given a body of its
  // own: each pair then moves with one body, so it ends.
  journal.clear();
  loose.setParent(&carrier, true);
  world.frame(kStep);
  EXPECT_EQ(journal, (std::vector<std::string>{"Carrier exit Loose", "Cart stay Load"}));
  journal.clear();
  cart.addComponent<Body>().isKinematic = true;
  world.frame(kStep);
  EXPECT_EQ(journal, (std::vector<std::string>{"Cart exit Load"}));

  // Put down again among the cart's load: it meets the carrier again, and the cart (whose
  // body it now moves with) not.
  journal.clear();
  loose.setParent(&cart, true);
  world.frame(kStep);
  EXPECT_EQ(journal, (std::vector<std::string>{"Carrier enter Loose"}));
}

// Physics finds a changed object's volumes through the tag it gave the object; past the last
// tag, objects are found through their components instead, and move all the same.
TEST(TriggerRules, ObjectsPastTheLastTagStillReportWhenTheyMove) {
  World world;
  std::vector<std::string> journal;
  Object& zone = makeVolume(world, "Zone", Vec3(0.0f), {Shape::Box, Vec3(2.0f), true});
  zone.setStatic(true);
  listen(zone, journal);
  std::vector<Object*> items;
  for (int i = 0; i < 65540; ++i) {
    items.push_back(
        &makeVolume(world, "Item" + std::to_string(i),
                    Vec3(10.0f + static_cast<float>(i % 200), 0, static_cast<float>(i / 200)),
                    {Shape::Sphere, Vec3(0.5f), true}));
  }
  world.frame(kStep);
  ASSERT_TRUE(journal.empty());
  for (Object* item : {items.front(), items.back()}) item->setPosition(Vec3(0.5f, 0, 0));
  world.frame(kStep);
  EXPECT_EQ(journal, (std::vector<std::string>{"Zone enter Item0", "Zone enter Item65539"}));
}

// A pair at rest keeps its last answer only while nothing about either volume changes: each
// way of taking an item out of a static zone without the other one moving ends the overlap,
// and undoing it starts a new one.
TEST(RestingPairs, AnyChangeToEitherVolumeIsTestedAgain) {
  struct Change {
    const char* name;
    void (*apply)(Object& zone, Object& item, bool undo);
  };
  const Change changes[] = {
      {"item moved",
       [](Object&, Object& item, bool undo) {
         item.setPosition(undo ? Vec3(0.8f, 0.0f, 0.0f) : Vec3(3.0f, 0.0f, 0.0f));
       }},
      {"zone resized",
       [](Object& zone, Object&, bool undo) {
         zone.getComponent<Volume>()->setSize(undo ? Vec3(2.0f) : Vec3(0.2f));
       }},
      {"zone scaled", [](Object& zone, Object&,
                         bool undo) { zone.setLocalScale(undo ? Vec3(1.0f) : Vec3(0.1f)); }},
      {"item's centre shifted",
       [](Object&, Object& item, bool undo) {
         item.getComponent<Volume>()->setCenter(undo ? Vec3(0.0f) : Vec3(0.0f, 3.0f, 0.0f));
       }},
      {"item made static like the zone",
       [](Object&, Object& item, bool undo) { item.setStatic(!undo); }},
      {"both made solid",
       [](Object& zone, Object& item, bool undo) {
         zone.getComponent<Volume>()->setTrigger(undo);
         item.getComponent<Volume>()->setTrigger(undo);
       }},
      {"item's holder moved",
       [](Object&, Object& item, bool undo) {
         item.parent()->setPosition(undo ? Vec3(0.0f) : Vec3(0.0f, 0.0f, 4.0f));
       }},
      {"item turned into a sphere",
       [](Object&, Object& item, bool undo) {
         Volume& v = *item.getComponent<Volume>();
         v.setShape(undo ? Shape::Box : Shape::Sphere);
         v.setCenter(undo ? Vec3(0.0f) : Vec3(0.0f, 0.0f, 1.4f));
       }},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.name);
    World world;
    std::vector<std::string> journal;
    Object& zone = makeVolume(world, "Zone", Vec3(0.0f), {Shape::Box, Vec3(2.0f), true});
    zone.setStatic(true);
    Listener& l = listen(zone, journal);
    // Inside the zone near its edge, so that a smaller zone no longer holds it.
    Object& holder = world.createObject("Holder");
    Object& item =
        makeVolume(world, "Item", Vec3(0.8f, 0.0f, 0.0f), {Shape::Box, Vec3(0.5f), true}, &holder);
    for (int i = 0; i < 5; ++i) world.frame(kStep);
    ASSERT_EQ(l.enters, 1);
    c.apply(zone, item, false);
    for (int i = 0; i < 3; ++i) world.frame(kStep);
    EXPECT_EQ(l.exits, 1);
    const int stays = l.stays;
    c.apply(zone, item, true);
    for (int i = 0; i < 3; ++i) world.frame(kStep);
    EXPECT_EQ(l.enters, 2);
    EXPECT_EQ(l.stays, stays + 2);
  }
}

TEST(RestingPairs, AListenerAttachedLaterHearsWhatItsVolumeAlreadyTouches) {
  World world;
  std::vector<std::string> journal;
  Object& zone = makeVolume(world, "Zone", Vec3(0.0f), {Shape::Box, Vec3(2.0f), true});
  zone.setStatic(true);
  makeVolume(world, "Item", Vec3(0.5f, 0.0f, 0.0f), {Shape::Sphere, Vec3(0.5f), true});
  for (int i = 0; i < 3; ++i) world.frame(kStep);
  EXPECT_EQ(world.physics().overlapCount(), 0u);
  listen(zone, journal);
  world.frame(kStep);
  EXPECT_EQ(journal, std::vector<std::string>{"Zone enter Item"});
}

// Pairs are kept from step to step and looked at again only where a volume moved, so a
// crowd where a few things move at a time must still report exactly the pairs that overlap:
// static and moving listeners, items nobody listens to, movers that stop and start, volumes
// switched off and on. Spheres, so that overlap is a distance below the sum of the radii.
TEST(TriggerPairsOverTime, MatchEveryOverlapWhileAFewThingsMoveAtATime) {
  struct Thing {
    Object* object;
    float radius;
    bool listens;
    bool isStatic;
  };
  World world;
  std::vector<std::string> journal;
  std::vector<Thing> things;
  std::uint32_t seed = 12345u;
  const auto next = [&seed](float lo, float hi) {
    seed = seed * 1664525u + 1013904223u;
    return lo + (hi - lo) * static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
  };
  for (int i = 0; i < 60; ++i) {
    const bool isStatic = i < 12;
    const bool listens = isStatic || i % 4 == 0;
    const float radius = next(0.2f, isStatic ? 2.5f : 0.8f);
    std::string name = std::to_string(i);
    name.insert(name.begin(), 'T');
    Object& o = makeVolume(world, name, Vec3(next(-8, 8), 0, next(-8, 8)),
                           {Shape::Sphere, Vec3(2.0f * radius), true});
    o.setStatic(isStatic);
    if (listens) listen(o, journal);
    things.push_back({&o, radius, listens, isStatic});
  }
  for (int step = 0; step < 300; ++step) {
    // A few move, by a little or across the floor; now and then one goes out or comes back.
    for (Thing& t : things) {
      if (t.isStatic) continue;
      const float roll = next(0, 1);
      if (roll < 0.1f) {
        t.object->translate(Vec3(next(-0.4f, 0.4f), 0, next(-0.4f, 0.4f)));
      } else if (roll < 0.11f) {
        t.object->setPosition(Vec3(next(-8, 8), 0, next(-8, 8)));
      } else if (roll < 0.115f) {
        Volume& v = *t.object->getComponent<Volume>();
        v.setEnabled(!v.enabled());
      }
    }
    journal.clear();
    world.frame(kStep);
    using Pair = std::pair<std::string, std::string>;
    std::vector<Pair> expected;
    for (const Thing& a : things) {
      if (!a.listens || !a.object->getComponent<Volume>()->enabled()) continue;
      for (const Thing& b : things) {
        if (&a == &b || (a.isStatic && b.isStatic) ||
            !b.object->getComponent<Volume>()->enabled()) {
          continue;
        }
        if (glm::distance(a.object->position(), b.object->position()) < a.radius + b.radius) {
          expected.emplace_back(a.object->name(), b.object->name());
        }
      }
    }
    std::vector<Pair> seen;
    for (const std::string& line : journal) {
      const auto first = line.find(' ');
      const auto second = line.find(' ', first + 1);
      if (line.compare(first + 1, second - first - 1, "exit") == 0) continue;
      seen.emplace_back(line.substr(0, first), line.substr(second + 1));
    }
    std::sort(expected.begin(), expected.end());
    std::sort(seen.begin(), seen.end());
    ASSERT_EQ(seen, expected) << "at step " << step;
  }
}

// Pairs are found when a volume's grid box is renewed and kept while the volumes move only a
// little inside their boxes; such a move must still be tested, and the pairs found anew must
// report in creation order among the kept ones. A listening zone creeps along a row of items
// by less than a box margin per step, so that on most steps it only moves within its box and
// on others it is binned again: each step's journal is exactly the overlaps of the geometry,
// in the order the items were made, with enters and exits on the steps they happen.
TEST(TriggerPairsOverTime, SmallMovesAreTestedAndNewPairsReportInCreationOrder) {
  struct Creep {
    const char* name;
    float perStep;
    bool itemsStatic;
    float itemsPerStep;  // along x, towards the zone
  };
  const Creep creeps[] = {
      {"a tenth of the margin per step", 0.025f, true, 0.0f},
      {"just under the margin per step", 0.24f, true, 0.0f},
      {"past swaying items", 0.1f, false, 0.0f},
      // Together they close more than a margin before either box is renewed.
      {"towards items that come the other way", 0.2f, false, -0.2f},
  };
  for (const Creep& c : creeps) {
    SCOPED_TRACE(c.name);
    World world;
    std::vector<std::string> journal;
    // Made in an order that is not their order along the row.
    const float xs[] = {3.0f, 1.0f, 5.0f, 2.0f, 4.0f};
    std::vector<Object*> items;
    for (int i = 0; i < 5; ++i) {
      Object& item = makeVolume(world, "Item" + std::to_string(i), Vec3(xs[i], 0.0f, 0.0f),
                                {Shape::Sphere, Vec3(0.4f), true});
      item.setStatic(c.itemsStatic);
      items.push_back(&item);
    }
    // A box 2.6 long: it holds two or three items at a time.
    Object& zone = makeVolume(world, "Zone", Vec3(-2.0f, 0.0f, 0.0f),
                              {Shape::Box, Vec3(2.6f, 1.0f, 1.0f), true});
    listen(zone, journal);
    std::vector<bool> inside(5, false);
    int enters = 0, exits = 0;
    // Until the zone has passed the whole row.
    const int steps = static_cast<int>(10.0f / (c.perStep - c.itemsPerStep)) + 1;
    for (int step = 0; step < steps; ++step) {
      zone.translate(Vec3(c.perStep, 0.0f, 0.0f));
      if (!c.itemsStatic) {
        // The items sway a little, within their own boxes, or come along the row.
        for (Object* item : items) {
          item->translate(Vec3(c.itemsPerStep, 0.0f, step % 2 == 0 ? 0.01f : -0.01f));
        }
      }
      journal.clear();
      world.frame(kStep);
      std::vector<std::string> expected;
      for (int i = 0; i < 5; ++i) {
        // A sphere of radius 0.2 overlaps the box where its centre is nearer than 1.5 in x.
        const bool now = std::abs(items[i]->position().x - zone.position().x) < 1.3f + 0.2f;
        const std::string name = items[i]->name();
        if (now) expected.push_back((inside[i] ? "Zone stay " : "Zone enter ") + name);
        if (!now && inside[i]) expected.push_back("Zone exit " + name);
        enters += now && !inside[i];
        exits += !now && inside[i];
        inside[i] = now;
      }
      ASSERT_EQ(journal, expected) << "at step " << step;
    }
    EXPECT_EQ(enters, 5);
    EXPECT_EQ(exits, 5);
  }
}

TEST(KinematicVolumes, FollowTheirParentsAndScale) {
  World world;
  std::vector<std::string> journal;
  makeVolume(world, "Zone", Vec3(0.0f), {Shape::Box, Vec3(1.0f), true}).setStatic(true);
  Object& parent = world.createObject("Parent");
  parent.setPosition(Vec3(10, 0, 0));
  makeVolume(world, "Item", Vec3(10, 0, 0), {Shape::Sphere, Vec3(1.0f), true}, &parent);
  Listener& item = listen(*parent.child(0), journal);
  auto frameAt = [&](const Vec3& position, float scale) {
    parent.setPosition(position);
    parent.setLocalScale(Vec3(scale));
    world.frame(kStep);
  };
  frameAt(Vec3(1.3f, 0, 0), 1.0f);  // the ball spans 0.8 to 1.8, the box ends at 0.5
  EXPECT_EQ(item.enters, 0);
  frameAt(Vec3(0.9f, 0, 0), 1.0f);  // 0.4 to 1.4
  EXPECT_EQ(item.enters, 1);
  frameAt(Vec3(0.9f, 0, 0), 0.6f);  // 0.6 to 1.2
  EXPECT_EQ(item.exits, 1);
  frameAt(Vec3(0.9f, 0, 0), 1.0f);
  EXPECT_EQ(item.enters, 2);
}

TEST(StaticVolumes, FollowAScaleThatCodeGivesThemLater) {
  // A bought machine's pop: its static zone is shrunk and grown back after it went in.
  World world;
  std::vector<std::string> journal;
  Object& group = world.createObject("Group");
  group.setStatic(true);
  Object& zone = makeVolume(world, "Zone", Vec3(0.0f), {Shape::Box, Vec3(2.0f), true}, &group);
  zone.setStatic(true);
  Object& visitor =
      makeVolume(world, "Visitor", Vec3(0.8f, 0, 0), {Shape::Sphere, Vec3(0.2f), true});
  Listener& seen = listen(visitor, journal);
  world.frame(kStep);
  EXPECT_EQ(seen.enters, 1);
  group.setLocalScale(Vec3(0.2f));  // the zone spans -0.2 to 0.2: the visitor is out
  world.frame(kStep);
  EXPECT_EQ(seen.exits, 1);
  group.setLocalScale(Vec3(1.0f));
  world.frame(kStep);
  EXPECT_EQ(seen.enters, 2);
}

// Exact overlap of rotated and scaled shapes, where their bounding boxes overlap either way.
struct ExactCase {
  const char* name;
  VolumeDef a;
  Vec3 aEuler;
  Vec3 aScale;
  VolumeDef b;
  Vec3 bPosition;
  bool inAFrame;  // bPosition is given along A's turned axes
  bool overlaps;
};

class ExactOverlap : public ::testing::TestWithParam<ExactCase> {};

TEST_P(ExactOverlap, MatchesTheGeometry) {
  const ExactCase& c = GetParam();
  World world;
  std::vector<std::string> journal;
  Object& a = makeVolume(world, "A", Vec3(0.0f), c.a);
  a.setEulerAngles(c.aEuler);
  a.setLocalScale(c.aScale);
  listen(a, journal);
  makeVolume(world, "B", c.inAFrame ? a.rotation() * c.bPosition : c.bPosition, c.b);
  world.frame(kStep);
  EXPECT_EQ(world.physics().overlapCount(), c.overlaps ? 1u : 0u);
}

// A plate 4 x 0.1 x 1 turned 45 degrees about z: its faces are 0.05 from its centre along its
// own y, its ends 2 along its own x. Its bounds reach about 1.45 along world x and y.
const VolumeDef kPlate{Shape::Box, Vec3(1.0f), true};
const Vec3 kPlateTurn(0, 0, 45);
const Vec3 kPlateScale(4.0f, 0.1f, 1.0f);
const VolumeDef kBall{Shape::Sphere, Vec3(0.5f), true};  // radius 0.25
const VolumeDef kUnitBox{Shape::Box, Vec3(1.0f), true};
const VolumeDef kCapsule{Shape::Capsule, Vec3(1, 2, 1), true};  // radius 0.5, straight part 1
const VolumeDef kThinCapsule{Shape::Capsule, Vec3(0.5f, 2.0f, 0.5f), true};
const Vec3 kTurnY(0, 45, 0);  // a unit box turned so that its edge reaches 0.707 along x

INSTANTIATE_TEST_SUITE_P(
    Physics, ExactOverlap,
    ::testing::Values(
        ExactCase{"BallTouchingThePlateFace", kPlate, kPlateTurn, kPlateScale, kBall,
                  Vec3(0, 0.28f, 0), true, true},
        ExactCase{"BallOffThePlateFace", kPlate, kPlateTurn, kPlateScale, kBall, Vec3(0, 0.32f, 0),
                  true, false},
        ExactCase{"BallInsideThePlateBoundsButClear", kPlate, kPlateTurn, kPlateScale, kBall,
                  Vec3(0, 0.6f, 0), true, false},
        ExactCase{"BallTouchingThePlateEnd", kPlate, kPlateTurn, kPlateScale, kBall,
                  Vec3(2.22f, 0, 0), true, true},
        ExactCase{"BallBeyondThePlateEnd", kPlate, kPlateTurn, kPlateScale, kBall,
                  Vec3(2.28f, 0, 0), true, false},
        // A capsule 2 long lying along x; stretched to 4 by its scale, its end reaches 2.
        ExactCase{"BallAtTheEndOfAStretchedCapsule", kThinCapsule, Vec3(0, 0, 90), Vec3(1, 2, 1),
                  kBall, Vec3(2.2f, 0, 0), false, true},
        ExactCase{"BallBeyondAnUnstretchedCapsule", kThinCapsule, Vec3(0, 0, 90), Vec3(1), kBall,
                  Vec3(1.3f, 0, 0), false, false},
        ExactCase{"BoxAgainstTheEdgeOfATurnedBox", kUnitBox, kTurnY, Vec3(1), kUnitBox,
                  Vec3(1.18f, 0, 0), false, true},
        ExactCase{"BoxClearOfTheEdgeOfATurnedBox", kUnitBox, kTurnY, Vec3(1), kUnitBox,
                  Vec3(1.23f, 0, 0), false, false},
        ExactCase{"BoxByTheSideOfATurnedBox", kUnitBox, kTurnY, Vec3(1), kUnitBox,
                  Vec3(0.95f, 0, 0.7f), false, true},
        ExactCase{"BoxInsideTheTurnedBoxBoundsButClear", kUnitBox, kTurnY, Vec3(1), kUnitBox,
                  Vec3(1.0f, 0, 0.75f), false, false},
        ExactCase{"CapsuleAgainstTheEdgeOfATurnedBox", kUnitBox, kTurnY, Vec3(1), kCapsule,
                  Vec3(1.18f, 0.3f, 0), false, true},
        ExactCase{"CapsuleClearOfTheEdgeOfATurnedBox", kUnitBox, kTurnY, Vec3(1), kCapsule,
                  Vec3(1.23f, 0.3f, 0), false, false},
        ExactCase{"CapsuleCapOnABoxEdge", kUnitBox, Vec3(0), Vec3(1), kCapsule,
                  Vec3(0.6f, 1.45f, 0), false, true},
        ExactCase{"CapsuleCapClearOfABoxCorner", kUnitBox, Vec3(0), Vec3(1), kCapsule,
                  Vec3(0.9f, 1.45f, 0.4f), false, false}),
    [](const auto& p) { return std::string(p.param.name); });

// Ways a volume stops taking part.
enum class SwitchOff { DisableVolume, DeactivateObject, DeactivateParent };

class SwitchedOff : public ::testing::TestWithParam<SwitchOff> {
 protected:
  void set(bool on) {
    switch (GetParam()) {
      case SwitchOff::DisableVolume: item.getComponent<Volume>()->setEnabled(on); break;
      case SwitchOff::DeactivateObject: item.setActive(on); break;
      case SwitchOff::DeactivateParent: holder.setActive(on); break;
    }
  }

  World world;
  std::vector<std::string> journal;
  Object& zone = makeVolume(world, "Zone", Vec3(0.0f), {Shape::Box, Vec3(2.0f), true});
  Listener& zoneListener = listen(zone, journal);
  Object& holder = world.createObject("Holder");
  Object& item = makeVolume(world, "Item", Vec3(0.0f), {Shape::Sphere, Vec3(1.0f), true}, &holder);
};

TEST_P(SwitchedOff, SendsNoExitAndSwitchingOnEntersAgain) {
  world.frame(kStep);
  ASSERT_EQ(journal, std::vector<std::string>{"Zone enter Item"});
  journal.clear();

  set(false);
  world.frame(kStep);
  world.frame(kStep);
  EXPECT_TRUE(journal.empty());

  set(true);
  world.frame(kStep);
  world.frame(kStep);
  EXPECT_EQ(journal, (std::vector<std::string>{"Zone enter Item", "Zone stay Item"}));
  EXPECT_EQ(zoneListener.exits, 0);
}

INSTANTIATE_TEST_SUITE_P(Physics, SwitchedOff,
                         ::testing::Values(SwitchOff::DisableVolume, SwitchOff::DeactivateObject,
                                           SwitchOff::DeactivateParent));

TEST(DestroyedVolumes, SendNoExitToTheOther) {
  World world;
  std::vector<std::string> journal;
  Object& zone = makeVolume(world, "Zone", Vec3(0.0f), {Shape::Box, Vec3(2.0f), true});
  listen(zone, journal);
  Object& item = makeVolume(world, "Item", Vec3(0.0f), {Shape::Sphere, Vec3(1.0f), true});
  listen(item, journal);
  world.frame(kStep);
  journal.clear();
  world.destroy(item);
  world.frame(kStep);  // the item is still there in this step's physics, but going
  world.frame(kStep);
  EXPECT_TRUE(journal.empty());
  EXPECT_EQ(world.physics().overlapCount(), 0u);
}

TEST(DestroyedVolumes, ObjectsDestroyedDuringReportsGetNoFurtherReports) {
  World world;
  std::vector<std::string> journal;
  Object& trap = makeVolume(world, "Trap", Vec3(0.0f), {Shape::Box, Vec3(3.0f), true});
  trap.addComponent<Destroyer>();
  listen(trap, journal);
  Object& first = makeVolume(world, "First", Vec3(-0.5f, 0, 0), {Shape::Sphere, Vec3(1.0f), true});
  listen(first, journal);
  Object& second = makeVolume(world, "Second", Vec3(0.5f, 0, 0), {Shape::Sphere, Vec3(1.0f), true});
  listen(second, journal);
  world.frame(kStep);
  world.frame(kStep);
  // The trap hears both enters; the destroyed objects hear nothing, not even each other.
  EXPECT_EQ(journal, (std::vector<std::string>{"Trap enter First", "Trap enter Second"}));
  EXPECT_EQ(world.objectCount(), 1u);
}

TEST(DestroyedVolumes, ReportsMaySwitchOffAndCreateVolumes) {
  World world;
  std::vector<std::string> journal;
  Object& pad = makeVolume(world, "Pad", Vec3(0.0f), {Shape::Box, Vec3(2.0f), true});
  auto& spawner = pad.addComponent<Spawner>();
  Object& walker = makeVolume(world, "Walker", Vec3(0.0f), {Shape::Sphere, Vec3(1.0f), true});
  listen(walker, journal);
  world.frame(kStep);
  // The pad switched itself off in its own report, before the walker's report of the pair.
  EXPECT_TRUE(journal.empty());
  ASSERT_NE(spawner.spawned, nullptr);
  world.frame(kStep);
  EXPECT_EQ(journal, std::vector<std::string>{"Walker enter Spawned"});
}

// A dynamic capsule on a floor, driven like the player: horizontal velocity set on every
// physics tick, the vertical one left to physics.
struct Driver : Component {
  static constexpr std::string_view kTypeName = "Driver";
  template <class V>
  void fields(V&) {}
  Vec3 wanted{0.0f};
  bool turn = false;
  void onPhysics() override {
    auto* body = object().getComponent<Body>();
    const Vec3 v = body->velocity();
    body->setVelocity(Vec3(wanted.x, v.y, wanted.z));
    if (turn && (wanted.x != 0.0f || wanted.z != 0.0f)) {
      object().setRotation(lookRotation(Vec3(wanted.x, 0.0f, wanted.z)));
    }
  }
};

class DynamicBody : public ::testing::Test {
 protected:
  DynamicBody() {
    makeVolume(world, "Floor", Vec3(0, -0.5f, 0), {Shape::Box, Vec3(40, 1, 40), false})
        .setStatic(true);
    makeVolume(world, "Wall", Vec3(3, 2, 0), {Shape::Box, Vec3(1, 4, 40), false}).setStatic(true);
    player.setPosition(Vec3(0, 1.5f, 0));  // half a unit above the floor
    auto& body = player.addComponent<Body>();
    body.freezeRotationX = body.freezeRotationY = body.freezeRotationZ = true;
  }
  void run(int steps) {
    for (int i = 0; i < steps; ++i) world.frame(kStep);
  }

  World world;
  Object& player = makeVolume(world, "Player", Vec3(0.0f), {Shape::Capsule, Vec3(1, 2, 1), false});
  Driver& driver = player.addComponent<Driver>();
};

TEST_F(DynamicBody, FallsOntoTheFloorAndRestsThere) {
  run(60);
  EXPECT_NEAR(player.position().y, 1.0f, 0.03f);
  EXPECT_NEAR(player.getComponent<Body>()->velocity().y, 0.0f, 0.25f);
  EXPECT_NEAR(player.position().x, 0.0f, 1e-3f);
}

TEST_F(DynamicBody, IsStoppedByASolidWallWhileDrivenAtIt) {
  driver.wanted = Vec3(4, 0, 0);
  driver.turn = true;
  run(100);  // 8 units of drive; the wall's face is 2.5 away, the capsule's radius 0.5
  EXPECT_NEAR(player.position().x, 2.0f, 0.05f);
  EXPECT_NEAR(player.position().y, 1.0f, 0.05f);
  EXPECT_NEAR(player.position().z, 0.0f, 1e-3f);
  // Turned by code each tick to face where it goes; physics keeps that facing.
  EXPECT_NEAR(player.eulerAngles().y, 90.0f, 0.1f);
}

TEST_F(DynamicBody, FollowsTransformsThatCodeSetsBetweenSteps) {
  run(30);
  player.setPosition(Vec3(-5, 1, 2));
  world.frame(kStep);
  EXPECT_NEAR(player.position().x, -5.0f, 1e-3f);
  EXPECT_NEAR(player.position().z, 2.0f, 1e-3f);
  EXPECT_NEAR(player.position().y, 1.0f, 0.05f);
}

TEST_F(DynamicBody, ItsTriggerVolumeFollowsIt) {
  std::vector<std::string> journal;
  addVolume(player, {Shape::Box, Vec3(1, 2, 1), true});
  listen(player, journal);
  makeVolume(world, "PayZone", Vec3(-3, 0.1f, 0), {Shape::Box, Vec3(1, 0.2f, 1), true})
      .setStatic(true);
  driver.wanted = Vec3(-4, 0, 0);
  run(40);  // its trigger box reaches the zone at x = -2, after about half a second
  EXPECT_NE(std::find(journal.begin(), journal.end(), "Player enter PayZone"), journal.end());
}

// A body of one solid volume collides as that volume's shape; taking the volume away,
// bringing it back or adding a second one reshapes the body between steps.
TEST_F(DynamicBody, KeepsRestingAsItsSolidVolumesComeAndGo) {
  run(40);
  ASSERT_NEAR(player.position().y, 1.0f, 0.03f);
  auto* capsule = player.getComponent<Volume>();
  capsule->setEnabled(false);  // nothing solid left: it falls into the floor
  run(5);
  EXPECT_LT(player.position().y, 0.99f);
  player.setPosition(Vec3(0, 1.5f, 0));
  capsule->setEnabled(true);
  run(40);
  EXPECT_NEAR(player.position().y, 1.0f, 0.03f);
  // A box beside the capsule: the two make one body that rests on the lower of them.
  Volume& box = addVolume(player, {Shape::Box, Vec3(0.5f), false});
  box.setCenter(Vec3(0, -0.25f, 0));
  run(40);
  EXPECT_NEAR(player.position().y, 1.0f, 0.03f);
  EXPECT_NEAR(player.position().x, 0.0f, 1e-3f);
  capsule->setEnabled(false);  // the box alone: its bottom is 0.5 below the object
  run(40);
  EXPECT_NEAR(player.position().y, 0.5f, 0.03f);
}

TEST(KinematicBody, ReportsTheVelocityLastSetAndDoesNotMove) {
  World world;
  Object& agent = makeVolume(world, "Agent", Vec3(1, 0, 0), {Shape::Capsule, Vec3(1, 2, 1), false});
  auto& body = agent.addComponent<Body>();
  body.isKinematic = true;
  body.setVelocity(Vec3(1, 2, 3));
  world.frame(kStep);
  world.frame(kStep);
  EXPECT_EQ(body.velocity(), Vec3(1, 2, 3));
  EXPECT_EQ(agent.position(), Vec3(1, 0, 0));
}

TEST(KinematicBody, BodyAddedAfterItsVolumeTurnsDynamic) {
  World world;
  makeVolume(world, "Floor", Vec3(0, -0.5f, 0), {Shape::Box, Vec3(10, 1, 10), false})
      .setStatic(true);
  Object& crate = makeVolume(world, "Crate", Vec3(0, 2, 0), {Shape::Box, Vec3(1.0f), false});
  world.frame(kStep);
  EXPECT_EQ(crate.position().y, 2.0f);
  crate.addComponent<Body>();
  for (int i = 0; i < 80; ++i) world.frame(kStep);
  EXPECT_NEAR(crate.position().y, 0.5f, 0.03f);
}

}  // namespace
}  // namespace engine
