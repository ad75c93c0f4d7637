/*
 * Walks agents over a 40 x 40 floor and checks their routes, speed, stopping place and the
 * velocity their Body reports. The first world.frame bakes the mesh from the static boxes present,
 * so walls usually go up before it and destinations are set after it; a wall added later is
 * followed by rebake(). From there a test steps frames until arrived() holds or the frame limit
 * runs out. Tests that loop over cases destroy their agents and run one more frame, so that no
 * agent is left in the next case's way. The last two tests use no agents and look at the triangles
 * handed to the bake.
 */
#include "engine/navigation/navigation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/navigation/detail/nav_geometry.h"
#include "engine/physics/body.h"
#include "engine/physics/volume.h"

namespace engine {
namespace {

constexpr float kDt = 1.0f / 60.0f;
// At 60 frames a second this is 25 seconds of game time, the limit for one walk before runUntil
// gives up and returns false.
constexpr int kMaxFrames = 1500;

// A 40 x 40 floor with its top at y 0, and helpers to put boxes and agents on it.
class NavigationTest : public ::testing::Test {
 protected:
  NavigationTest() { addBox("Floor", Vec3(0, -0.5f, 0), Vec3(40, 1, 40)); }

  Object& addBox(const std::string& name, const Vec3& center, const Vec3& size) {
    Object& box = world.createObject(name);
    box.setStatic(true);
    box.setPosition(center);
    box.addComponent<Volume>().setSize(size);
    return box;
  }

  // The counter runs on through the whole test, so agents made in successive cases get different
  // names. The optional Body is kinematic: its object is moved by the agent, not by the
  // simulation.
  NavAgent& addAgent(const Vec3& at, bool withBody = false) {
    Object& o = world.createObject("Agent" + std::to_string(++agents));
    o.setPosition(at);
    if (withBody) o.addComponent<Body>().isKinematic = true;
    return o.addComponent<NavAgent>();
  }

  // Runs frames until `done` holds after one (or the limit); returns whether it held.
  bool runUntil(const std::function<bool()>& done, int maxFrames = kMaxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
      world.frame(kDt);
      if (done()) return true;
    }
    return false;
  }

  void run(int frames) {
    for (int i = 0; i < frames; ++i) world.frame(kDt);
  }

  // Both halves are needed: an agent held by setStopped has zero velocity but keeps its path. An
  // agent that was never given a destination also counts as arrived.
  static bool arrived(const NavAgent& agent) {
    return agent.velocity() == Vec3(0.0f) && !agent.hasPath();
  }

