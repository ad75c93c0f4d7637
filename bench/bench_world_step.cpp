// One physics step of the platform as the busy late game uses it: 1,000 kinematic trigger
// items moved by tweens, 50 navigation agents walking across a floor between boxes, each
// with a listening trigger volume.

#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/world.h"
#include "engine/navigation/nav_agent.h"
#include "engine/navigation/navigation.h"
#include "engine/physics/body.h"
#include "engine/physics/volume.h"
#include "engine/tween.h"

namespace {

using engine::Object;
using engine::Vec3;

struct Listener : engine::Component {
  static constexpr std::string_view kTypeName = "Listener";
  template <class V>
  void fields(V&) {}
  long reports = 0;
  void onTriggerEnter(Object&) override { ++reports; }
  void onTriggerStay(Object&) override { ++reports; }
};

constexpr float kStep = 0.02f;
constexpr float kHalf = 30.0f;

// Builds the floor, boxes, items and walkers once, then step() advances them by one frame of
// kStep. The items need no code there, because each finished tween starts the next; the walkers
// get a new destination when they are close to the old one.
class BusyFloor {
 public:
  BusyFloor(int items, int walkers) {
    Object& floor = world_.createObject("Floor");
    floor.setStatic(true);
    floor.setPosition({0, -0.5f, 0});
    floor.addComponent<engine::Volume>().setSize({2 * kHalf, 1, 2 * kHalf});
    // Six columns by four rows, standing on the floor's top at y = 0: i = 7 gives column 1, row 1,
    // so x = -14 and z = -6.
    for (int i = 0; i < 24; ++i) {
      Object& box = world_.createObject("Machine");
      box.setStatic(true);
      box.setPosition({-24.0f + 10.0f * static_cast<float>(i % 6), 1,
                       -18.0f + 12.0f * static_cast<float>(i / 6)});
      box.addComponent<engine::Volume>().setSize({3, 2, 3});
    }
    for (int i = 0; i < items; ++i) {
      Object& item = world_.createObject("Item");
      item.setPosition(randomPoint(0.5f));
      auto& v = item.addComponent<engine::Volume>();
      v.setSize(Vec3(0.3f));
      v.setTrigger(true);
      glide(item);
    }
    for (int i = 0; i < walkers; ++i) {
      Object& walker = world_.createObject("Walker");
      walker.setPosition(randomPoint(0.0f));
      auto& v = walker.addComponent<engine::Volume>();
      v.setShape(engine::Shape::Capsule);
      v.setSize({1, 2, 1});
      v.setTrigger(true);
      walker.addComponent<engine::Body>().isKinematic = true;
      walker.addComponent<Listener>();
      agents_.push_back(&walker.addComponent<engine::NavAgent>());
    }
    // One frame runs before the first destinations are set, so the navmesh is baked from the floor
    // and boxes by then.
    world_.frame(kStep);
    for (engine::NavAgent* a : agents_) a->setDestination(randomPoint(0.0f));
  }

  void step() {
    for (engine::NavAgent* a : agents_) {
      // A new destination within half a unit of the old one keeps the agents walking, so path
      // requests are part of the timed step.
      if (a->remainingDistance() < 0.5f) a->setDestination(randomPoint(0.0f));
    }
    world_.frame(kStep);
  }

  engine::World& world() { return world_; }

 private:
  // Stays 2 units inside the floor's edge, so x and z lie within 28 of the centre. Boxes are not
  // avoided: a point may fall inside one.
  Vec3 randomPoint(float y) {
    return {world_.random().range(-kHalf + 2, kHalf - 2), y,
            world_.random().range(-kHalf + 2, kHalf - 2)};
  }
  // Items glide back and forth by tweens, as they do between slots in the game.
  void glide(Object& item) {
    const Vec3 target = item.position() + Vec3(world_.random().range(-1.0f, 1.0f), 0,
                                               world_.random().range(-1.0f, 1.0f));
    // The callback holds a ref, not a pointer, and looks the item up again when the tween ends, so
    // an item that is gone just stops the chain. The next target is measured from where the item
    // then stands, so its path wanders.
    world_.tweens()
        .move(item, target, world_.random().range(0.5f, 1.5f))
        .onComplete([this, ref = item.ref()] {
          if (Object* o = ref.get()) glide(*o);
        });
  }

  engine::World world_;
  std::vector<engine::NavAgent*> agents_;
};

void BM_WorldStepItemsAndAgents(benchmark::State& state) {
  BusyFloor floor(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  // One simulated second, untimed, lets walkers spread out and the shorter tweens restart before
  // measuring.
  for (int i = 0; i < 50; ++i) floor.step();
  for (auto _ : state) floor.step();
  state.counters["tweens"] = static_cast<double>(floor.world().tweens().running());
}
BENCHMARK(BM_WorldStepItemsAndAgents)
    ->Args({1000, 50})
    ->Args({1000, 0})
    ->Args({0, 50})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
