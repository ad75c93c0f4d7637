/*
 * Builds a parsed scene document into a world in phases: prefabs become templates, entries become
 * objects, references are bound, components are validated and the scene's roots are awakened. For
 * each object, collect merges the entry with the prefabs it uses into an ObjectPlan, and create
 * makes the object from that plan, going back through buildEntry for the children. References met
 * while fields are read are only queued, since their targets may not exist yet. Faults are thrown
 * by fail with a JSON pointer, and nothing here takes back the objects already made.
 */
#include "engine/scenefile/scene_builder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_set>

#include "engine/scenefile/error_text.h"
#include "engine/scenefile/reference_path.h"
#include "engine/scenefile/scene_file.h"

namespace engine::scenefile {
namespace {

using json = nlohmann::json;

constexpr std::array<std::string_view, 11> kObjectKeys = {
    "name",  "tag",        "active",   "static", "position", "rotation",
    "scale", "components", "children", "prefab", "repeat"};

// Positions, angles, scales and repeat steps: a kilometre is 1e3 units, and beyond 1e6 a
// float no longer holds a centimetre.
constexpr double kMaxCoordinate = 1e6;

std::string oneOf(std::span<const std::string_view> keys) {
  std::string out = "(one of: ";
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (i > 0) out += ", ";
    out += keys[i];
  }
  return out + ")";
}

std::string found(const json& j) { return std::string(", found ") + j.type_name(); }

// Counts the value itself and everything nested in it: a number is 1, [1, 2, 3] is 4. The explicit
// stack keeps deep nesting off the call stack.
std::size_t valueCount(const json& j) {
  std::size_t n = 0;
  std::vector<const json*> stack{&j};
  while (!stack.empty()) {
    const json* v = stack.back();
    stack.pop_back();
    ++n;
    if (v->is_structured()) {
      for (const auto& child : *v) stack.push_back(&child);
    }
  }
  return n;
}

bool fitsCoordinate(const Vec3& v) {
  for (int i = 0; i < 3; ++i) {
    // Written as a negated "at most", so that NaN fails the test too.
    if (!(std::abs(static_cast<double>(v[i])) <= kMaxCoordinate)) return false;
  }
  return true;
}

// "{i}" is the running index of a repeat's copy, "{i0}" to "{i2}" its index along each count.
std::string expandName(std::string_view pattern, long long index,
                       const std::array<long long, 3>& at) {
  // Text that is not one of the known forms, such as "{i3}", is copied as it stands. With index 5
  // and at {1, 2, 0}, "S{i}_{i1}" becomes "S5_2".
  std::string out;
  std::size_t pos = 0;
  while (pos < pattern.size()) {
    const std::string_view rest = pattern.substr(pos);
    if (rest.starts_with("{i}")) {
      out += std::to_string(index);
      pos += 3;
    } else if (rest.size() >= 4 && rest.starts_with("{i") && rest[2] >= '0' && rest[2] <= '2' &&
               rest[3] == '}') {
      out += std::to_string(at[static_cast<std::size_t>(rest[2] - '0')]);
      pos += 4;
    } else {
      out += pattern[pos++];
    }
  }
  return out;
}

}  // namespace

SceneBuilder::SceneBuilder(std::string_view fileName, const json& document, World& world,
                           const ComponentRegistry& registry, const BuildLimits& limits)
    : fileName_(fileName),
      document_(document),
      world_(world),
      registry_(registry),
      limits_(limits) {}

// Callers rely on this throwing: the lines after a failed check use the value that the check was
// about.
void SceneBuilder::fail(const std::string& pointer, const std::string& what) {
  throw SceneError(errorLine(fileName_, pointer, what));
}

// Called back by the field readers during readComponent. The owner and scope of the layer being
// read are stored now, because readComponent clears them before any reference is bound.
void SceneBuilder::deferReference(std::string path, std::string pointer,
                                  std::function<std::string(Object&)> bind) {
  pending_.push_back(PendingReference{std::move(path), std::move(pointer), std::move(bind),
                                      readingOwner_, readingScope_});
}

std::string SceneBuilder::pathOf(const Object& object) { return scenePath(object); }

