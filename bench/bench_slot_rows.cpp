// The rows of slots that the production line looks at on every physics step, as the bought-out
// level has them: 21 input areas of 10 slots that keep every held item upright with a short
// local rotate, and 4 truck zones counting their 48 stacking points. Items come and go a few
// times a second, as bags and presses move them; "moving" adds such a hand-over every 10th
// step, "still" leaves the rows alone. Heap allocations per step are counted: starting the
// tweens must make none.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bench/allocation_counter.h"
#include "engine/core/world.h"
#include "engine/tween.h"
#include "game/production/KamyonTetikleme.h"
#include "game/production/MakineGirisStackAlanlariKontrol.h"

namespace {

using engine::Object;
using engine::Vec3;

constexpr float kStep = 0.02f;
constexpr int kAreas = 21;
constexpr int kSlotsPerArea = 10;
constexpr int kTrucks = 4;
constexpr int kPointsPerTruck = 48;

class SlotRows {
 public:
  SlotRows() {
    for (int a = 0; a < kAreas; ++a) {
      Object& container = world_.createObject("Area" + std::to_string(a));
      container.setPosition({static_cast<float>(a) * 4.0f, 0, 0});
      auto& area = world_.createObject("Input", &container)
                       .addComponent<game::MakineGirisStackAlanlariKontrol>();
      area._makineAdi = "Area" + std::to_string(a);
      world_.createObject("Label", &container);
      for (int s = 0; s < kSlotsPerArea; ++s) {
        Object& slot = world_.createObject("Slot", &container);
        slot.setLocalPosition({0, 0, static_cast<float>(s) * 0.5f});
        area._girisSirasi1.emplace_back(slot);
        slots_.push_back(&slot);
        // Seven in ten slots hold an item, each with its mark, as delivered items do.
        if (s % 10 < 7) world_.createObject("Hide", &world_.createObject("Item", &slot));
      }
    }
    for (int t = 0; t < kTrucks; ++t) {
      auto& zone =
          world_.createObject("Truck" + std::to_string(t)).addComponent<game::KamyonTetikleme>();
      zone._kamyonNo = 1;
      Object& stack = world_.createObject("Stack");
      for (int p = 0; p < kPointsPerTruck; ++p) {
        Object& point = world_.createObject("Point", &stack);
        zone._stackNoktalari.emplace_back(point);
        if (p % 3 == 0) world_.createObject("Hide", &point);
      }
    }
    loose_ = &world_.createObject("Carried");
    for (int i = 0; i < 60; ++i) world_.frame(kStep);
  }

  void step(bool moving) {
    if (moving && ++steps_ % 10 == 0) {
      // A hand-over: an item leaves one slot for a bag, another arrives in an empty one.
      Object* from = slots_[(steps_ * 7) % slots_.size()];
      Object* to = slots_[(steps_ * 7 + 3) % slots_.size()];
      if (from->childCount() == 1) from->child(0)->setParent(loose_, false);
      if (to->childCount() == 0 && loose_->childCount() > 0) loose_->child(0)->setParent(to, false);
    }
    world_.frame(kStep);
  }

  engine::World& world() { return world_; }

 private:
  engine::World world_;
  std::vector<Object*> slots_;
  Object* loose_ = nullptr;
  std::uint64_t steps_ = 0;
};

void runSteps(benchmark::State& state, bool moving) {
  SlotRows rows;
  const long allocationsBefore = bench::allocations.load();
  for (auto _ : state) rows.step(moving);
  state.counters["allocs/step"] =
      benchmark::Counter(static_cast<double>(bench::allocations.load() - allocationsBefore),
                         benchmark::Counter::kAvgIterations);
  state.counters["objects"] = static_cast<double>(rows.world().objectCount());
}

void BM_SlotRowsStill(benchmark::State& state) { runSteps(state, false); }
void BM_SlotRowsMoving(benchmark::State& state) { runSteps(state, true); }

BENCHMARK(BM_SlotRowsStill)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SlotRowsMoving)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
