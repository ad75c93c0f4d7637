// The factory level as the program loads it: on a new save, as a player first sees it, and
// fully bought (every truck line, machine, zone and shelf paid for, every machine input
// holding three items, every shelf three shoes), at its own size and as a stress level of ten
// copies side by side: the cost of a physics step and of a frame, and of the per-step work
// that grows with the scene. The level and its copies: factory_level.h.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bench/allocation_counter.h"
#include "bench/factory_level.h"
#include "engine/core/world.h"
#include "engine/engine_components.h"
#include "engine/navigation/navigation.h"
#include "engine/physics/physics.h"
#include "engine/scenefile/scene_file.h"
#include "engine/store.h"
#include "engine/tween.h"
#include "engine/ui/button.h"
#include "game/carry/ObjeToplamaPlayer.h"
#include "game/core/keys.h"
#include "game/economy/BedelOdendiScripti.h"
#include "game/economy/ReyonKontrol.h"
#include "game/game_components.h"
#include "game/production/KamyonTetikleme.h"
#include "game/production/MakineGirisStackAlanlariKontrol.h"
#include "game/shop/ClientAI.h"

namespace {

using namespace bench;

// The level changes as it runs (machines work off their inputs, customers come and go), so
// both sizes are timed over the same stretch of game time: a thousand steps, 20 seconds.
constexpr benchmark::IterationCount kStateIterations = 1000;

// The C++ heap allocations a timed iteration made, on average, counted from `before` (Bullet's
// and Detour's own allocators are not counted).
void setAllocations(benchmark::State& state, long before) {
  const auto made = static_cast<double>(bench::allocations.load() - before);
  state.counters["allocations"] = benchmark::Counter(made, benchmark::Counter::kAvgIterations);
}

void setCounters(benchmark::State& state, engine::World& world) {
  state.counters["objects"] = static_cast<double>(world.objectCount());
  state.counters["trigger_pairs"] = static_cast<double>(world.physics().overlapCount());
  state.counters["candidates"] = static_cast<double>(world.physics().candidatePairCount());
  state.counters["tweens"] = static_cast<double>(world.tweens().running());
}

void BM_LevelPhysicsStep(benchmark::State& state) {
  FactoryLevel level(static_cast<int>(state.range(0)));
  engine::World& world = level.world();
  const long allocationsBefore = bench::allocations.load();
  for (auto _ : state) world.frame(level.step());
  setAllocations(state, allocationsBefore);
  setCounters(state, world);
}
BENCHMARK(BM_LevelPhysicsStep)
    ->Arg(1)
    ->Arg(10)
    ->Iterations(kStateIterations)
    ->Unit(benchmark::kMicrosecond);

// The level at its start on a new save, just after the tap to start: what a player first
// sees, with nothing bought yet.
void BM_NewLevelPhysicsStep(benchmark::State& state) {
  FactoryLevel level(1, Save::New);
  engine::World& world = level.world();
  const long allocationsBefore = bench::allocations.load();
  for (auto _ : state) world.frame(level.step());
  setAllocations(state, allocationsBefore);
  setCounters(state, world);
}
BENCHMARK(BM_NewLevelPhysicsStep)->Iterations(kStateIterations)->Unit(benchmark::kMicrosecond);

void BM_NewLevelFrame60(benchmark::State& state) {
  FactoryLevel level(1, Save::New);
  engine::World& world = level.world();
  const long allocationsBefore = bench::allocations.load();
  for (auto _ : state) world.frame(1.0f / 60.0f);
  setAllocations(state, allocationsBefore);
  setCounters(state, world);
}
BENCHMARK(BM_NewLevelFrame60)->Iterations(kStateIterations)->Unit(benchmark::kMicrosecond);

// A frame at 60 frames a second: most frames run no physics step.
void BM_LevelFrame60(benchmark::State& state) {
  FactoryLevel level(static_cast<int>(state.range(0)));
  engine::World& world = level.world();
  const long allocationsBefore = bench::allocations.load();
  for (auto _ : state) world.frame(1.0f / 60.0f);
  setAllocations(state, allocationsBefore);
  setCounters(state, world);
}
BENCHMARK(BM_LevelFrame60)
    ->Arg(1)
    ->Arg(10)
    ->Iterations(kStateIterations)
    ->Unit(benchmark::kMicrosecond);

// The trigger pairs of a step: the physics service's fixed step alone.
void BM_LevelTriggerPairs(benchmark::State& state) {
  FactoryLevel level(static_cast<int>(state.range(0)));
  engine::World& world = level.world();
  engine::Physics& physics = world.physics();
  const long allocationsBefore = bench::allocations.load();
  for (auto _ : state) physics.fixedStep(level.step());
  setAllocations(state, allocationsBefore);
  setCounters(state, world);
}
BENCHMARK(BM_LevelTriggerPairs)
    ->Arg(1)
    ->Arg(10)
    ->Iterations(kStateIterations)
    ->Unit(benchmark::kMicrosecond);

// Every input area's per-step tweens: one short rotate per occupied slot, from the pool.
void BM_LevelInputAreaTweens(benchmark::State& state) {
  FactoryLevel level(static_cast<int>(state.range(0)));
  engine::World& world = level.world();
  std::vector<std::vector<engine::Object*>> held;
  for (auto& area : world.each<game::MakineGirisStackAlanlariKontrol>()) {
    std::vector<engine::Object*> items;
    for (const auto& slot : area._girisSirasi1) {
      if (slot && slot->childCount() == 1) items.push_back(slot->child(0));
    }
    held.push_back(std::move(items));
  }
  engine::Tweens& tweens = world.tweens();
  std::size_t started = 0;
  for (auto _ : state) {
    for (const auto& items : held) {
      for (engine::Object* item : items) tweens.localRotate(*item, engine::Vec3(0.0f), 0.01f);
      started += items.size();
    }
    tweens.frameStep(level.step());
  }
  state.counters["tweens_per_step"] =
      benchmark::Counter(static_cast<double>(started), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_LevelInputAreaTweens)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);

// The bag's layout pass with the player's bag full, and the tweens it starts run for a step.
void BM_LevelBagLayout(benchmark::State& state) {
  FactoryLevel level(1);
  engine::World& world = level.world();
  auto* bag = world.findWithTag("Player")->getComponent<game::ObjeToplamaPlayer>();
  const engine::Object* kind = bag->_stacklenebilirObjeler.front().get();
  for (const auto& slot : bag->_playerStackAlanlari) {
    engine::Object& item = world.instantiate(*kind, slot->position(), engine::Quat(1, 0, 0, 0));
    item.setParent(slot.get());
    bag->ListeBelirleme(item);
  }
  engine::Tweens& tweens = world.tweens();
  for (auto _ : state) {
    bag->PlayerStackDuzenleme();
    tweens.frameStep(level.step());
  }
  state.counters["slots"] = static_cast<double>(bag->_playerStackAlanlari.size());
  state.counters["tweens"] = static_cast<double>(tweens.running());
}
BENCHMARK(BM_LevelBagLayout)->Unit(benchmark::kMicrosecond);

// The three state lines a worker logs every step, into a capped file as the program logs.
void BM_WorkerLogLines(benchmark::State& state) {
  engine::Log log;
  const std::string path = "/tmp/bench_level_log_" + std::to_string(::getpid()) + ".log";
  log.toFile(path);
  for (auto _ : state) {
    log.line("_cantaSayac:3.14159");
    log.line("_cantaDoluMu:True");
    log.line("_gorevAtandı:False");
  }
  log.flush();
  std::remove(path.c_str());
  std::remove((path + ".1").c_str());
}
BENCHMARK(BM_WorkerLogLines);

// Finds by tag as components make them: the first active of a tag, and all of a busy tag.
void BM_LevelFindWithTag(benchmark::State& state) {
  FactoryLevel level(static_cast<int>(state.range(0)));
  engine::World& world = level.world();
  for (auto _ : state) benchmark::DoNotOptimize(world.findWithTag("OnBoardingController"));
}
BENCHMARK(BM_LevelFindWithTag)->Arg(1)->Arg(10);

void BM_LevelFindAllWithTag(benchmark::State& state) {
  FactoryLevel level(static_cast<int>(state.range(0)));
  engine::World& world = level.world();
  for (auto _ : state) benchmark::DoNotOptimize(world.findAllWithTag("toplanamazlar"));
}
BENCHMARK(BM_LevelFindAllWithTag)->Arg(1)->Arg(10);

}  // namespace

BENCHMARK_MAIN();
