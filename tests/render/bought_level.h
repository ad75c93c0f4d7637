#pragma once
// The factory level as a player has it at the end: every pay zone's purchase stored as made,
// every shelf opened, the start button tapped and three seconds played, its models read from
// the assets folder. The render tests and the render benchmark look at this one picture of
// the level.

#include <memory>
#include <string>

#include "engine/core/world.h"
#include "engine/engine_components.h"
#include "engine/renderer.h"
#include "engine/scenefile/scene_file.h"
#include "engine/ui/button.h"
#include "game/core/keys.h"
#include "game/economy/BedelOdendiScripti.h"
#include "game/economy/ReyonKontrol.h"
#include "game/game_components.h"
#include "game/shop/ReyonAcmaKontrol.h"
#include "render/model_library.h"

namespace fixtures {

inline void buildLevelAllBought(engine::World& w, const std::string& path) {
  engine::ComponentRegistry registry;
  engine::registerEngineComponents(registry);
  game::registerGameComponents(registry);
  w.service<engine::Models>().catalog =
      std::make_shared<render::ModelLibrary>(render::assetsFolder());
  engine::scenefile::SceneFile::read(path).build(w, registry);
  engine::Store& store = w.store();
  w.forEachObject([&](const engine::Object& o) {
    if (const auto* paid = o.getComponent<game::BedelOdendiScripti>())
      store.setInt(paid->_makinePlayerPrefAdi, 1);
    if (const auto* shelf = o.getComponent<game::ReyonKontrol>())
      store.setInt(game::keys::shelfOpened(shelf->_reyonAdi), 1);
    if (const auto* shop = o.getComponent<game::ReyonAcmaKontrol>()) {
      const int extra = static_cast<int>(shop->Reyonlar.size()) - 3;
      if (extra > 0) store.setInt(game::keys::kAcilanSayisi, extra - extra % 3);
    }
  });
  w.frame(1.0f / 60.0f);
  w.forEachObject([&](const engine::Object& o) {
    if (const auto* b = o.getComponent<engine::Button>();
        b != nullptr && o.activeInHierarchy() && b->operation == "TapToStartButtonClick") {
      const_cast<engine::Button*>(b)->click();
    }
  });
  for (int i = 0; i < 180; ++i) w.frame(1.0f / 60.0f);
}

}  // namespace fixtures
