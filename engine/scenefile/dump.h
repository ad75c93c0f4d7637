#pragma once
// The world as JSON: a full dump for debugging and tests, and a scene file that rebuilds it.

#include <nlohmann/json.hpp>

#include "engine/core/world.h"
#include "engine/scenefile/scene_file.h"

namespace engine::scenefile {

/// The whole scene: {"objects": [...], "templates": [...]}, each object with its path, name,
/// tag, own and hierarchy active flags, static flag, local and world transform (rotations
/// as Euler degrees), components (type, enabled, every field by its own name, references
/// as paths) and children. Components are written through their field lists, which take
/// them by non-const reference: hence the non-const world.
nlohmann::json dump(World& world);

/// A scene file that builds the same scene: templates become prefabs named by their roots'
/// names, every object is written out in full (no prefab uses, no repeats), references are
/// paths. The templates' root names must differ (a world built from a scene file has them
/// so; code that marks two alike may not write the world out). A reference
/// through siblings of the same name is written as it is and fails to load as ambiguous.
nlohmann::json toSceneFile(World& world, const Settings& settings = {});

}  // namespace engine::scenefile
