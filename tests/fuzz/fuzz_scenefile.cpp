// Scene-file loading on arbitrary bytes: anything but a SceneError escaping is a bug, and so
// is any crash, hang, leak or sanitizer report.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/scenefile/dump.h"
#include "engine/scenefile/scene_file.h"
#include "tests/engine/scenefile_test_components.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace engine;
  static const ComponentRegistry registry = scenetest::testRegistry();
  // Smaller than the defaults so that an input that multiplies stays quick to run; the
  // code paths are the same.
  scenefile::BuildLimits limits;
  limits.maxObjects = 20'000;
  limits.maxComponents = 40'000;
  limits.maxFieldValues = 100'000;
  limits.maxRepeat = 1'000;
  try {
    const auto file = scenefile::SceneFile::parse(
        std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.json");
    World world(file.settings().worldConfig());
    file.build(world, registry, limits);
    scenefile::dump(world);
    // What loaded can be written back and loaded again (a SceneError is still allowed: a
    // path through same-named siblings is written as it stands and refused as ambiguous).
    const std::string written = scenefile::toSceneFile(world, file.settings()).dump();
    World again;
    scenefile::SceneFile::parse(written, "written.json").build(again, registry, limits);
    world.frame(file.settings().fixedStep);
  } catch (const scenefile::SceneError&) {
  }
  return 0;
}
