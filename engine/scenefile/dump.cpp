/*
 * Turns a live world into JSON in two forms. dump sends every root and template root through
 * dumpObject, which writes each property whether or not it has its default value. toSceneFile
 * sends them through sceneObject, which leaves defaults out and uses the keys that the scene
 * builder reads. Both recurse over children and hand one WriteContext down, through which fieldsOf
 * lets components write their references as scene paths.
 */
#include "engine/scenefile/dump.h"

#include <cstdlib>
#include <set>
#include <string>

#include "engine/core/assert.h"
#include "engine/scenefile/reference_path.h"

namespace engine::scenefile {
namespace {

using json = nlohmann::json;

json vec3(const Vec3& v) { return json::array({v.x, v.y, v.z}); }

// Writers only write: a reader's failure or deferred reference reaching here is a fault of
// the engine's own field code.
class WriteContext final : public FieldContext {
 public:
  [[noreturn]] void fail(const std::string& /*pointer*/, const std::string& /*what*/) override {
    SF_ASSERT(false, "a field writer never fails as a reader does");
    // Keeps the [[noreturn]] promise whatever SF_ASSERT expands to.
    std::abort();
  }
  void deferReference(std::string, std::string, std::function<std::string(Object&)>) override {
    SF_ASSERT(false, "a field writer never reads a reference");
  }
  std::string pathOf(const Object& object) override { return scenePath(object); }
};

json fieldsOf(Component& component, WriteContext& context) {
  json fields = json::object();
  FieldWriter writer(fields, context);
  component.type().write(component, writer);
  return fields;
}

json dumpObject(const Object& o, WriteContext& context) {
  json out = json::object();
  out["path"] = scenePath(o);
  out["name"] = o.name();
  out["tag"] = o.tag();
  out["active"] = o.activeSelf();
  out["activeInHierarchy"] = o.activeInHierarchy();
  out["static"] = o.isStatic();
  out["localPosition"] = vec3(o.localPosition());
  out["localRotation"] = vec3(o.localEulerAngles());
  out["localScale"] = vec3(o.localScale());
  out["position"] = vec3(o.position());
  out["rotation"] = vec3(o.eulerAngles());
  out["lossyScale"] = vec3(o.lossyScale());
  json components = json::array();
  for (const auto& c : o.components()) {
    json entry = {{"type", std::string(c->type().name)}, {"enabled", c->enabled()}};
    // Fields get an object of their own here, so a field that happens to be called "type" or
    // "enabled" cannot clash with the entry's own keys.
    entry["fields"] = fieldsOf(*c, context);
    components.push_back(std::move(entry));
  }
  out["components"] = std::move(components);
  json children = json::array();
  for (const Object* child : o.children()) children.push_back(dumpObject(*child, context));
  out["children"] = std::move(children);
  return out;
}

json sceneObject(const Object& o, WriteContext& context, bool prefabRoot) {
  json out = json::object();
  // A prefab takes its name from its key, and the builder refuses a "name" on a prefab's root.
  if (!prefabRoot) out["name"] = o.name();
  if (o.tag() != "Untagged") out["tag"] = o.tag();
  if (!o.activeSelf()) out["active"] = false;
  if (o.isStatic()) out["static"] = true;
  if (o.localPosition() != Vec3(0.0f)) out["position"] = vec3(o.localPosition());
  // The test compares the stored rotation with the identity; the value is written as Euler angles,
  // the form the builder passes to setLocalEulerAngles.
  if (o.localRotation() != kIdentityRotation) out["rotation"] = vec3(o.localEulerAngles());
  if (o.localScale() != Vec3(1.0f)) out["scale"] = vec3(o.localScale());
  if (!o.components().empty()) {
    json components = json::array();
    for (const auto& c : o.components()) {
      json entry = fieldsOf(*c, context);
      // Fields lie beside "type" in a scene file, so the entry starts as the field object and the
      // type is added to it.
      entry["type"] = std::string(c->type().name);
      if (!c->enabled()) entry["enabled"] = false;
      components.push_back(std::move(entry));
    }
    out["components"] = std::move(components);
  }
  if (o.childCount() > 0) {
    json children = json::array();
    for (const Object* child : o.children())
      children.push_back(sceneObject(*child, context, false));
    out["children"] = std::move(children);
  }
  return out;
}

}  // namespace

json dump(World& world) {
  WriteContext context;
  json objects = json::array();
  for (const Object* root : world.roots()) objects.push_back(dumpObject(*root, context));
  json templates = json::array();
  for (const Object* root : world.templateRoots()) templates.push_back(dumpObject(*root, context));
  return json{{"objects", std::move(objects)}, {"templates", std::move(templates)}};
}

json toSceneFile(World& world, const Settings& settings) {
  WriteContext context;
  json file = json::object();
  // Starting from the raw settings keeps the keys that the three lines below do not cover. Those
  // three are written last, so the values in the struct win over raw ones. Raw settings that are
  // not an object count as empty.
  json s = settings.raw.is_object() ? settings.raw : json::object();
  s["fixedStep"] = settings.fixedStep;
  s["maxFixedSteps"] = settings.maxFixedSteps;
  s["seed"] = settings.seed;
  file["settings"] = std::move(s);

  json prefabs = json::object();
  for (const Object* root : world.templateRoots()) {
    // Prefabs are keyed by name, so a second template of the same name would silently replace the
    // first.
    SF_ASSERT(!prefabs.contains(root->name()), "the world's templates have names of their own");
    prefabs[root->name()] = sceneObject(*root, context, true);
  }
  file["prefabs"] = std::move(prefabs);
  json objects = json::array();
  for (const Object* root : world.roots()) objects.push_back(sceneObject(*root, context, false));
  file["objects"] = std::move(objects);
  return file;
}

}  // namespace engine::scenefile
