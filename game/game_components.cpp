#include "game/game_components.h"

namespace game {

void registerGameComponents(engine::ComponentRegistry& registry) {
  (void)registry;
}

}  // namespace game