void SceneBuilder::build() {
  if (const auto p = document_.find("prefabs"); p != document_.end()) {
    // Set before the loop, so that a prefab may use one that comes later: collect reads the used
    // prefab's body from the document, not from its template.
    prefabs_ = &*p;
    for (auto it = p->begin(); it != p->end(); ++it) buildPrefab(it.key(), it.value());
  }
  if (const auto o = document_.find("objects"); o != document_.end()) {
    for (std::size_t i = 0; i < o->size(); ++i) {
      buildEntry((*o)[i], childPointer("/objects", i), nullptr, nullptr, 1);
    }
  }
  // Runs once all templates and objects exist, so a reference may point forward in the file or
  // into another tree.
  bindReferences();
  // Validation comes after binding, so a component is checked with its references in place.
  for (const MadeComponent& made : made_) {
    const auto validate = made.component->type().validate;
    if (validate == nullptr) continue;
    const std::string fault = validate(*made.component);
    if (!fault.empty()) fail(made.pointer, fault);
  }
  // Awakening waits until the whole file has passed its checks. Only scene roots are listed;
  // templates are not awakened here.
  for (Object* root : sceneRoots_) world_.awaken(*root);
}

void SceneBuilder::buildPrefab(const std::string& key, const json& body) {
  const std::string pointer = childPointer("/prefabs", key);
  checkName(key, pointer);
  ObjectPlan plan;
  // Plans, inner scopes and pending references keep pointers to scopes until binding, so scopes_
  // must not move its elements as it grows. The root stays null until create fills it in.
  Scope& scope = scopes_.emplace_back(Scope{key, nullptr, nullptr});
  plan.scopesRootedHere.push_back(&scope);
  collect(body, pointer, &scope, key, plan);
  Object& root = create(plan, Copy{plan.name}, nullptr, 1, pointer);
  // Marked once the tree is complete and before references are bound, since resolve treats the
  // parent of a template's root differently from that of a scene root.
  world_.markTemplate(root);
  templates_.emplace(key, &root);
}

void SceneBuilder::buildEntry(const json& entry, const std::string& pointer, Object* parent,
                              const Scope* scope, int depth) {
  if (!entry.is_object()) fail(pointer, "expected an object" + found(entry));
  // Planned before the repeat is looked at, because the name pattern may come from the prefab when
  // the entry has no name of its own.
  ObjectPlan first;
  collect(entry, pointer, scope, {}, first);
  const auto repeat = entry.find("repeat");
  if (repeat == entry.end()) {
    Object& o = create(first, Copy{first.name}, parent, depth, pointer);
    if (parent == nullptr) sceneRoots_.push_back(&o);
    return;
  }
  // A clash of copy names is reported at the entry's own name or, when the name came from a
  // prefab, at the repeat that caused it.
  const std::string nameAt = entry.contains("name") ? pointer + "/name" : pointer + "/repeat";
  const std::vector<Copy> copies = expandRepeat(*repeat, pointer + "/repeat", nameAt, first.name);
  for (std::size_t i = 0; i < copies.size(); ++i) {
    // Each copy is planned anew: a prefab's copies need scopes of their own.
    ObjectPlan plan;
    if (i == 0) {
      plan = std::move(first);
    } else {
      collect(entry, pointer, scope, {}, plan);
    }
    Object& o = create(plan, copies[i], parent, depth, pointer);
    if (parent == nullptr) sceneRoots_.push_back(&o);
  }
}

