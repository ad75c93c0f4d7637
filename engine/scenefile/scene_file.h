#pragma once
// A JSON scene file: settings, prefabs and the scene's objects (docs/scene-format.md).
//
// read/parse check the JSON, the top-level keys and the settings; build checks the rest
// (objects, components, fields, references) while it makes the objects. Every fault throws a
// SceneError whose text is one line "FILE: POINTER: what is wrong", POINTER a JSON pointer
// into the file ("/" for the file as a whole).

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/core/fields.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"

namespace engine::scenefile {

/// A fault in a scene file; what() is the one line "FILE: POINTER: what is wrong".
struct SceneError : std::runtime_error {
  using runtime_error::runtime_error;
};

struct Settings {
  float fixedStep = 0.02f;
  int maxFixedSteps = 8;
  std::uint64_t seed = 1;
  /// The whole settings object, for services with settings of their own (e.g. "navigation").
  nlohmann::json raw = nlohmann::json::object();

  /// The world configuration these settings ask for (services left to the caller).
  WorldConfig worldConfig() const;
};

/// What one build may make at most: no input can exhaust time, memory or the stack.
struct BuildLimits {
  /// Levels of objects, a root being level 1 (prefab instances count where they land).
  int maxDepth = 64;
  /// Prefab instances inside one another, a prefab's root standing on another's included.
  int maxPrefabNesting = 16;
  std::size_t maxObjects = 200'000;
  std::size_t maxComponents = 400'000;
  /// JSON values read into component fields, over every copy that reads them.
  std::size_t maxFieldValues = 1'000'000;
  /// Copies one repeat makes.
  long long maxRepeat = 10'000;
};

class SceneFile {
 public:
  /// Reads and parses the file at `path` (comments allowed). Throws SceneError.
  static SceneFile read(const std::string& path);
  /// Parses scene text; `fileName` names it in error messages. Throws SceneError.
  static SceneFile parse(std::string_view text, std::string fileName);

  /// The file's settings, checked; defaults where the file gives none.
  const Settings& settings() const { return settings_; }
  /// The name that error messages give the file.
  const std::string& fileName() const { return fileName_; }

  /// Builds the prefabs (as world templates) and the objects into `world`, resolves the
  /// references, validates the components, then awakens each new scene root (templates are
  /// never awakened: their copies are). Throws SceneError on any fault; the world then holds
  /// a partly built scene and should be dropped.
  void build(World& world, const ComponentRegistry& registry, const BuildLimits& limits = {}) const;

  /// Reads the settings object under `key` (e.g. "navigation") into `target`'s fields list;
  /// leaves `target` as it is when the key is absent. References are not allowed there.
  /// Throws SceneError naming the file and the place.
  template <class T>
  void readSettings(std::string_view key, T& target) const;

 private:
  class SettingsContext final : public FieldContext {
   public:
    explicit SettingsContext(const SceneFile& file) : file_(file) {}
    [[noreturn]] void fail(const std::string& pointer, const std::string& what) override;
    void deferReference(std::string path, std::string pointer,
                        std::function<std::string(Object&)> bind) override;
    std::string pathOf(const Object& object) override;

   private:
    const SceneFile& file_;
  };

  SceneFile(std::string fileName, nlohmann::json document);
  void readTopLevel();
  [[noreturn]] void failSettings(const std::string& pointer, const std::string& what) const;

  std::string fileName_;
  nlohmann::json document_;
  Settings settings_;
};

template <class T>
void SceneFile::readSettings(std::string_view key, T& target) const {
  const auto it = settings_.raw.find(key);
  if (it == settings_.raw.end()) return;
  const std::string pointer = "/settings/" + std::string(key);
  if (!it->is_object())
    failSettings(pointer, std::string("expected an object, found ") + it->type_name());
  SettingsContext context(*this);
  FieldReader reader(*it, context, pointer);
  target.fields(reader);
  reader.finish();
}

}  // namespace engine::scenefile
