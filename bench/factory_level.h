#pragma once
// The factory level as the program loads it, for the benchmarks: on a new save, as a player
// first sees it, or fully bought (every truck line, machine, zone and shelf paid for, every
// machine input holding three items, every shelf three shoes), at its own size or as a stress
// level of copies side by side.
//
// The stress level copies every root but the singletons, player, camera, screen and tutorial
// (floor, walls, trucks, machines, workers, shop, props), 80 units apart on x, before the
// first frame. References inside a copy point into that copy, so each copy's workers, trucks
// and machines run on their own floor.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/world.h"
#include "engine/navigation/navigation.h"
#include "engine/physics/physics.h"
#include "engine/scenefile/load_world.h"
#include "engine/scenefile/scene_file.h"
#include "engine/store.h"
#include "engine/ui/button.h"
#include "game/carry/ObjeToplamaPlayer.h"
#include "game/core/keys.h"
#include "game/economy/BedelOdendiScripti.h"
#include "game/economy/ReyonKontrol.h"
#include "game/game_components.h"
#include "game/production/KamyonTetikleme.h"
#include "game/production/MakineGirisStackAlanlariKontrol.h"
#include "game/shop/ClientAI.h"

namespace bench {

// The scene beside this source's folder, as the program's default scene is found.
inline std::string levelPath() {
  return (std::filesystem::path(__FILE__).parent_path().parent_path() / "scenes" / "factory.json")
      .string();
}

constexpr float kCopySpacing = 80.0f;
// Roots that stay single: the singletons, the player, the camera, the screen and the tutorial.
constexpr std::string_view kSingleRoots[] = {
    "GameController", "UIController", "UI", "MainCamera", "Player", "OnBoarding", "OnBoardingOku"};

inline bool isSingle(const engine::Object& root) {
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

}  // namespace bench