// Fills the plan from the inside out and creates nothing. A "prefab" key is collected into the
// same plan first, then the node's own keys go on top: name, tag, flags and transform replace what
// the prefab gave, components are layered by collectComponents, and children are appended after
// the prefab's. If prefab A sets a scale and the entry using it sets a position, the plan holds
// both; if both set a scale, the entry's wins. A non-empty prefabKey means that the node is a
// prefab's root.
void SceneBuilder::collect(const json& node, const std::string& pointer, const Scope* scope,
                           std::string_view prefabKey, ObjectPlan& plan) {
  if (!node.is_object()) fail(pointer, "expected an object" + found(node));
  for (auto it = node.begin(); it != node.end(); ++it) {
    if (std::find(kObjectKeys.begin(), kObjectKeys.end(), it.key()) == kObjectKeys.end()) {
      fail(childPointer(pointer, it.key()),
           "unknown object key " + quote(it.key()) + " " + oneOf(kObjectKeys));
    }
  }
  const bool prefabRoot = !prefabKey.empty();
  if (prefabRoot && node.contains("name"))
    fail(pointer + "/name", "a prefab takes its name from its key");
  if (prefabRoot && node.contains("repeat"))
    fail(pointer + "/repeat", "a prefab's root cannot repeat");

  if (const auto p = node.find("prefab"); p != node.end()) {
    const std::string at = pointer + "/prefab";
    if (!p->is_string()) fail(at, "expected a prefab name" + found(*p));
    const std::string& name = p->get_ref<const std::string&>();
    const auto body = prefabs_ != nullptr ? prefabs_->find(name) : json::const_iterator();
    // The null test must come first: without a "prefabs" section, body belongs to no container and
    // cannot be compared.
    if (prefabs_ == nullptr || body == prefabs_->end()) fail(at, "unknown prefab " + quote(name));
    // Walks outward through the prefabs whose bodies enclose this node. Meeting the wanted name
    // there would make the expansion endless. If A uses B and B uses A, the chain is B, A when the
    // second A is met, and the message reads "A -> B -> A". Children carry their scope, so a cycle
    // through a child is caught as well.
    std::vector<std::string_view> chain;
    for (const Scope* s = scope; s != nullptr; s = s->outer) {
      chain.push_back(s->prefab);
      if (s->prefab == name) {
        std::string cycle;
        for (auto c = chain.rbegin(); c != chain.rend(); ++c) cycle += std::string(*c) + " -> ";
        fail(at, "prefab cycle: " + cycle + name);
      }
    }
    // The chain holds the uses already open: with a limit of 2, a third prefab inside two others
    // is refused.
    if (chain.size() >= static_cast<std::size_t>(limits_.maxPrefabNesting)) {
      fail(at, "prefabs nested more than " + std::to_string(limits_.maxPrefabNesting) + " deep");
    }
    // One scope stands for one use of a prefab. Through it, a "prefab:" reference written in the
    // body finds this copy and not the template.
    Scope& inner = scopes_.emplace_back(Scope{body.key(), nullptr, scope});
    plan.scopesRootedHere.push_back(&inner);
    // Faults in the body are reported under "/prefabs", where the text stands, and not at the
    // place of use.
    collect(*body, childPointer("/prefabs", name), &inner, body.key(), plan);
  }

  // An entry with a prefab and no name falls through all three branches and keeps the name set by
  // the inner collect, which is the prefab's key.
  if (const auto n = node.find("name"); n != node.end()) {
    if (!n->is_string()) fail(pointer + "/name", "expected a string" + found(*n));
    plan.name = n->get<std::string>();
    plan.namePointer = pointer + "/name";
  } else if (prefabRoot) {
    plan.name = std::string(prefabKey);
    plan.namePointer = pointer;
  } else if (!node.contains("prefab")) {
    fail(pointer, "an object needs a \"name\"");
  }

  // Only the place of the value is noted. create checks its type and reads it, once the outermost
  // layer has had its say.
  const auto given = [&](const char* key, Given& slot) {
    if (const auto v = node.find(key); v != node.end()) slot = Given{&*v, pointer + "/" + key};
  };
  given("tag", plan.tag);
  given("active", plan.active);
  given("static", plan.isStatic);
  given("position", plan.position);
  given("rotation", plan.rotation);
  given("scale", plan.scale);

  if (const auto c = node.find("components"); c != node.end()) {
    collectComponents(*c, pointer + "/components", scope, plan);
  }
  if (const auto c = node.find("children"); c != node.end()) {
    if (!c->is_array()) fail(pointer + "/children", "expected an array of objects" + found(*c));
    for (std::size_t i = 0; i < c->size(); ++i) {
      // Each child keeps the scope of the text it was written in, so children from a prefab's body
      // still resolve their references inside that copy.
      plan.children.push_back(ChildPlan{&(*c)[i], childPointer(pointer + "/children", i), scope});
    }
  }
}

