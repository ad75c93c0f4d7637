#pragma once
// Registers every game component with the scene-file loader.

#include "engine/core/registry.h"

namespace game {

void registerGameComponents(engine::ComponentRegistry& registry);
/// Every engine and game component: the registry the game's scene files are read with.
engine::ComponentRegistry gameRegistry();

}  // namespace game
