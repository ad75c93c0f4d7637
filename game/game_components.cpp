/*
 * Fills a component registry, the engine's components first and then the game's folder by folder,
 * and returns it by value, so each call builds a new one.
 */
#include "game/game_components.h"

#include "engine/engine_components.h"
#include "game/carry/components.h"
#include "game/core/components.h"
#include "game/economy/components.h"
#include "game/production/components.h"
#include "game/shop/components.h"
#include "game/tutorial/components.h"
#include "game/workers/components.h"

namespace game {

// A new component folder needs its own call here before this registry knows its types.
void registerGameComponents(engine::ComponentRegistry& registry) {
  registerCoreComponents(registry);
  registerCarryComponents(registry);
  registerProductionComponents(registry);
  registerShopComponents(registry);
  registerEconomyComponents(registry);
  registerWorkerComponents(registry);
  registerTutorialComponents(registry);
}

engine::ComponentRegistry gameRegistry() {
  engine::ComponentRegistry registry;
  engine::registerEngineComponents(registry);
  registerGameComponents(registry);
  return registry;
}

}  // namespace game
