#pragma once
// A world made from a scene file, as the program makes it: the file's settings configure the
// world and its navigation, then the file's prefabs and objects are built into it.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/scenefile/scene_file.h"

namespace engine::scenefile {

/// What the caller lends a world built from a scene file; null services are the world's own.
struct WorldSetup {
  Store* store = nullptr;
  Log* log = nullptr;
  Haptics* haptics = nullptr;
  /// Replaces the file's seed.
  std::optional<std::uint64_t> seed;
};

/// A new world set up by `file`'s settings (step, seed, navigation) with its scene built.
/// Throws SceneError on any fault in the file; the lent services must outlive the world.
std::unique_ptr<World> buildWorld(const SceneFile& file, const ComponentRegistry& registry,
                                  const WorldSetup& setup = {});
/// The same, reading the file at `path` first.
std::unique_ptr<World> loadWorld(const std::string& path, const ComponentRegistry& registry,
                                 const WorldSetup& setup = {});

}  // namespace engine::scenefile
