#pragma once
// The three game components that others reach without a reference, one set per world:
// GameController, UIController and PlayerController.
//
// Each registers itself when created if none of its class is registered in its world, and
// clears its entry when destroyed; the classes read it through their static instance(world).
// Kept in the world rather than in statics so that several worlds can run in one process at
// once (tests, tools, a second level loading) without one seeing another's game state.

#include "engine/core/service_order.h"
#include "engine/core/world.h"

namespace game {

class GameController;
class UIController;
class PlayerController;

class GameSingletons final : public engine::WorldService {
 public:
  explicit GameSingletons(engine::World& /*world*/) {}
  /// No step of its own: it only holds the three entries.
  int order() const override { return engine::service_order::kStateOnly; }

  GameController* game = nullptr;
  UIController* ui = nullptr;
  PlayerController* player = nullptr;

  /// Makes `component` the world's entry in `slot` unless one is set already.
  template <class T>
  static void enter(T& component, T* GameSingletons::*slot) {
    GameSingletons& s = component.world().template service<GameSingletons>();
    if (s.*slot == nullptr) s.*slot = &component;
  }
  /// Clears the world's entry in `slot` if it is `component`.
  template <class T>
  static void leave(T& component, T* GameSingletons::*slot) {
    GameSingletons* s = component.world().template findService<GameSingletons>();
    if (s != nullptr && s->*slot == &component) s->*slot = nullptr;
  }
};

}  // namespace game
