#pragma once
// Makes a parsed scene file's prefabs and objects in a world (used by SceneFile::build).
//
// Prefab instances are built straight from the prefab's JSON, not copied from its template,
// so no component is created before the instance's overrides are in: each component's
// fields are read once, layer by layer (prefab body first, each override above it), and
// onCreate runs only after the whole scene is built and bound.

#include <deque>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/fields.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/scenefile/scene_file.h"

namespace engine::scenefile {

class SceneBuilder final : public FieldContext {
 public:
  /// Borrows everything it is given for the length of build().
  SceneBuilder(std::string_view fileName, const nlohmann::json& document, World& world,
               const ComponentRegistry& registry, const BuildLimits& limits);

  /// Builds, binds, validates and awakens; throws SceneError on the first fault.
  void build();

  [[noreturn]] void fail(const std::string& pointer, const std::string& what) override;
  void deferReference(std::string path, std::string pointer,
                      std::function<std::string(Object&)> bind) override;
  std::string pathOf(const Object& object) override;

 private:
  // One prefab expansion around what is being built: "prefab:NAME/..." written inside it
  // means this copy. `root` is filled in once the copy's root object exists.
  struct Scope {
    std::string_view prefab;
    Object* root = nullptr;
    const Scope* outer = nullptr;
  };
  // A value given at some place in the file.
  struct Given {
    const nlohmann::json* json = nullptr;
    std::string pointer;
  };
  // One component entry that sets fields of a component: its own entry or an override.
  struct Layer {
    const nlohmann::json* json;
    std::string pointer;
    const Scope* scope;
  };
  struct ComponentPlan {
    const ComponentType* type;
    std::vector<Layer> layers;
  };
  struct ChildPlan {
    const nlohmann::json* json;
    std::string pointer;
    const Scope* scope;
  };
  // One object as its entry and every prefab under it describe it, overrides applied.
  struct ObjectPlan {
    std::string name;
    std::string namePointer;
    Given tag, active, isStatic, position, rotation, scale;
    std::vector<ComponentPlan> components;
    std::vector<ChildPlan> children;
    std::vector<Scope*> scopesRootedHere;
  };
  struct Copy {
    std::string name;
    Vec3 offset{0.0f};
  };
  struct PendingReference {
    std::string path;
    std::string pointer;
    std::function<std::string(Object&)> bind;
    Object* owner;
    const Scope* scope;
  };
  struct MadeComponent {
    Component* component;
    std::string pointer;
  };
  struct NameEntry {
    Object* object = nullptr;
    int count = 0;
  };
  using NameIndex = std::unordered_map<std::string_view, NameEntry>;

  void buildPrefab(const std::string& key, const nlohmann::json& body);
  void buildEntry(const nlohmann::json& entry, const std::string& pointer, Object* parent,
                  const Scope* scope, int depth);
  void collect(const nlohmann::json& node, const std::string& pointer, const Scope* scope,
               std::string_view prefabKey, ObjectPlan& plan);
  void collectComponents(const nlohmann::json& list, const std::string& pointer, const Scope* scope,
                         ObjectPlan& plan);
  std::vector<Copy> expandRepeat(const nlohmann::json& repeat, const std::string& pointer,
                                 const std::string& nameAt, std::string_view pattern);
  Object& create(const ObjectPlan& plan, const Copy& copy, Object* parent, int depth,
                 const std::string& pointer);
  void readComponent(Component& component, const ComponentPlan& plan, Object& owner);

  void checkName(std::string_view name, const std::string& pointer);
  Vec3 readVec3(const Given& given);
  bool readBool(const Given& given);

  void bindReferences();
  Object& resolve(const PendingReference& reference);
  Object* findPrefabRoot(std::string_view name, const Scope* scope) const;
  Object* findChild(Object* parent, std::string_view name, const PendingReference& reference);

  std::string_view fileName_;
  const nlohmann::json& document_;
  World& world_;
  const ComponentRegistry& registry_;
  const BuildLimits& limits_;

  const nlohmann::json* prefabs_ = nullptr;
  std::map<std::string, Object*, std::less<>> templates_;
  std::vector<Object*> sceneRoots_;
  std::deque<Scope> scopes_;
  std::vector<PendingReference> pending_;
  std::vector<MadeComponent> made_;
  std::unordered_map<const Object*, NameIndex> nameIndex_;

  Object* readingOwner_ = nullptr;
  const Scope* readingScope_ = nullptr;
  std::size_t objectCount_ = 0;
  std::size_t componentCount_ = 0;
  std::size_t fieldValues_ = 0;
};

}  // namespace engine::scenefile