void SceneBuilder::collectComponents(const json& list, const std::string& pointer,
                                     const Scope* scope, ObjectPlan& plan) {
  if (!list.is_array()) fail(pointer, "expected an array of components" + found(list));
  // Entries override the components that the prefab below already has, the k-th entry of a
  // type the k-th component of that type; entries beyond those add components.
  std::unordered_map<const ComponentType*, std::vector<std::size_t>> below;
  // Indices are kept rather than pointers, because plan.components grows in the loop below and may
  // move its elements. With two components of a type below and three entries of it in the list,
  // the first two entries become layers and the third a new component.
  for (std::size_t i = 0; i < plan.components.size(); ++i)
    below[plan.components[i].type].push_back(i);
  std::unordered_map<const ComponentType*, std::size_t> used;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const json& entry = list[i];
    const std::string at = childPointer(pointer, i);
    if (!entry.is_object()) fail(at, "expected a component object" + found(entry));
    const auto t = entry.find("type");
    if (t == entry.end()) fail(at, "a component needs a \"type\"");
    if (!t->is_string()) fail(at + "/type", "expected a component type name" + found(*t));
    const ComponentType* type = registry_.find(t->get_ref<const std::string&>());
    if (type == nullptr)
      fail(at + "/type", "unknown component type " + quote(t->get_ref<const std::string&>()));
    // Checked here because readComponent later takes the value as a bool without another test.
    if (const auto e = entry.find("enabled"); e != entry.end() && !e->is_boolean()) {
      fail(at + "/enabled", "expected a boolean" + found(*e));
    }
    const std::size_t k = used[type]++;
    const auto same = below.find(type);
    Layer layer{&entry, at, scope};
    if (same != below.end() && k < same->second.size()) {
      // Layers stand lowest first, and readComponent depends on that order. Each keeps its own
      // pointer for messages and its scope for references.
      plan.components[same->second[k]].layers.push_back(std::move(layer));
    } else {
      plan.components.push_back(ComponentPlan{type, {std::move(layer)}});
    }
  }
}

std::vector<SceneBuilder::Copy> SceneBuilder::expandRepeat(const json& repeat,
                                                           const std::string& pointer,
                                                           const std::string& nameAt,
                                                           std::string_view pattern) {
  constexpr std::array<std::string_view, 2> kRepeatKeys = {"count", "step"};
  if (!repeat.is_object())
    fail(pointer, "repeat: expected an object with \"count\" and \"step\"" + found(repeat));
  for (auto it = repeat.begin(); it != repeat.end(); ++it) {
    if (it.key() != "count" && it.key() != "step") {
      fail(childPointer(pointer, it.key()),
           "repeat: unknown key " + quote(it.key()) + " " + oneOf(kRepeatKeys));
    }
  }
  const auto count = repeat.find("count");
  if (count == repeat.end()) fail(pointer, "repeat: needs a \"count\"");
  const std::string countAt = pointer + "/count";
  const std::string limit = std::to_string(limits_.maxRepeat);
  // Zero, negative numbers and numbers with a fraction part, even 2.0, are refused.
  const auto countOf = [&](const json& j, const std::string& at) -> long long {
    // Non-negative integers are the ones JSON parsing keeps unsigned.
    if (!j.is_number_unsigned() || j.get<std::uint64_t>() < 1 ||
        j.get<std::uint64_t>() > static_cast<std::uint64_t>(limits_.maxRepeat)) {
      fail(at, "repeat: a count is an integer from 1 to " + limit);
    }
    return static_cast<long long>(j.get<std::uint64_t>());
  };

  std::array<long long, 3> counts{1, 1, 1};
  std::size_t dims = 1;
  const bool grid = count->is_array();
  if (grid) {
    dims = count->size();
    if (dims < 1 || dims > 3)
      fail(countAt, "repeat: count is a positive integer or an array of 1 to 3 of them");
    for (std::size_t d = 0; d < dims; ++d)
      counts[d] = countOf((*count)[d], childPointer(countAt, d));
  } else {
    counts[0] = countOf(*count, countAt);
  }
  // Each count is already at most maxRepeat, which keeps this product within a long long for
  // limits up to about two million.
  const long long total = counts[0] * counts[1] * counts[2];
  if (total > limits_.maxRepeat) {
    fail(countAt, "repeat: " + std::to_string(total) + " copies, more than " + limit);
  }

  // Without a "step" the steps stay zero and all copies share one position.
  std::array<Vec3, 3> steps{Vec3(0.0f), Vec3(0.0f), Vec3(0.0f)};
  if (const auto step = repeat.find("step"); step != repeat.end()) {
    const std::string stepAt = pointer + "/step";
    // The shape of "step" follows that of "count": count 3 takes one vector [x, y, z], while count
    // [3] takes an array holding one vector.
    if (!grid) {
      steps[0] = readVec3(Given{&*step, stepAt});
    } else {
      bool shaped = step->is_array() && step->size() == dims;
      // The loop runs only while the shape holds, so a step that is not an array of the right
      // length is never indexed.
      for (std::size_t d = 0; shaped && d < dims; ++d) shaped = (*step)[d].is_array();
      if (!shaped) {
        fail(stepAt, "repeat: step is an array of " + std::to_string(dims) +
                         " vectors [x, y, z], one for each count");
      }
      for (std::size_t d = 0; d < dims; ++d)
        steps[d] = readVec3(Given{&(*step)[d], childPointer(stepAt, d)});
    }
  }

  // Row-major: the last count varies fastest.
  std::vector<Copy> copies;
  copies.reserve(static_cast<std::size_t>(total));
  std::unordered_set<std::string> names;
  for (long long i = 0; i < total; ++i) {
    std::array<long long, 3> at{0, 0, 0};
    long long rest = i;
    // Peels the index apart from the last dimension to the first. With counts {2, 3}, copy 5 gives
    // at[1] = 5 % 3 = 2, then at[0] = 1, so its offset is one first step plus two second steps.
    for (std::size_t d = dims; d-- > 0;) {
      at[d] = rest % counts[d];
      rest /= counts[d];
    }
    Copy copy;
    for (std::size_t d = 0; d < dims; ++d) copy.offset += static_cast<float>(at[d]) * steps[d];
    copy.name = expandName(pattern, i, at);
    // Copies become siblings, and a path through siblings of the same name is ambiguous. A name
    // without a placeholder passes only when there is a single copy.
    if (!names.insert(copy.name).second) {
      fail(nameAt,
           "repeat: two copies named " + quote(copy.name) + "; number them with {i} in the name");
    }
    copies.push_back(std::move(copy));
  }
  return copies;
}

