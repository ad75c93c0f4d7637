// The player standing in pay zones: each physics step reports a stay per zone, and the
// player checks whether to throw a money token. Standing without money must allocate
// nothing per frame; paying makes a token copy every sixth step and keeps about eight in
// flight. Heap allocations are counted per frame.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>

#include "bench/allocation_counter.h"
#include "engine/core/world.h"
#include "engine/physics/volume.h"
#include "engine/ui/text.h"
#include "game/core/GameController.h"
#include "game/core/JoystickController.h"
#include "game/core/UIController.h"
#include "game/core/keys.h"
#include "game/economy/BedelOdemeScrit.h"
#include "game/economy/PlayerController.h"
#include "game/economy/ReyonKontrol.h"
#include "game/production/KamyonTetikleme.h"

namespace {

constexpr float kStep = 0.02f;

// Returns the new volume so that a caller can go on configuring it, as the player does to shift
// its box.
engine::Volume& addBox(engine::Object& o, const engine::Vec3& size, bool trigger) {
  auto& v = o.addComponent<engine::Volume>();
  v.setSize(size);
  v.setTrigger(trigger);
  return v;
}

// A player standing where a generic zone, a shelf zone and a truck zone overlap.
struct Scene {
  engine::World world;

  explicit Scene(int money) {
    world.createObject("Game").addComponent<game::GameController>();
    auto& ui = world.createObject("UI").addComponent<game::UIController>();
    ui.gamePlayScoreText = world.createObject("GameLabel").addComponent<engine::Text>();

    engine::Object& token = world.createObject("Token");
    token.setTag("BedelOdemeMoney");
    addBox(token, {0.2f, 0.2f, 0.2f}, false);
    world.markTemplate(token);

    engine::Object& player = world.createObject("Character");
    player.setTag("Player");
    // Raising the centre by 1 puts the two-unit-high box on the object's origin, spanning 0 to 2
    // in local height instead of -1 to 1.
    addBox(player, {1, 2, 1}, true).setCenter({0, 1, 0});
    player.addComponent<game::JoystickController>();
    auto& controller = player.addComponent<game::PlayerController>();
    controller._bedelOdemePara = token;
    controller._moneySpawnPoint = world.createObject("Spawn", &player);
    // Parented to the player, so it follows the player; at height 3 it sits one unit above the top
    // of the player's box.
    controller._moneySpawnPoint->setLocalPosition({0, 3, 0});

    engine::Object& group = world.createObject("PayGroup");
    world.createObject("BedelCanvas", &group);
    engine::Object& cube = world.createObject("Cube", &group);
    // This box and the two zone boxes below have the same size, and none of their objects is given
    // a position, so the player overlaps all three without having to move.
    addBox(cube, {4, 1, 4}, true);
    auto& generic = cube.addComponent<game::BedelOdemeScrit>();
    // At 28 characters the name exceeds the small-string buffer of the common standard libraries,
    // so a std::string copy of it takes heap memory and shows in the count. The shelf's 26
    // characters do the same.
    generic._bedelTextiPlayerPrefAdi = "AGenericZoneWithALongKeyName";
    generic._bedelDegeri = 1'000'000;
    generic._bedelAlaniTexti =
        world.createObject("GenericLabel", &group).addComponent<engine::Text>();

    engine::Object& shelfObject = world.createObject("BedelCollider");
    addBox(shelfObject, {4, 1, 4}, true);
    auto& shelf = shelfObject.addComponent<game::ReyonKontrol>();
    shelf._reyonAdi = "AShelfZoneWithALongKeyName";
    shelf._reyonAcilisBedeli = 1'000'000;

    engine::Object& truckObject = world.createObject("Kamyoncu");
    addBox(truckObject, {4, 1, 4}, true);
    auto& truck = truckObject.addComponent<game::KamyonTetikleme>();
    truck._kamyonNo = 2;
    truck._bedelTextDegeri = 1'000'000;

    // Set after the zones are wired and before the first frame, so no frame runs with another
    // balance.
    world.store().setInt(game::keys::kMoney, money);
    // 100 steps of 0.02 s are two seconds of game time. They belong to the constructor so that
    // run() takes its snapshot after start-up allocations.
    for (int i = 0; i < 100; ++i) world.frame(kStep);
  }
};

void run(benchmark::State& state, int money) {
  // Built before the timed loop, so set-up is not measured. The library may call the function
  // several times to settle the iteration count, and each call gets a fresh world.
  Scene scene(money);
  const std::uint64_t before = bench::allocations.load();
  std::uint64_t frames = 0;
  for (auto _ : state) {
    scene.world.frame(kStep);
    ++frames;
  }
  // The average is worked out here from the hand-kept frame count, so the counter is a plain
  // value: 50 allocations over 200 frames show as 0.25.
  state.counters["allocs/frame"] =
      static_cast<double>(bench::allocations.load() - before) / static_cast<double>(frames);
}

void BM_StandingInThreeZonesWithoutMoney(benchmark::State& state) { run(state, 0); }
BENCHMARK(BM_StandingInThreeZonesWithoutMoney);

// The balance still fits a 32-bit int, whose limit is 2,147,483,647, and far exceeds the three
// prices together, 3,000,000.
void BM_PayingIntoThreeZones(benchmark::State& state) { run(state, 2'000'000'000); }
BENCHMARK(BM_PayingIntoThreeZones);

}  // namespace

BENCHMARK_MAIN();
