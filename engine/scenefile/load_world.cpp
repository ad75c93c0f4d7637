/*
 * Configures a world from a scene file's settings, with the caller's seed and services laid over
 * them, then has the file build its scene into it. loadWorld reads the file first and takes the
 * same path.
 */
#include "engine/scenefile/load_world.h"

#include "engine/navigation/navigation.h"

namespace engine::scenefile {

std::unique_ptr<World> buildWorld(const SceneFile& file, const ComponentRegistry& registry,
                                  const WorldSetup& setup) {
  WorldConfig config = file.settings().worldConfig();
  if (setup.seed) config.seed = *setup.seed;
  config.store = setup.store;
  config.log = setup.log;
  config.haptics = setup.haptics;
  auto world = std::make_unique<World>(config);
  // Navigation is set before build, so the scene is made in a world already configured.
  NavSettings navigation;
  file.readSettings("navigation", navigation);
  world->navigation().setSettings(navigation);
  file.build(*world, registry);
  return world;
}

std::unique_ptr<World> loadWorld(const std::string& path, const ComponentRegistry& registry,
                                 const WorldSetup& setup) {
  return buildWorld(SceneFile::read(path), registry, setup);
}

}  // namespace engine::scenefile
