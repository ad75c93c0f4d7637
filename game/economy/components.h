#pragma once

#include "engine/core/registry.h"

namespace game {

/// Registers the components of this folder with the scene-file loader.
void registerEconomyComponents(engine::ComponentRegistry& registry);

}  // namespace game
