#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "bench/allocation_counter.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/navigation/navigation.h"
#include "engine/physics/volume.h"

namespace {

using engine::Vec3;

constexpr float kDt = 1.0f / 60.0f;
constexpr float kHalfWidth = 30.0f;
constexpr float kHalfDepth = 40.0f;

// A 60 x 80 factory floor with `boxes` machines and shelves of 1 to 4 units, seeded.
void buildFactory(engine::World& world, int boxes) {
  engine::Object& floor = world.createObject("Floor");
  floor.setStatic(true);
  floor.setPosition(Vec3(0, -0.5f, 0));
  floor.addComponent<engine::Volume>().setSize(Vec3(2 * kHalfWidth, 1, 2 * kHalfDepth));
  engine::Random random(7);
  for (int i = 0; i < boxes; ++i) {
    engine::Object& box = world.createObject("Machine");
    box.setStatic(true);
    const Vec3 size(random.range(1.0f, 4.0f), random.range(0.5f, 3.0f), random.range(1.0f, 4.0f));
    box.setPosition(Vec3(random.range(-kHalfWidth + 3, kHalfWidth - 3), size.y / 2,
                         random.range(-kHalfDepth + 3, kHalfDepth - 3)));
    box.setEulerAngles(Vec3(0, random.range(0.0f, 90.0f), 0));
    box.addComponent<engine::Volume>().setSize(size);
  }
}

Vec3 randomPoint(engine::Random& random) {
  return Vec3(random.range(-kHalfWidth + 1, kHalfWidth - 1), 0,
              random.range(-kHalfDepth + 1, kHalfDepth - 1));
}

// Arg: cell size in thousandths of a unit; 0 for the default settings.
void BM_BakeFactoryFloor(benchmark::State& state) {
  engine::World world;
  buildFactory(world, 40);
  engine::Navigation& navigation = world.navigation();
  if (state.range(0) > 0) {
    engine::NavSettings settings;
    settings.cellSize = static_cast<float>(state.range(0)) / 1000.0f;
    navigation.setSettings(settings);
  }
  world.frame(kDt);
  for (auto _ : state) {
    navigation.rebake();
    benchmark::DoNotOptimize(navigation.polygonCount());
  }
  state.counters["polygons"] = navigation.polygonCount();
  state.counters["triangles"] = navigation.bakedTriangleCount();
  state.counters["cellSize"] = navigation.settings().cellSize;
}
BENCHMARK(BM_BakeFactoryFloor)->Arg(0)->Arg(250)->Arg(125)->Unit(benchmark::kMillisecond);

// One frame of range(0) agents walking between random points; an agent that arrives gets
// the next point. With range(1) every agent is given its target again every frame, as the
// game's customers and workers do. range(2) is the crowd step in milliseconds (0: the crowd
// moves every frame, which shows the cost of one crowd step).
void BM_CrowdFrame(benchmark::State& state) {
  engine::World world;
  buildFactory(world, 40);
  engine::NavSettings settings = world.navigation().settings();
  settings.crowdStep = static_cast<float>(state.range(2)) / 1000.0f;
  world.navigation().setSettings(settings);
  engine::Random random(11);
  const bool renew = state.range(1) != 0;
  std::vector<engine::NavAgent*> agents;
  std::vector<Vec3> targets;
  for (int i = 0; i < state.range(0); ++i) {
    engine::Object& o = world.createObject("Customer");
    o.setPosition(randomPoint(random));
    agents.push_back(&o.addComponent<engine::NavAgent>());
    targets.push_back(randomPoint(random));
  }
  world.frame(kDt);
  auto step = [&] {
    for (std::size_t i = 0; i < agents.size(); ++i) {
      if (!agents[i]->hasPath()) {
        targets[i] = randomPoint(random);
        agents[i]->setDestination(targets[i]);
      } else if (renew) {
        agents[i]->setDestination(targets[i]);
      }
    }
    world.frame(kDt);
  };
  for (int i = 0; i < 240; ++i) step();
  const long allocationsBefore = bench::allocations.load();
  long frames = 0;
  for (auto _ : state) {
    step();
    ++frames;
  }
  int walking = 0;
  for (const engine::NavAgent* agent : agents) walking += agent->hasPath() ? 1 : 0;
  state.counters["walking"] = walking;
  // Time per agent and frame.
  state.counters["perAgent"] = benchmark::Counter(
      static_cast<double>(agents.size()),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["allocsPerFrame"] =
      static_cast<double>(bench::allocations.load() - allocationsBefore) /
      static_cast<double>(frames);
}
BENCHMARK(BM_CrowdFrame)
    ->ArgNames({"agents", "renew", "stepMs"})
    ->Args({20, 1, 0})
    ->Args({20, 1, 30})
    ->Args({50, 0, 0})
    ->Args({50, 0, 30})
    ->Args({50, 1, 30})
    ->Args({150, 0, 30})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
