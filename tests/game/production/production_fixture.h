#pragma once
// Small scenes for the production tests: a running game, item kind templates, items, slots
// and a walker with a volume that tweens carry in and out of trigger volumes.

#include <string>
#include <utility>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/physics/volume.h"
#include "game/core/GameController.h"

namespace game::testing {

inline constexpr float kStep = 0.02f;

/// A world with a GameController; startGame() sets the game-running flag after start-up.
struct ProductionWorld {
  engine::World world;
  GameController& game = world.createObject("Game").addComponent<GameController>();

  /// Runs the start-up frame, then sets the game running.
  void startGame() {
    world.frame(kStep);
    game.isContinue = true;
  }
  /// Runs whole frames of kStep for about `seconds`.
  void run(float seconds) {
    const int frames = static_cast<int>(seconds / kStep + 0.5f);
    for (int i = 0; i < frames; ++i) world.frame(kStep);
  }
  engine::Store& store() { return world.store(); }
};

/// The name of child 0 of the kind template with index `t` (kind t + 1).
inline std::string markOf(int t) { return "kind" + std::to_string(t + 1); }

/// An item of template index `t`: child 0 carries the kind's mark; shoes (t >= 8) also have
/// an unpainted-or-finished pair of looks and a box look, the finished one hidden.
inline engine::Object& makeItem(engine::World& world, int t, engine::Object* parent,
                                std::string name = "item") {
  engine::Object& item = world.createObject(std::move(name), parent);
  item.setTag("toplanabilirler");
  world.createObject(markOf(t), &item);
  if (t >= 8) {
    world.createObject("finished", &item).setActive(false);
    world.createObject("box", &item).setActive(false);
  }
  return item;
}

/// The fourteen kind templates, as prefabs that never tick.
inline std::vector<engine::Ref<engine::Object>> makeTemplates(engine::World& world) {
  std::vector<engine::Ref<engine::Object>> templates;
  for (int t = 0; t < 14; ++t) {
    engine::Object& templ = makeItem(world, t, nullptr, "template" + std::to_string(t));
    world.markTemplate(templ);
    templates.emplace_back(templ);
  }
  return templates;
}

/// Adds a box volume of edge `size` to `object`.
inline engine::Volume& addVolume(engine::Object& object, float size, bool isTrigger = true) {
  auto& volume = object.addComponent<engine::Volume>();
  volume.setSize(engine::Vec3(size));
  volume.setTrigger(isTrigger);
  return volume;
}

}  // namespace game::testing
