#pragma once
// Registers every game component with the scene-file loader.

#include "engine/core/registry.h"

namespace game {

void registerGameComponents(engine::ComponentRegistry& registry);

}  // namespace game