  World world;
  int agents = 0;
};

// A wall across the straight line from start to goal; the agent renews its destination
// every frame, as the game's walkers do.
class NavigationStoppingTest : public NavigationTest,
                               public ::testing::WithParamInterface<float> {};

TEST_P(NavigationStoppingTest, WalksAroundAWallAndStopsWithinStoppingDistance) {
  const float stopping = GetParam();
  addBox("Wall", Vec3(0, 1, 0), Vec3(8, 2, 1));
  NavAgent& agent = addAgent(Vec3(0.5f, 0, -6));
  agent.stoppingDistance = stopping;
  const Vec3 goal(0.5f, 0, 6);

  // Bakes the mesh with the wall in it. The destination is first set inside the loop below, after
  // this frame, because without a mesh it would be refused.
  world.frame(kDt);
  ASSERT_TRUE(world.navigation().hasMesh()) << world.navigation().bakeError();
  float widest = 0.0f;
  bool crossed = false;
  // The destination is renewed before arrival is tested, so this also shows that asking again for
  // the same goal at the end of the walk does not start the agent off anew.
  ASSERT_TRUE(runUntil([&] {
    EXPECT_TRUE(agent.setDestination(goal));
    const Vec3 p = agent.object().position();
    widest = std::max(widest, std::abs(p.x));
    // The wall's footprint grown by most of the agent's radius.
    crossed = crossed || (std::abs(p.x) < 4.3f && std::abs(p.z) < 0.8f);
    return arrived(agent);
  }));
  EXPECT_FALSE(crossed);
  // The wall reaches 4 units to either side of x 0, so going round an end must take the agent
  // further out than that.
  EXPECT_GT(widest, 4.0f);
  const Vec3 end = agent.object().position();
  EXPECT_LE(engine::flatDistance(end, goal), stopping + 0.06f);
  // With a stopping distance of 1.5 the agent must end between 1.2 and 1.56 from the goal: it may
  // not walk on to the goal itself. For 0 a lower bound would say nothing.
  if (stopping > 0.0f) {
    EXPECT_GT(engine::flatDistance(end, goal), stopping - 0.3f);
  }
  EXPECT_NEAR(end.y, 0.0f, 0.11f);
  EXPECT_LE(agent.remainingDistance(), stopping + 0.06f);
}

// Even at 4.0 the agent has to pass the wall before it may stop, since the wall's far face, at z
// 0.5, is 5.5 units from the goal.
INSTANTIATE_TEST_SUITE_P(Distances, NavigationStoppingTest, ::testing::Values(0.0f, 1.5f, 4.0f));

TEST_F(NavigationTest, ObjectTurnsTowardItsWalkAtItsAngularSpeed) {
  NavAgent& agent = addAgent(Vec3(-8, 0, 0));
  agent.angularSpeed = 90.0f;
  world.frame(kDt);
  ASSERT_TRUE(agent.setDestination(Vec3(8, 0, 0)));
  // A new object faces +z, which is yaw 0 here, and the walk along +x is yaw 90. At 90 degrees a
  // second one frame may turn it 1.5 degrees at most, so the quarter turn takes 60 frames or more.
  float previous = 0.0f;
  float largestStep = 0.0f;
  bool faced = runUntil([&] {
    const Vec3 f = agent.object().forward();
    const float yaw = glm::degrees(std::atan2(f.x, f.z));
    largestStep = std::max(largestStep, std::abs(yaw - previous));
    previous = yaw;
    EXPECT_NEAR(f.y, 0.0f, 1e-5f);
    return std::abs(yaw - 90.0f) < 0.5f;
  });
  ASSERT_TRUE(faced);
  EXPECT_LE(largestStep, 90.0f * kDt + 1e-3f);
}

// Takes an agent out of the walk in two ways, by its component and by its whole object, and
// expects the same result from both. Positions are compared exactly, since an agent that is off
// must not drift even slightly.
TEST_F(NavigationTest, SwitchedOffStopsWhereItStandsAndIgnoresDestinations) {
  const std::vector<std::pair<const char*, std::function<void(NavAgent&, bool)>>> ways = {
      {"component", [](NavAgent& a, bool on) { a.setEnabled(on); }},
      {"object", [](NavAgent& a, bool on) { a.object().setActive(on); }},
  };
  for (const auto& [name, switchOn] : ways) {
    SCOPED_TRACE(name);
    NavAgent& agent = addAgent(Vec3(-10, 0, 0), true);
    world.frame(kDt);
    ASSERT_TRUE(agent.setDestination(Vec3(10, 0, 0)));
    run(60);
    ASSERT_GT(glm::length(agent.velocity()), 1.0f);

    const Vec3 stoppedAt = agent.object().position();
    switchOn(agent, false);
    // Asked twice, before and after a frame: the refusal must hold at once and not wait for the
    // navigation to notice the switch.
    EXPECT_FALSE(agent.setDestination(Vec3(-10, 0, 5)));
    world.frame(kDt);
    EXPECT_EQ(agent.object().position(), stoppedAt);
    EXPECT_EQ(agent.velocity(), Vec3(0.0f));
    EXPECT_EQ(agent.object().getComponent<Body>()->velocity(), Vec3(0.0f));
    EXPECT_FALSE(agent.setDestination(Vec3(-10, 0, 5)));
    run(60);
    EXPECT_EQ(agent.object().position(), stoppedAt);

    // Neither the old destination nor the two refused ones may come back to life: the agent stands
    // without a path for 60 frames until it is given a new goal.
    switchOn(agent, true);
    run(60);
    EXPECT_LT(engine::flatDistance(agent.object().position(), stoppedAt), 0.01f);
    EXPECT_FALSE(agent.hasPath());
    EXPECT_EQ(agent.velocity(), Vec3(0.0f));

    const Vec3 goal(stoppedAt.x, 0, 5);
    ASSERT_TRUE(agent.setDestination(goal));
    ASSERT_TRUE(runUntil([&] { return arrived(agent); }));
    EXPECT_LT(engine::flatDistance(agent.object().position(), goal), 0.06f);
    world.destroy(agent.object());
    world.frame(kDt);
  }
}

TEST_F(NavigationTest, DestinationOffTheMeshIsClampedNearbyAndRefusedFarAway) {
  addBox("Crate", Vec3(5, 1, 0), Vec3(2, 2, 2));
  NavAgent& agent = addAgent(Vec3(0, 0, 0));
  world.frame(kDt);

  struct Case {
    const char* what;
    Vec3 target;
    bool accepted;
    std::function<bool(const Vec3&)> fits;
  };
  // The mesh ends an agent radius of 0.5 inside an edge. A target at z 22, two units past the
  // floor's edge at 20, therefore lands near 19.5, and one inside the crate (half width 1) must
  // come out about 1.5 from its centre on some axis; the check allows 0.1 less.
  const std::vector<Case> cases = {
      {"beyond the floor's edge", Vec3(0, 0, 22), true,
       [](const Vec3& d) { return std::abs(d.z - 19.5f) < 0.2f && std::abs(d.x) < 0.2f; }},
      {"high above the floor", Vec3(-3, 3, 0), true,
       [](const Vec3& d) {
         return std::abs(d.y) < 0.11f && engine::flatDistance(d, Vec3(-3, 0, 0)) < 0.01f;
       }},
      {"inside a crate", Vec3(5, 0.5f, 0.2f), true,
       [](const Vec3& d) { return std::abs(d.x - 5) > 1.4f || std::abs(d.z) > 1.4f; }},
      {"far off the floor", Vec3(0, 0, 40), false, nullptr},
      {"far below the floor", Vec3(0, -20, 0), false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Vec3 before = agent.destination();
    ASSERT_EQ(agent.setDestination(c.target), c.accepted);
    // A refusal leaves the earlier destination in place. The case must end here, because its check
    // is an empty function and calling that would throw.
    if (!c.accepted) {
      EXPECT_EQ(agent.destination(), before);
      EXPECT_FALSE(world.navigation().nearestPoint(c.target).has_value());
      continue;
    }
    const Vec3 d = agent.destination();
    EXPECT_TRUE(c.fits(d)) << d.x << " " << d.y << " " << d.z;
    ASSERT_TRUE(runUntil([&] { return arrived(agent); }));
    EXPECT_LT(engine::flatDistance(agent.object().position(), d), 0.06f);
  }
}

TEST_F(NavigationTest, BodyReportsTheAgentsVelocityAndZeroOnceArrived) {
  NavAgent& agent = addAgent(Vec3(-6, 0, -6), true);
  const Body& body = *agent.object().getComponent<Body>();
  world.frame(kDt);
  ASSERT_TRUE(agent.setDestination(Vec3(6, 0, 6)));
  int walkingFrames = 0;
  ASSERT_TRUE(runUntil([&] {
    // Compared exactly and after each frame, including the one of arrival, so a Body lagging a
    // frame behind its agent would fail.
    EXPECT_EQ(body.velocity(), agent.velocity());
    if (glm::length(agent.velocity()) > 0.5f) ++walkingFrames;
    EXPECT_LE(glm::length(agent.velocity()), agent.speed + 1e-3f);
    return arrived(agent);
  }));
  // Guards the comparison above against passing on zeros alone: the agent must really have been
  // walking for over 100 frames.
  EXPECT_GT(walkingFrames, 100);
  run(10);
  EXPECT_EQ(body.velocity(), Vec3(0.0f));
  EXPECT_EQ(body.velocity().z, 0.0f);
}

// The service keeps the Body it found on an agent's object; one added later, to an object
// that had none, must still get the agent's velocity.
TEST_F(NavigationTest, BodyAddedWhileWalkingReportsTheAgentsVelocity) {
  NavAgent& agent = addAgent(Vec3(-10, 0, 0));
  world.frame(kDt);
  ASSERT_TRUE(agent.setDestination(Vec3(10, 0, 0)));
  // Thirty frames without a Body let the service look for one and find none before it is added.
  run(30);
  Body& late = agent.object().addComponent<Body>();
  late.isKinematic = true;
  run(2);
  ASSERT_GT(glm::length(agent.velocity()), 1.0f);
  EXPECT_EQ(late.velocity(), agent.velocity());

  // Switching off must also clear the velocity on the Body that was added late, or it would go on
  // reporting a walk that has ended.
  agent.setEnabled(false);
  world.frame(kDt);
  EXPECT_EQ(late.velocity(), Vec3(0.0f));
}

// Walkers meeting head on, or crossing, go around each other whatever their size: the
// crowd's neighbour search must find every agent within an agent's look around, large or
// small, near or far apart on the floor.
TEST_F(NavigationTest, WalkersMeetingKeepApartWhateverTheirSize) {
  struct Case {
    const char* what;
    float radius;
    Vec3 fromA, toA, fromB, toB;
  };
  // In the head-on cases the two lines lie only 0.05 or 0.1 apart, so without avoidance the
  // walkers would run into each other. In the crossing case the paths meet at (0, 9), 9 units from
  // one start and 8.5 from the other, so at equal speeds both come there at nearly the same time.
  const std::vector<Case> cases = {
      {"head on, small", 0.3f, Vec3(-8, 0, 0), Vec3(8, 0, 0), Vec3(8, 0, 0.05f),
       Vec3(-8, 0, 0.05f)},
      {"head on, as the game's", 0.4f, Vec3(-8, 0, 4), Vec3(8, 0, 4), Vec3(8, 0, 4.05f),
       Vec3(-8, 0, 4.05f)},
      {"head on, large", 1.5f, Vec3(-12, 0, -6), Vec3(12, 0, -6), Vec3(12, 0, -5.9f),
       Vec3(-12, 0, -5.9f)},
      {"crossing", 0.5f, Vec3(-9, 0, 9), Vec3(9, 0, 9), Vec3(0, 0, 0.5f), Vec3(0, 0, 18)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NavAgent& a = addAgent(c.fromA);
    NavAgent& b = addAgent(c.fromB);
    // Set before the frame that follows, and equal for both, so their centres must stay more than
    // twice this value apart: over 3 units for the large pair.
    a.radius = b.radius = c.radius;
    world.frame(kDt);
    ASSERT_TRUE(a.setDestination(c.toA));
    ASSERT_TRUE(b.setDestination(c.toB));
    float closest = 1e9f;
    ASSERT_TRUE(runUntil([&] {
      closest =
          std::min(closest, engine::flatDistance(a.object().position(), b.object().position()));
      return arrived(a) && arrived(b);
    }));
    EXPECT_GT(closest, 2.0f * c.radius);  // they never touch
    EXPECT_LT(engine::flatDistance(a.object().position(), c.toA), 0.06f);
    EXPECT_LT(engine::flatDistance(b.object().position(), c.toB), 0.06f);
    world.destroy(a.object());
    world.destroy(b.object());
    world.frame(kDt);
  }
}

// A walker whose way is blocked by an agent standing at its stop (arrived, stopped, or with
// no destination) goes around it; the one standing is not pushed off its spot.
TEST_F(NavigationTest, WalkersGoAroundAgentsStandingInTheirWay) {
  const char* const standings[] = {"arrived", "stopped", "no destination"};
  for (const char* standing : standings) {
    SCOPED_TRACE(standing);
    NavAgent& still = addAgent(Vec3(-1, 0, 0));
    NavAgent& walker = addAgent(Vec3(-8, 0, 0.05f));
    world.frame(kDt);
    const Vec3 spot(0, 0, 0);
    if (std::string(standing) != "no destination") {
      ASSERT_TRUE(still.setDestination(spot));
      ASSERT_TRUE(runUntil([&] { return arrived(still); }));
      if (std::string(standing) == "stopped") {
        // The agent is given a path elsewhere and then held, so it stands on the spot with a walk
        // still pending, unlike one that has arrived.
        ASSERT_TRUE(still.setDestination(Vec3(6, 0, 6)));
        still.setStopped(true);
      }
    } else {
      still.warp(spot);
    }
    // Read from the object and not taken from the spot, since an arrival may end a little short of
    // its goal. The agent may later be nudged by less than 0.3 from here.
    const Vec3 stood = still.object().position();
    const Vec3 goal(8, 0, 0.05f);
    ASSERT_TRUE(walker.setDestination(goal));
    float closest = 1e9f;
    ASSERT_TRUE(runUntil([&] {
      const float apart =
          engine::flatDistance(walker.object().position(), still.object().position());
      closest = std::min(closest, apart);
      return arrived(walker);
    }));
    EXPECT_GT(closest, walker.radius + still.radius - 0.05f);
    EXPECT_LT(engine::flatDistance(walker.object().position(), goal), 0.06f);
    EXPECT_LT(engine::flatDistance(still.object().position(), stood), 0.3f);
    world.destroy(still.object());
    world.destroy(walker.object());
    world.frame(kDt);
  }
}

// The crowd steps ahead of the frames, once per crowdStep of game time (every frame for 0,
// or when frames are longer than the step), and objects are drawn between the ends of its
// last step: a walker moves on every frame, at its speed whatever the rates, and arrives.
TEST_F(NavigationTest, CrowdStepsAheadOfTheFramesAndWalkersMoveEveryFrameAtTheirSpeed) {
  struct Case {
    float frame;
    float crowdStep;
    float stepsPerFrame;
  };
  // The last number is the frame time over the crowd step, but never above 1, and 1 for a step of
  // 0. Frames of 0.02 with a step of 0.06 give a third, so 20 steps in 60 frames; frames of 0.05
  // with a step of 0.03 still give one step each.
  const std::vector<Case> cases = {
      {0.02f, 0.04f, 0.5f},        {1.0f / 60.0f, 0.04f, 1.0f / 2.4f},
      {0.02f, 0.06f, 1.0f / 3.0f}, {0.05f, 0.03f, 1.0f},
      {0.02f, 0.0f, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "frame " << c.frame << " step " << c.crowdStep);
    NavSettings settings = world.navigation().settings();
    settings.crowdStep = c.crowdStep;
    world.navigation().setSettings(settings);
    NavAgent& agent = addAgent(Vec3(-16, 0, 0));
    world.frame(c.frame);
    const Vec3 goal(16, 0, 0);
    ASSERT_TRUE(agent.setDestination(goal));
    // Up to full speed first.
    for (int i = 0; i < static_cast<int>(1.5f / c.frame); ++i) world.frame(c.frame);

    const std::uint64_t stepsBefore = world.navigation().crowdSteps();
    const Vec3 from = agent.object().position();
    Vec3 last = from;
    constexpr int kFrames = 60;
    for (int i = 0; i < kFrames; ++i) {
      world.frame(c.frame);
      const Vec3 now = agent.object().position();
      // Checked on each frame because averages would hide stutter: with frames of 0.02 and steps
      // of 0.04, an object drawn at the crowd's own positions would stand still on one frame and
      // move double on the next.
      EXPECT_NEAR(engine::flatDistance(now, last), agent.speed * c.frame,
                  0.05f * agent.speed * c.frame)
          << "frame " << i;
      last = now;
    }
    const float steps = static_cast<float>(world.navigation().crowdSteps() - stepsBefore);
    // One step either way is allowed, since the 60 frames may begin at any point between two crowd
    // steps.
    EXPECT_NEAR(steps, kFrames * c.stepsPerFrame, 1.0f);
    const float time = static_cast<float>(kFrames) * c.frame;
    EXPECT_NEAR(engine::flatDistance(last, from), agent.speed * time, 0.02f);

    ASSERT_TRUE(runUntil([&] { return arrived(agent); }));
    EXPECT_LT(engine::flatDistance(agent.object().position(), goal), 0.06f);
    world.destroy(agent.object());
    world.frame(c.frame);
  }
}

// Switched off between two crowd steps, a walker stands where it was drawn, not where the
// crowd had already taken it; switched on again it walks on from there without a jump.
TEST_F(NavigationTest, SwitchedOffBetweenCrowdStepsStandsWhereItWasDrawn) {
  NavSettings settings = world.navigation().settings();
  settings.crowdStep = 0.06f;
  world.navigation().setSettings(settings);
  NavAgent& agent = addAgent(Vec3(-16, 0, 2));
  world.frame(0.02f);
  ASSERT_TRUE(agent.setDestination(Vec3(16, 0, 2)));
  // One and a half seconds at 0.02 bring the walker up to speed; a crowd step of 0.06 then covers
  // three such frames.
  for (int i = 0; i < 75; ++i) world.frame(0.02f);
  // On to a frame that took a step: the crowd is then two frames ahead of the drawing.
  const std::uint64_t steps = world.navigation().crowdSteps();
  while (world.navigation().crowdSteps() == steps) world.frame(0.02f);
  const Vec3 drawn = agent.object().position();
  agent.setEnabled(false);
  for (int i = 0; i < 5; ++i) {
    world.frame(0.02f);
    EXPECT_EQ(agent.object().position(), drawn);
  }
  agent.setEnabled(true);
  world.frame(0.02f);
  EXPECT_LT(engine::flatDistance(agent.object().position(), drawn), 0.01f);
  // The goal has to be given again, because switching the agent off dropped its path.
  ASSERT_TRUE(agent.setDestination(Vec3(16, 0, 2)));
  ASSERT_TRUE(runUntil([&] { return arrived(agent); }));
  EXPECT_LT(engine::flatDistance(agent.object().position(), Vec3(16, 0, 2)), 0.06f);
}

TEST_F(NavigationTest, StoppedStandsStillAtOnceAndWalksOnWhenReleased) {
  NavAgent& agent = addAgent(Vec3(-10, 0, 3));
  world.frame(kDt);
  const Vec3 goal(10, 0, 3);
  ASSERT_TRUE(agent.setDestination(goal));
  run(40);
  agent.setStopped(true);
  // Read before the next frame: setStopped clears the velocity itself.
  EXPECT_EQ(agent.velocity(), Vec3(0.0f));
  world.frame(kDt);
  const Vec3 held = agent.object().position();
  run(30);
  EXPECT_EQ(agent.object().position(), held);
  EXPECT_TRUE(agent.hasPath());
  // The way is straight, so the distance left along the path equals the flat distance from where
  // it is held. The path outlives the stop, which is why releasing the agent below needs no new
  // destination.
  EXPECT_NEAR(agent.remainingDistance(), engine::flatDistance(held, goal), 0.1f);

  agent.setStopped(false);
  ASSERT_TRUE(runUntil([&] { return arrived(agent); }));
  EXPECT_LT(engine::flatDistance(agent.object().position(), goal), 0.06f);
}

// A spawner copies a template while the world runs, as the game spawns customers.
struct Spawner : Component {
  static constexpr std::string_view kTypeName = "Spawner";
  template <class V>
  void fields(V&) {}
  Ref<Object> prototype;
  Ref<Object> spawned;
  int frames = 0;
  void onFrame() override {
    // Acts once, on its 30th frame. The copy is made while the world is in the middle of a frame,
    // and its agent must accept a destination at once, before it has had a frame of its own.
    if (++frames != 30) return;
    spawned = world().instantiate(*prototype, Vec3(-5, 0, 8), kIdentityRotation);
    EXPECT_TRUE(spawned->getComponent<NavAgent>()->setDestination(Vec3(5, 0, -8)));
  }
};

TEST_F(NavigationTest, AgentsSpawnedDuringPlayWalkAndDestroyedOnesLeave) {
  Object& prototype = world.createObject("Customer");
  prototype.addComponent<NavAgent>();
  world.markTemplate(prototype);
  Spawner& spawner = world.createObject("Spawner").addComponent<Spawner>();
  spawner.prototype = prototype;

  run(5);
  // The template carries an agent too, but it must not join the crowd; only the copy brings the
  // size to 1.
  EXPECT_EQ(world.navigation().crowdSize(), 0);
  ASSERT_TRUE(runUntil([&] { return spawner.spawned.get() != nullptr; }));
  NavAgent& customer = *spawner.spawned->getComponent<NavAgent>();
  EXPECT_EQ(world.navigation().crowdSize(), 1);
  EXPECT_TRUE(customer.hasPath());
  ASSERT_TRUE(runUntil([&] { return arrived(customer); }));
  EXPECT_LT(engine::flatDistance(customer.object().position(), Vec3(5, 0, -8)), 0.06f);
  EXPECT_EQ(prototype.position(), Vec3(0.0f));

  world.destroy(customer.object());
  world.frame(kDt);
  EXPECT_EQ(world.navigation().crowdSize(), 0);
}

// The crowd starts with room for 64; growing it must keep every walker on its own path.
TEST_F(NavigationTest, CrowdGrowsWhileWalkingAndEveryoneReachesItsOwnGoal) {
  // Rows of ten, 1.5 apart. Number 23 starts at (-10.5, -9) and goes to (-10.5, 0): each goal lies
  // 9 units further along z than its start, and no two walkers share one, so a mixed-up path would
  // show.
  auto start = [](int i) { return Vec3(-15 + (i % 10) * 1.5f, 0, -12 + (i / 10) * 1.5f); };
  auto goal = [](int i) { return Vec3(-15 + (i % 10) * 1.5f, 0, -3 + (i / 10) * 1.5f); };
  std::vector<NavAgent*> crowd;
  auto enlist = [&](int from, int to) {
    for (int i = from; i < to; ++i) {
      crowd.push_back(&addAgent(start(i)));
      // A failed assertion here leaves only the lambda, not the test.
      ASSERT_TRUE(crowd.back()->setDestination(goal(i)));
    }
  };
  world.frame(kDt);
  enlist(0, 60);
  run(20);
  // The first 60 are already walking when these ten take the crowd past its room for 64.
  enlist(60, 70);
  EXPECT_EQ(world.navigation().crowdSize(), 70);
  ASSERT_TRUE(runUntil([&] {
    for (const NavAgent* a : crowd) {
      if (!arrived(*a)) return false;
    }
    return true;
  }));
  for (int i = 0; i < 70; ++i) {
    EXPECT_LT(
        engine::flatDistance(crowd[static_cast<std::size_t>(i)]->object().position(), goal(i)),
        0.06f)
        << i;
  }
}

TEST_F(NavigationTest, OnlyStaticSolidActiveVolumesBlockTheWay) {
  // Each of the four boxes lacks just one thing needed to block. They all lie across x 0 and reach
  // 4 units to either side, so a single one that did block would push the agent far beyond the 0.5
  // allowed.
  Object& trigger = addBox("Trigger", Vec3(0, 1, 0), Vec3(8, 2, 1));
  trigger.getComponent<Volume>()->setTrigger(true);
  addBox("Moving", Vec3(0, 1, 3), Vec3(8, 2, 1)).setStatic(false);
  addBox("Hidden", Vec3(0, 1, 6), Vec3(8, 2, 1)).setActive(false);
  addBox("Off", Vec3(0, 1, -3), Vec3(8, 2, 1)).getComponent<Volume>()->setEnabled(false);
  NavAgent& agent = addAgent(Vec3(0, 0, -8));
  world.frame(kDt);
  ASSERT_TRUE(agent.setDestination(Vec3(0, 0, 9)));
  float widest = 0.0f;
  ASSERT_TRUE(runUntil([&] {
    widest = std::max(widest, std::abs(agent.object().position().x));
    return arrived(agent);
  }));
  EXPECT_LT(widest, 0.5f);
}

TEST_F(NavigationTest, RebakeRoutesAroundANewWall) {
  NavAgent& agent = addAgent(Vec3(0, 0, -8));
  world.frame(kDt);
  // Set before the wall exists, so the path at this point runs straight through where it will
  // stand. The rebake must keep the destination but find a new way to it, without the test asking
  // again.
  ASSERT_TRUE(agent.setDestination(Vec3(0, 0, 8)));
  addBox("Wall", Vec3(0, 1, 0), Vec3(10, 2, 1));
  world.navigation().rebake();
  EXPECT_TRUE(agent.hasPath());
  bool crossed = false;
  ASSERT_TRUE(runUntil([&] {
    const Vec3 p = agent.object().position();
    crossed = crossed || (std::abs(p.x) < 5.0f && std::abs(p.z) < 0.5f);
    return arrived(agent);
  }));
  EXPECT_FALSE(crossed);
}

TEST_F(NavigationTest, WarpedOrMovedObjectWalksOnFromWhereItLands) {
  addBox("Wall", Vec3(0, 1, 0), Vec3(10, 2, 1));
  NavAgent& agent = addAgent(Vec3(0, 0, -8));
  world.frame(kDt);
  const Vec3 goal(0, 0, -2);
  ASSERT_TRUE(agent.setDestination(goal));
  run(20);
  // The goal is on the near side of the wall and the agent lands on the far side. It keeps its
  // destination, but the way must be planned anew from there, since the straight line now passes
  // through the wall.
  agent.warp(Vec3(0, 0, 8));
  world.frame(kDt);
  EXPECT_GT(agent.object().position().z, 7.0f);
  bool crossed = false;
  ASSERT_TRUE(runUntil([&] {
    const Vec3 p = agent.object().position();
    crossed = crossed || (std::abs(p.x) < 5.0f && std::abs(p.z) < 0.5f);
    return arrived(agent);
  }));
  EXPECT_FALSE(crossed);
  EXPECT_LT(engine::flatDistance(agent.object().position(), goal), 0.06f);

  // Moved through the object and not by warp: the agent must take up the new place and not pull
  // the object back. It had arrived, so it needs a new destination.
  agent.object().setPosition(Vec3(-3, 0, -6));
  world.frame(kDt);
  EXPECT_LT(engine::flatDistance(agent.object().position(), Vec3(-3, 0, -6)), 0.1f);
  ASSERT_TRUE(agent.setDestination(goal));
  ASSERT_TRUE(runUntil([&] { return arrived(agent); }));
  EXPECT_LT(engine::flatDistance(agent.object().position(), goal), 0.06f);
}

TEST_F(NavigationTest, NoMeshNoWalking) {
  // Here a mesh exists but lies 10 units below, out of the agent's reach; the second world has no
  // geometry to bake at all, and reports that as a bake error.
  NavAgent& floating = addAgent(Vec3(0, 10, 0));
  world.frame(kDt);
  EXPECT_FALSE(floating.isOnNavMesh());
  EXPECT_FALSE(floating.setDestination(Vec3(3, 0, 0)));
  EXPECT_EQ(floating.object().position(), Vec3(0, 10, 0));

  World empty;
  Object& o = empty.createObject("Lonely");
  NavAgent& lonely = o.addComponent<NavAgent>();
  empty.frame(kDt);
  EXPECT_FALSE(empty.navigation().hasMesh());
  EXPECT_FALSE(empty.navigation().bakeError().empty());
  EXPECT_FALSE(lonely.setDestination(Vec3(1, 0, 0)));
  EXPECT_EQ(lonely.remainingDistance(), 0.0f);
}

// Recast takes a triangle's walkability from its winding; a box under a mirroring or
// rotating transform must still face every triangle outward.
TEST(NavGeometryTest, BoxTrianglesFaceOutwardUnderAnyTransform) {
  // One negative scale reverses the winding, while two cancel out, so the last transform must not
  // be treated like the mirror in x. The box is also off centre, at x 0.5, so the transform has to
  // act on its position as well.
  const std::vector<std::pair<const char*, Mat4>> transforms = {
      {"identity", Mat4(1.0f)},
      {"turned and moved",
       glm::translate(Mat4(1.0f), Vec3(3, 1, -2)) * glm::mat4_cast(quatFromEuler(Vec3(10, 35, 0)))},
      {"mirrored in x", glm::scale(Mat4(1.0f), Vec3(-1, 1, 1))},
      {"squashed and mirrored in y and z", glm::scale(Mat4(1.0f), Vec3(2, -0.5f, -3))},
  };
  for (const auto& [name, toWorld] : transforms) {
    SCOPED_TRACE(name);
    NavGeometry geometry;
    geometry.addBox(toWorld, Vec3(0.5f, 0, 0), Vec3(2, 1, 3));
    ASSERT_EQ(geometry.triangleCount(), 12);
    const Vec3 center = Vec3(toWorld * Vec4(0.5f, 0, 0, 1));
    int up = 0;
    for (int t = 0; t < 12; ++t) {
      const Vec3 a = geometry.vertex(geometry.triangles[t * 3]);
      const Vec3 b = geometry.vertex(geometry.triangles[t * 3 + 1]);
      const Vec3 c = geometry.vertex(geometry.triangles[t * 3 + 2]);
      const Vec3 normal = glm::cross(b - a, c - a);
      // The cross product points to the side the winding faces. A positive dot product with the
      // line from the box's centre to the triangle's middle means that side is outward.
      EXPECT_GT(glm::dot(normal, (a + b + c) / 3.0f - center), 0.0f) << t;
      if (glm::normalize(normal).y > 0.7f) ++up;
    }
    // Only the two triangles of the top face may point up; the tilt of 10 degrees keeps that face
    // well above the 0.7 limit and the sides well below it.
    EXPECT_EQ(up, 2);
  }
}

TEST(NavGeometryTest, SpheresAndCapsulesBakeAsTheirBoundingBoxes) {
  struct Case {
    Shape shape;
    Vec3 size;
    Vec3 extent;
  };
  // A sphere takes its diameter from x alone, so (2, 7, 9) bakes as a cube of 2. A capsule takes
  // its width from x and its height from y, but is never lower than it is wide: (2, 1, 5) becomes
  // 2 high.
  for (const Case& c : {Case{Shape::Sphere, Vec3(2, 7, 9), Vec3(2, 2, 2)},
                        Case{Shape::Capsule, Vec3(1, 3, 5), Vec3(1, 3, 1)},
                        Case{Shape::Capsule, Vec3(2, 1, 5), Vec3(2, 2, 2)}}) {
    World world;
    Object& o = world.createObject("Round");
    o.setStatic(true);
    Volume& v = o.addComponent<Volume>();
    v.setShape(c.shape);
    v.setSize(c.size);
    // Gathered straight from the world's objects, without running a frame first.
    const NavGeometry geometry = gatherStaticGeometry(world);
    ASSERT_EQ(geometry.triangleCount(), 12);
    Vec3 low(1e9f), high(-1e9f);
    for (int i = 0; i < geometry.vertexCount(); ++i) {
      low = glm::min(low, geometry.vertex(i));
      high = glm::max(high, geometry.vertex(i));
    }
    EXPECT_EQ(high - low, c.extent);
  }
}

}  // namespace
}  // namespace engine