Object& SceneBuilder::create(const ObjectPlan& plan, const Copy& copy, Object* parent, int depth,
                             const std::string& pointer) {
  // Bounds the recursion between create and buildEntry; a root has depth 1.
  if (depth > limits_.maxDepth) {
    fail(pointer, "objects nested more than " + std::to_string(limits_.maxDepth) + " levels deep");
  }
  // Checks the final name, after a repeat's placeholders are filled in. The pointer leads to where
  // the name was written, which may be in a prefab.
  checkName(copy.name, plan.namePointer.empty() ? pointer : plan.namePointer);
  // Templates count here too, and so does every object in each copy of a prefab or repeat.
  if (++objectCount_ > limits_.maxObjects) {
    fail(pointer, "the file makes more than " + std::to_string(limits_.maxObjects) + " objects");
  }

  Object& o = world_.createObject(copy.name, parent);
  // Prefabs that build on each other share this object as root: if the entry uses A and A's root
  // uses B, both scopes point here.
  for (Scope* s : plan.scopesRootedHere) s->root = &o;
  if (plan.tag.json != nullptr) {
    if (!plan.tag.json->is_string())
      fail(plan.tag.pointer, "expected a string" + found(*plan.tag.json));
    o.setTag(plan.tag.json->get<std::string>());
  }
  if (plan.isStatic.json != nullptr) o.setStatic(readBool(plan.isStatic));
  if (plan.active.json != nullptr) o.setActive(readBool(plan.active));
  const Vec3 position =
      (plan.position.json != nullptr ? readVec3(plan.position) : Vec3(0.0f)) + copy.offset;
  // readVec3 bounds the position and each step, but not their sum: from 999990 with a step of 10,
  // the third copy would stand at 1000010.
  if (!fitsCoordinate(position)) {
    fail(plan.position.json != nullptr ? plan.position.pointer : pointer,
         "the repeated position leaves the range of 1e6 either way");
  }
  o.setLocalPosition(position);
  if (plan.rotation.json != nullptr) o.setLocalEulerAngles(readVec3(plan.rotation));
  if (plan.scale.json != nullptr) o.setLocalScale(readVec3(plan.scale));

  for (const ComponentPlan& component : plan.components) {
    if (++componentCount_ > limits_.maxComponents) {
      // A plan's component starts with one layer, so back() exists. It is the outermost text that
      // touched the component, and validation faults point there as well.
      fail(component.layers.back().pointer,
           "the file makes more than " + std::to_string(limits_.maxComponents) + " components");
    }
    Component& c = o.attach(component.type->create(), *component.type);
    readComponent(c, component, o);
    made_.push_back(MadeComponent{&c, component.layers.back().pointer});
  }
  for (const ChildPlan& child : plan.children) {
    buildEntry(*child.json, child.pointer, &o, child.scope, depth + 1);
  }
  return o;
}

