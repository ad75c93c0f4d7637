// The factory level as the program loads it: on a new save, as a player first sees it, and
// fully bought (every truck line, machine, zone and shelf paid for, every machine input
// holding three items, every shelf three shoes), at its own size and as a stress level of ten
// copies side by side: the cost of a physics step and of a frame, and of the per-step work
// that grows with the scene.
//
// The stress level copies every root but the singletons, player, camera, screen and tutorial
// (floor, walls, trucks, machines, workers, shop, props) nine times, 80 units apart on x,
// before the first frame. References inside a copy point into that copy, so each copy's
// workers, trucks and machines run on their own floor.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bench/allocation_counter.h"
#include "engine/core/world.h"
#include "engine/navigation/navigation.h"
#include "engine/physics/physics.h"
#include "engine/scenefile/load_world.h"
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

// The scene beside this source's folder, as the program's default scene is found.
std::string levelPath() {
  return (std::filesystem::path(__FILE__).parent_path().parent_path() / "scenes" / "factory.json")
      .string();
}

constexpr float kCopySpacing = 80.0f;
// Roots that stay single: the singletons, the player, the camera, the screen and the tutorial.
constexpr std::string_view kSingleRoots[] = {
    "GameController", "UIController", "UI", "MainCamera", "Player", "OnBoarding", "OnBoardingOku"};

bool isSingle(const engine::Object& root) {
  for (const std::string_view name : kSingleRoots) {
    if (root.name() == name) return true;
  }
  return false;
}

// A customer finds its spawner by the tag "ClientAI" when it is made, and a scene has one
// spawner. In the stress level each copy's spawner is to be that one while it makes its
// customers, so that they keep to their own copy's shop: a baton ticking just before a
// spawner (ticks run in registration order) hands it the tag from the one before.
struct SpawnerBaton : engine::Component {
  static constexpr std::string_view kTypeName = "SpawnerBaton";
  template <class V>
  void fields(V&) {}
  engine::Ref<engine::Object> from;
  engine::Ref<engine::Object> to;
  void onFrame() override {
    if (engine::Object* o = from.get()) o->setTag("");
    if (engine::Object* o = to.get()) o->setTag("ClientAI");
  }
};

enum class Save { New, FullyBought };

class FactoryLevel {
 public:
  /// The level `copies` times over on the given save, started, tapped and warmed up.
  explicit FactoryLevel(int copies, Save save = Save::FullyBought)
      : file_(engine::scenefile::SceneFile::read(levelPath())) {
    if (save == Save::FullyBought) buyEverything();
    world_ = build(store_);
    if (copies > 1) copyLevel(copies);
    world_->frame(step());
    engine::clickButton(*world_, "TapToStartButton");
    for (int i = 0; i < 150; ++i) world_->frame(step());
  }

  engine::World& world() { return *world_; }
  float step() const { return file_.settings().fixedStep; }

 private:
  std::unique_ptr<engine::World> build(engine::Store& store) const {
    engine::scenefile::WorldSetup setup;
    setup.store = &store;
    setup.log = &log_;
    return engine::scenefile::buildWorld(file_, game::gameRegistry(), setup);
  }

  // A first look at the level gives the names under which the save records what is bought.
  void buyEverything() {
    engine::Store names;
    const auto world = build(names);
    engine::Store& s = store_;
    for (const auto& b : world->each<game::BedelOdendiScripti>())
      s.setInt(game::keys::bought(b._makinePlayerPrefAdi), 1);
    for (const auto& t : world->each<game::KamyonTetikleme>()) {
      s.setInt(game::keys::truckPriceInitialised(t._kamyonNo), 1);
      s.setInt(game::keys::truckPrice(t._kamyonNo), 0);
    }
    for (const auto& r : world->each<game::ReyonKontrol>()) {
      s.setInt(game::keys::shelfPriceInitialised(r._reyonAdi), 1);
      s.setInt(game::keys::shelfPrice(r._reyonAdi), 0);
      s.setInt(game::keys::shelfOpened(r._reyonAdi), 1);
    }
    for (const auto& a : world->each<game::MakineGirisStackAlanlariKontrol>()) {
      s.setInt(game::keys::inputAreaInitialised(a._makineAdi), 1);
      for (int i = 0; i < 10; ++i)
        s.setInt(game::keys::inputAreaSlot(a._makineAdi, i),
                 i < 3 ? a._stacklenecekObjeNumarasi - 1 : -1);
    }
    s.setInt(game::keys::kHediyeParaVerildi, 1);
    s.setInt(game::keys::kHamDeriIsleme, 1);
    s.setInt(game::keys::kAyakkabiUretimi, 1);
    s.setInt(game::keys::kReyonaTasi, 1);
    s.setInt(game::keys::kMoney, 1000);
  }

  // Gathers the copied roots under one parent so that references between them (a worker's
  // pile in Kamyonlar, a shelf's shoes in Uretim) are remapped into each copy, then puts the
  // originals back as roots.
  void copyLevel(int copies) {
    engine::Object& group = world_->createObject("Seviye");
    std::vector<engine::Object*> originals;
    for (engine::Object* root : world_->roots()) {
      if (root != &group && !root->isTemplate() && !isSingle(*root)) originals.push_back(root);
    }
    for (engine::Object* o : originals) o->setParent(&group, true);
    std::vector<SpawnerBaton*> batons;
    for (int k = 1; k < copies; ++k) {
      batons.push_back(&world_->createObject("Baton").addComponent<SpawnerBaton>());
      world_->instantiate(group, engine::Vec3(kCopySpacing * static_cast<float>(k), 0.0f, 0.0f),
                          engine::Quat(1, 0, 0, 0));
    }
    batons.push_back(&world_->createObject("Baton").addComponent<SpawnerBaton>());
    for (engine::Object* o : originals) o->setParent(nullptr, true);
    world_->destroy(group);
    // The spawners in the order they tick: the original's first, then each copy's.
    std::vector<engine::Object*> spawners;
    for (auto& ai : world_->each<game::ClientAI>()) spawners.push_back(&ai.object());
    for (std::size_t k = 1; k < spawners.size(); ++k) spawners[k]->setTag("");
    for (std::size_t k = 0; k + 1 < spawners.size() && k < batons.size(); ++k) {
      batons[k]->from = spawners[k];
      batons[k]->to = spawners[k + 1];
    }
    // The last baton gives the tag back to the original's spawner for the next frame.
    batons.back()->from = spawners.back();
    batons.back()->to = spawners.front();
  }

  engine::scenefile::SceneFile file_;
  engine::Store store_;
  mutable engine::Log log_;
  std::unique_ptr<engine::World> world_;
};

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
