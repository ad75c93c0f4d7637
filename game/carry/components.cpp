/*
 * Adds the player's and the worker's bag components to the registry passed in.
 */
#include "game/carry/components.h"

#include "game/carry/ObjeToplamaPlayer.h"
#include "game/carry/WorkerEsyaToplama.h"

namespace game {

void registerCarryComponents(engine::ComponentRegistry& registry) {
  registry.add<ObjeToplamaPlayer>();
  registry.add<WorkerEsyaToplama>();
}

}  // namespace game