// Reads the layers into the component from the lowest to the top. Overriding works on whole
// fields: if the prefab gives "center" and "size" and the entry gives "size", the lower layer is
// cut down to "center" and the entry is then read in full. A vector in the entry replaces the
// prefab's vector; the two are not merged.
void SceneBuilder::readComponent(Component& component, const ComponentPlan& plan, Object& owner) {
  readingOwner_ = &owner;
  for (std::size_t i = 0; i < plan.layers.size(); ++i) {
    const Layer& layer = plan.layers[i];
    const auto overridden = [&](const std::string& key) {
      for (std::size_t j = i + 1; j < plan.layers.size(); ++j) {
        if (plan.layers[j].json->contains(key)) return true;
      }
      return false;
    };
    // A lower layer gives only the fields that no layer above it gives, so that every field
    // is read once (a vector of references read twice would leave bindings to freed slots).
    json kept = json::object();
    const bool top = i + 1 == plan.layers.size();
    // Counted before the copy below is made, so a file over the limit stops before its values are
    // duplicated. The sum runs over the whole file, and a prefab's values count again for each
    // use.
    std::size_t values = 0;
    for (auto it = layer.json->begin(); it != layer.json->end(); ++it) {
      if (top || !overridden(it.key())) values += valueCount(it.value());
    }
    fieldValues_ += values;
    if (fieldValues_ > limits_.maxFieldValues) {
      fail(layer.pointer,
           "the file sets more than " + std::to_string(limits_.maxFieldValues) + " field values");
    }
    if (!top) {
      for (auto it = layer.json->begin(); it != layer.json->end(); ++it) {
        if (!overridden(it.key())) kept[it.key()] = it.value();
      }
    }
    // Set for each layer, since a "prefab:" path in a prefab's body is looked up from that body's
    // scope, and one in the entry from the entry's.
    readingScope_ = layer.scope;
    FieldReader reader(top ? *layer.json : kept, *this, layer.pointer);
    component.type().read(component, reader);
    reader.finish();
  }
  // Searches from the top layer down, so the outermost "enabled" wins. When no layer gives one,
  // the component keeps the state it was made with.
  for (auto layer = plan.layers.rbegin(); layer != plan.layers.rend(); ++layer) {
    if (const auto e = layer->json->find("enabled"); e != layer->json->end()) {
      component.setEnabled(e->get<bool>());
      break;
    }
  }
  readingOwner_ = nullptr;
  readingScope_ = nullptr;
}

// Keeps every object reachable by path: parseReferencePath refuses empty names and splits at "/",
// and resolve treats "." and ".." as steps. Prefab keys pass through here too.
void SceneBuilder::checkName(std::string_view name, const std::string& pointer) {
  if (name.empty()) fail(pointer, "a name cannot be empty");
  if (name.find('/') != std::string_view::npos) {
    fail(pointer, "name " + quote(name) + " holds \"/\", which separates names in paths");
  }
  if (name == "." || name == "..")
    fail(pointer, "name " + quote(name) + " is kept for relative paths");
}

Vec3 SceneBuilder::readVec3(const Given& given) {
  const json& j = *given.json;
  if (!j.is_array() || j.size() != 3)
    fail(given.pointer, "expected an array of 3 numbers [x, y, z]" + found(j));
  Vec3 v;
  for (std::size_t i = 0; i < 3; ++i) {
    const std::string at = childPointer(given.pointer, i);
    if (!j[i].is_number()) fail(at, "expected a number" + found(j[i]));
    const double x = j[i].get<double>();
    // The range is tested on the double, before the cast: converting a value that a float cannot
    // hold is undefined.
    if (!(std::abs(x) <= kMaxCoordinate)) fail(at, "number out of range (at most 1e6 either way)");
    v[static_cast<int>(i)] = static_cast<float>(x);
  }
  return v;
}

