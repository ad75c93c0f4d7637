#pragma once
// The factory level as a player has it at the end: every pay zone's purchase stored as made,
// every shelf opened, the start button tapped and three seconds played, its models read from
// the assets folder. The render tests and the render benchmark look at this one picture of
// the level.

#include <memory>
#include <string>

#include "engine/core/world.h"
#include "engine/scenefile/load_world.h"
#include "engine/ui/button.h"
#include "game/core/keys.h"
#include "game/economy/BedelOdendiScripti.h"
#include "game/economy/ReyonKontrol.h"
#include "game/game_components.h"
#include "game/shop/ReyonAcmaKontrol.h"
#include "render/model_library.h"

namespace fixtures {

inline std::unique_ptr<engine::World> loadLevelAllBought(const std::string& path) {
  engine::scenefile::WorldSetup setup;
  setup.models = std::make_shared<render::ModelLibrary>(render::assetsFolder());
  std::unique_ptr<engine::World> built =
      engine::scenefile::loadWorld(path, game::gameRegistry(), setup);
  engine::World& w = *built;
  engine::Store& store = w.store();
  for (const auto& paid : w.each<game::BedelOdendiScripti>())
    store.setInt(game::keys::bought(paid._makinePlayerPrefAdi), 1);
  for (const auto& shelf : w.each<game::ReyonKontrol>())
    store.setInt(game::keys::shelfOpened(shelf._reyonAdi), 1);
  for (const auto& shop : w.each<game::ReyonAcmaKontrol>()) {
    const int extra = static_cast<int>(shop.Reyonlar.size()) - 3;
    if (extra > 0) store.setInt(game::keys::kAcilanSayisi, extra - extra % 3);
  }
  w.frame(1.0f / 60.0f);
  for (engine::Button& b : w.each<engine::Button>()) {
    if (b.object().activeInHierarchy() && b.operation == "TapToStartButtonClick") b.click();
  }
  for (int i = 0; i < 180; ++i) w.frame(1.0f / 60.0f);
  return built;
}

}  // namespace fixtures
