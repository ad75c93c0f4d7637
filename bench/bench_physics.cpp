// One physics step of a busy factory floor: 1,000 kinematic trigger volumes that code moves
// every step (items gliding to their slots), 30 listening volumes (characters walking about)
// and 300 static triggers (zones, areas, path points).
//
// The full floor of a late game also runs 50 navigation agents: once engine/navigation is
// in, give 50 characters a kinematic Body and a navigation agent with a destination across
// the floor, and let navigation move them instead of Floor::step, so that their cost joins
// the figure.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "bench/allocation_counter.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/physics/volume.h"

namespace {

using engine::Object;
using engine::Shape;
using engine::Vec3;

struct Counter : engine::Component {
  static constexpr std::string_view kTypeName = "Counter";
  template <class V>
  void fields(V&) {}
  long reports = 0;
  void onTriggerEnter(Object&) override { ++reports; }
  void onTriggerStay(Object&) override { ++reports; }
  void onTriggerExit(Object&) override { ++reports; }
};

struct Mover {
  Object* object;
  Vec3 origin;
  float phase;
};

class Floor {
 public:
  static constexpr float kSize = 60.0f;

  Floor(int items, int listeners, int statics) {
    engine::Random& random = world_.random();
    auto place = [&] {
      return Vec3(random.range(-kSize / 2, kSize / 2), 0.0f, random.range(-kSize / 2, kSize / 2));
    };
    const int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(statics))));
    for (int i = 0; i < statics; ++i) {
      Object& o = world_.createObject("Zone");
      const float step = kSize / static_cast<float>(columns);
      o.setPosition(Vec3(-kSize / 2 + step * static_cast<float>(i % columns), 0.0f,
                         -kSize / 2 + step * static_cast<float>(i / columns)));
      o.setStatic(true);
      auto& v = o.addComponent<engine::Volume>();
      v.setSize(Vec3(1.5f, 0.2f, 1.5f));
      v.setTrigger(true);
    }
    for (int i = 0; i < listeners; ++i) {
      Object& o = world_.createObject("Character");
      o.setPosition(place());
      auto& v = o.addComponent<engine::Volume>();
      v.setShape(Shape::Capsule);
      v.setSize(Vec3(1.0f, 2.0f, 1.0f));
      v.setTrigger(true);
      counters_.push_back(&o.addComponent<Counter>());
      walkers_.push_back({&o, o.position(), random.range(0.0f, 6.28f)});
    }
    for (int i = 0; i < items; ++i) {
      Object& o = world_.createObject("Item");
      o.setPosition(place());
      auto& v = o.addComponent<engine::Volume>();
      v.setSize(Vec3(0.3f));
      v.setTrigger(true);
      items_.push_back({&o, o.position(), random.range(0.0f, 6.28f)});
    }
    world_.frame(kStep);
  }

  void step() {
    time_ += kStep;
    for (const Mover& m : items_) {
      const float t = time_ * 2.0f + m.phase;
      m.object->setPosition(
          m.origin + Vec3(0.4f * std::cos(t), 0.1f * std::sin(2.0f * t), 0.4f * std::sin(t)));
    }
    for (const Mover& m : walkers_) {
      const float t = time_ * 0.3f + m.phase;
      m.object->setPosition(m.origin + Vec3(6.0f * std::cos(t), 1.0f, 6.0f * std::sin(t)));
    }
    world_.frame(kStep);
  }

  long reports() const {
    long total = 0;
    for (const Counter* c : counters_) total += c->reports;
    return total;
  }
  engine::Physics& physics() { return world_.physics(); }

 private:
  static constexpr float kStep = 0.02f;
  engine::World world_;
  std::vector<Mover> items_;
  std::vector<Mover> walkers_;
  std::vector<Counter*> counters_;
  float time_ = 0.0f;
};

void runFloor(benchmark::State& state, int items, int listeners, int statics) {
  Floor floor(items, listeners, statics);
  for (int i = 0; i < 50; ++i) floor.step();  // buffers and pools reach their steady size
  const long reportsBefore = floor.reports();
  const long allocationsBefore = bench::allocations.load();
  for (auto _ : state) floor.step();
  const double steps = static_cast<double>(state.iterations());
  state.counters["reports/step"] = static_cast<double>(floor.reports() - reportsBefore) / steps;
  state.counters["new/step"] =
      static_cast<double>(bench::allocations.load() - allocationsBefore) / steps;
  state.counters["candidatePairs"] = static_cast<double>(floor.physics().candidatePairCount());
  state.counters["overlaps"] = static_cast<double>(floor.physics().overlapCount());
}

void BM_PhysicsStepBusyFloor(benchmark::State& state) { runFloor(state, 1000, 30, 300); }
BENCHMARK(BM_PhysicsStepBusyFloor)->Unit(benchmark::kMicrosecond);

// The two parts on their own: what the static zones and the characters cost, and what the
// items that nobody listens to add.
void BM_PhysicsStepZonesAndCharacters(benchmark::State& state) { runFloor(state, 0, 30, 300); }
BENCHMARK(BM_PhysicsStepZonesAndCharacters)->Unit(benchmark::kMicrosecond);

void BM_PhysicsStepMovingItemsOnly(benchmark::State& state) { runFloor(state, 1000, 0, 0); }
BENCHMARK(BM_PhysicsStepMovingItemsOnly)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