bool SceneBuilder::readBool(const Given& given) {
  if (!given.json->is_boolean()) fail(given.pointer, "expected a boolean" + found(*given.json));
  return given.json->get<bool>();
}

void SceneBuilder::bindReferences() {
  for (const PendingReference& reference : pending_) {
    Object& target = resolve(reference);
    // The bind function stored with the reference puts the target in place, or returns a text
    // saying why it does not fit.
    const std::string fault = reference.bind(target);
    if (!fault.empty())
      fail(reference.pointer, "reference " + quote(reference.path) + ": " + fault);
  }
}

// Walks the path one name at a time. A null current stands for the scene's top, where "/" paths
// begin and whose children are the roots. From a root object, "../Sibling" goes to null and then
// to the root named Sibling, while "/.." fails because nothing lies above the top.
Object& SceneBuilder::resolve(const PendingReference& reference) {
  const ReferencePath path = parseReferencePath(reference.path);
  const auto failHere = [&](const std::string& what) {
    fail(reference.pointer, "reference " + quote(reference.path) + ": " + what);
  };
  if (!path.error.empty()) failHere(path.error);
  Object* current = nullptr;
  if (path.start == PathStart::Owner) {
    current = reference.owner;
  } else if (path.start == PathStart::Prefab) {
    current = findPrefabRoot(path.prefab, reference.scope);
    if (current == nullptr) failHere("unknown prefab " + quote(path.prefab));
  }
  for (const std::string_view name : path.names) {
    if (name == ".") continue;
    if (name == "..") {
      if (current == nullptr) failHere("the scene's top has no parent");
      // Above a scene root is the scene's top, where names are roots; a template stands alone.
      if (current->parent() == nullptr && current->isTemplate()) {
        failHere(quote(scenePath(*current)) + " has no parent");
      }
      current = current->parent();
      continue;
    }
    current = findChild(current, name, reference);
  }
  // A path that ends at the scene's top, such as ".." from a root, gets here without an object.
  if (current == nullptr) failHere("names no object");
  return *current;
}

// Looks through the enclosing scopes from the innermost outward, then among the templates. So
// "prefab:A" written inside A means the copy being built, and elsewhere it means A's template. The
// scopes' roots are set by now, because references are bound only after all objects are made.
Object* SceneBuilder::findPrefabRoot(std::string_view name, const Scope* scope) const {
  for (const Scope* s = scope; s != nullptr; s = s->outer) {
    if (s->prefab == name) return s->root;
  }
  const auto it = templates_.find(name);
  return it == templates_.end() ? nullptr : it->second;
}

Object* SceneBuilder::findChild(Object* parent, std::string_view name,
                                const PendingReference& reference) {
  // The children of a parent are indexed by name on the first lookup, with the null key for the
  // scene's top, so many references into one parent do not scan it again. The index is never
  // refreshed: objects must not be added, renamed or moved while references are being bound.
  auto [index, fresh] = nameIndex_.try_emplace(parent);
  if (fresh) {
    for (Object* o : parent != nullptr ? parent->children() : world_.roots()) {
      NameEntry& entry = index->second[o->name()];
      // The first object of a name is kept and the rest are only counted. Siblings may share a
      // name as long as no reference passes through it.
      if (entry.object == nullptr) entry.object = o;
      ++entry.count;
    }
  }
  const auto it = index->second.find(name);
  if (it == index->second.end() || it->second.count > 1) {
    const std::string where =
        parent != nullptr ? quote(scenePath(*parent)) : std::string("the scene's top");
    if (it == index->second.end()) {
      fail(reference.pointer,
           "reference " + quote(reference.path) + ": no object " + quote(name) + " under " + where);
    }
    fail(reference.pointer, "reference " + quote(reference.path) + ": " +
                                std::to_string(it->second.count) + " objects named " + quote(name) +
                                " under " + where + ", so the path is ambiguous");
  }
  return it->second.object;
}

}  // namespace engine::scenefile
