/*
 * Exercises the scene loader end to end: JSON text becomes a SceneFile, which builds objects,
 * templates and components into a World, and the tests then inspect that World. The LoadedScene
 * tests share one fixture that builds full.json afresh for each test, while the other tests feed
 * inline JSON or areas.json through parse or read and then build. References are checked by
 * pointer identity, so a path that lands on a look-alike in another copy fails. Error tests go
 * through loadError, which turns a thrown SceneError into its text so that the whole message, JSON
 * pointer included, can be compared.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/engine_components.h"
#include "engine/physics/volume.h"
#include "engine/scenefile/dump.h"
#include "engine/scenefile/scene_file.h"
#include "tests/engine/scenefile_test_components.h"

namespace engine {
namespace {

using scenefile::SceneError;
using scenefile::SceneFile;
using namespace scenetest;

// SF_TEST_DATA has to name the folder that contains scenes/. It is wrapped in std::string first so
// that the + operators join strings instead of adding pointers.
std::string scenePath(const char* name) { return std::string(SF_TEST_DATA) + "/scenes/" + name; }

// Scans the template roots in order and returns the first one with this name, or null when there
// is none. Templates are searched separately because they are not among the world's ordinary
// roots.
Object* templateRoot(const World& world, std::string_view name) {
  for (Object* t : world.templateRoots()) {
    if (t->name() == name) return t;
  }
  return nullptr;
}

// Index counts only components of type T, so nth<Probe>(o, 2) is the third Probe whatever else
// sits between them. The local vector holds pointers, so the returned reference stays good after
// the vector is gone.
template <class T>
T& nth(const Object& o, std::size_t index = 0) {
  const std::vector<T*> all = o.getComponents<T>();
  // Throwing ends the current test with a message, where indexing past the end would be undefined
  // behaviour.
  if (index >= all.size()) throw std::out_of_range("no such component");
  return *all[index];
}

// For values that pass through rotations or repeated steps, where float rounding rules out an
// exact match.
void expectNear(const Vec3& a, const Vec3& b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}

// A service's own settings block, as navigation keeps one.
struct NavLike {
  // These defaults differ from the file's agentRadius of 0.4, so a test can tell a value that was
  // read from one that was left alone.
  float agentRadius = 0.5f;
  float agentHeight = 2.0f;
  // The visitor receives each JSON key together with a reference to its member. The key is also
  // what ends the error pointer, as in /settings/navigation/agentRadius.
  template <class V>
  void fields(V& v) {
    v("agentRadius", agentRadius);
    v("agentHeight", agentHeight);
  }
};

// googletest constructs a new fixture for each test, so a test that adds objects, such as the one
// that copies Press, cannot disturb the others. Member order matters: world is initialised from
// file, so file must be declared before it.
struct LoadedScene : ::testing::Test {
  ComponentRegistry registry = testRegistry();
  SceneFile file = SceneFile::read(scenePath("full.json"));
  World world{file.settings().worldConfig()};

  void SetUp() override { file.build(world, registry); }

  // Paths given here have no leading slash, unlike the references written inside a scene file. A
  // missing object throws, so callers can use the result without a null check.
  Object& at(std::string_view path) {
    Object* o = world.find(path);
    if (o == nullptr) throw std::out_of_range("no object " + std::string(path));
    return *o;
  }
  // Walks down from a template root one name at a time, because the parts of a template are
  // reached through templateRoot and not through the scene's paths. An empty childPath skips the
  // loop and gives the root itself.
  Object& inTemplate(std::string_view name, std::string_view childPath = {}) {
    Object* o = templateRoot(world, name);
    if (o == nullptr) throw std::out_of_range("no template " + std::string(name));
    std::size_t begin = 0;
    while (begin < childPath.size()) {
      // The min turns npos into the end of the string for the last name. For "Input/Slot1", the
      // first pass takes 0 to 5 and sets begin to 6; the second takes 6 to 11 and sets begin to
      // 12, which ends the loop.
      const std::size_t end = std::min(childPath.find('/', begin), childPath.size());
      o = o->findChild(childPath.substr(begin, end - begin));
      if (o == nullptr) throw std::out_of_range("no child " + std::string(childPath));
      begin = end + 1;
    }
    return *o;
  }
};

// Compares one Probe against known values for scalars, vectors, enums, references and lists of
// these. The reference checks compare addresses, so the right name on the wrong object would not
// pass.
TEST_F(LoadedScene, ReadsEveryFieldKind) {
  Object& everything = at("Everything");
  const Probe& p = nth<Probe>(everything);
  EXPECT_EQ(p.count, -5);
  EXPECT_FLOAT_EQ(p.speed, 2.5f);
  EXPECT_TRUE(p.on);
  EXPECT_EQ(p.label, "ünïcode");
  EXPECT_EQ(p.uv, Vec2(1, 2));
  EXPECT_EQ(p.offset, Vec3(1, 2, 3));
  EXPECT_EQ(p.color, Vec4(0.1f, 0.2f, 0.3f, 0.4f));
  EXPECT_EQ(p.mood, Mood::Busy);
  EXPECT_EQ(p.target.get(), &at("Factory/Press/Output"));
  EXPECT_EQ(p.marker.get(), at("Factory/Press/Output").getComponent<Marker>());
  EXPECT_EQ(p.numbers, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(p.speeds, (std::vector<float>{0.5f, -1.0f}));
  EXPECT_EQ(p.flags, (std::vector<bool>{true, false, true}));
  EXPECT_EQ(p.words, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(p.points, (std::vector<Vec3>{{1, 2, 3}, {4, 5, 6}}));
  EXPECT_EQ(p.moods, (std::vector<Mood>{Mood::Calm, Mood::Broken}));
  // ASSERT rather than EXPECT, because the lines below index the list and a shorter one would be
  // read out of bounds.
  ASSERT_EQ(p.slots.size(), 5u);
  EXPECT_EQ(p.slots[0].get(), &at("Factory/Floor/Cell0_0"));
  EXPECT_EQ(p.slots[1].get(), &at("Factory/Floor/Cell1_2"));
  // A null entry keeps its place in the list. Dropping it would shift the two template references
  // after it.
  EXPECT_EQ(p.slots[2].get(), nullptr);
  EXPECT_EQ(p.slots[3].get(), &inTemplate("Shoe"));
  EXPECT_EQ(p.slots[4].get(), &inTemplate("Shoe", "Look"));
  ASSERT_EQ(p.markers.size(), 3u);
  EXPECT_EQ(p.markers[0].get(), at("Factory/Floor/Cell0_1").getComponent<Marker>());
  // Entry 1 is skipped here because it points into a template;
  // PrefabPathsWrittenOutsideThePrefabNameItsTemplate checks it.
  EXPECT_EQ(p.markers[2].get(), at("LineB/M1/Output").getComponent<Marker>());

  EXPECT_EQ(everything.tag(), "Player");
  EXPECT_EQ(everything.localPosition(), Vec3(1, 2, 3));
  expectNear(everything.forward(), {1, 0, 0});
  EXPECT_EQ(everything.localScale(), Vec3(2, 2, 2));
  // The enabled flag belongs to the single component: the Marker is off while the Probe on the
  // same object stays on.
  EXPECT_FALSE(nth<Marker>(everything).enabled());
  EXPECT_TRUE(nth<Probe>(everything).enabled());
}

// Covers how an instance's entry is laid over its prefab: component entries match existing
// components of the same type in order, and what is left over is appended.
TEST_F(LoadedScene, PrefabInstanceTakesOverridesInOrderAndAppends) {
  Object& press = at("Factory/Press");
  EXPECT_EQ(press.tag(), "Makine");
  EXPECT_EQ(press.localPosition(), Vec3(5, 0, 0));
  const std::vector<Probe*> probes = press.getComponents<Probe>();
  ASSERT_EQ(probes.size(), 3u);
  // First entry overrides the first Probe's label only; the second the second's count; the
  // third Probe is new.
  EXPECT_EQ(probes[0]->label, "press");
  EXPECT_EQ(probes[0]->count, 1);
  EXPECT_EQ(probes[1]->count, 20);
  EXPECT_EQ(probes[2]->count, 3);
  // The template's children keep their positions and the instance's own child follows them, so
  // code that uses child indexes into a prefab still works on an instance.
  ASSERT_EQ(press.childCount(), 3u);
  EXPECT_EQ(press.child(0)->name(), "Input");
  EXPECT_EQ(press.child(1)->name(), "Output");
  EXPECT_EQ(press.child(2)->name(), "Extra");

  Object& bigSlot = at("Factory/BigSlot");
  EXPECT_TRUE(bigSlot.isStatic());
  EXPECT_EQ(bigSlot.localScale(), Vec3(2, 2, 2));
  EXPECT_EQ(bigSlot.localPosition(), Vec3(0, 0, -4));
  // A count of one shows that the Marker entry changed an existing component and did not add a
  // second one.
  ASSERT_EQ(bigSlot.getComponents<Marker>().size(), 1u);
  EXPECT_EQ(nth<Marker>(bigSlot).id, 8);

  Object& sewer = at("Factory/Sewer");
  // Sewer itself is switched off, and its child is inactive only through it. The dump test shows
  // that the child's own flag is still true.
  EXPECT_FALSE(sewer.activeSelf());
  EXPECT_FALSE(sewer.child(1)->activeInHierarchy());
  // Press and Sewer both come from a machine prefab, and Press changes the label to "press".
  // Finding "machine" here shows that the override stayed with its own instance.
  EXPECT_EQ(nth<Probe>(sewer).label, "machine");
}

// A reference written inside a prefab must be redirected to the matching object of every instance.
// The list mixes machines placed directly in the scene with machines that sit inside another
// instance, where the redirect has to survive a second copy.
TEST_F(LoadedScene, ReferencesInsideAPrefabPointIntoEachCopy) {
  for (const char* machine : {"Factory/Press", "Factory/Sewer", "LineA/M0", "LineB/M1"}) {
    SCOPED_TRACE(machine);
    Object& m = at(machine);
    const Probe& p = nth<Probe>(m);
    EXPECT_EQ(p.target.get(), m.findChild("Output"));
    EXPECT_EQ(p.marker.get(), m.findChild("Output")->getComponent<Marker>());
    ASSERT_EQ(p.markers.size(), 2u);
    // Slot1 lies two levels below the machine, so remapping only direct children would fail here.
    EXPECT_EQ(p.markers[1].get(), m.findChild("Input")->findChild("Slot1")->getComponent<Marker>());
  }
  for (const char* line : {"LineA", "LineB"}) {
    SCOPED_TRACE(line);
    const Probe& p = nth<Probe>(at(line));
    // The line's Probe sits above the machines and points into two different ones: target goes to
    // M1 and marker to M0. Mixing up sibling copies of the same prefab would swap or merge them.
    EXPECT_EQ(p.target.get(), &at(std::string(line) + "/M1/Output"));
    EXPECT_EQ(p.marker.get(), at(std::string(line) + "/M0/Output").getComponent<Marker>());
  }
  // The template keeps its references within itself; making instances must not redirect them to a
  // copy.
  Object& machine = inTemplate("Machine");
  EXPECT_EQ(nth<Probe>(machine).marker.get(),
            inTemplate("Machine", "Output").getComponent<Marker>());
}

// Where a prefab path is written decides its meaning. Written in the scene it names the template's
// own object, even on an instance of that prefab, whereas the same kind of path inside the prefab
// follows each copy.
TEST_F(LoadedScene, PrefabPathsWrittenOutsideThePrefabNameItsTemplate) {
  Object& output = inTemplate("Machine", "Output");
  EXPECT_TRUE(output.isTemplate());
  // Index 2 is the Probe that the scene appended to Press, so its target is the template's Output
  // and not Press's own.
  EXPECT_EQ(nth<Probe>(at("Factory/Press"), 2).target.get(), &output);
  EXPECT_EQ(nth<Probe>(at("Everything")).markers[1].get(), output.getComponent<Marker>());
}

// The last index runs fastest, both in the names and in the child order. Other code and data may
// address these cells by child index, so the order is part of the contract.
TEST_F(LoadedScene, RepeatsMakeSiblingsInRowMajorOrder) {
  const Object& floor = at("Factory/Floor");
  const char* names[] = {"Cell0_0", "Cell0_1", "Cell0_2", "Cell1_0", "Cell1_1", "Cell1_2"};
  ASSERT_EQ(floor.childCount(), 6u);
  for (std::size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    const Object& cell = *floor.child(i);
    EXPECT_EQ(cell.name(), names[i]);
    // The remainder gives the column along x and the integer division gives the row along z. For i
    // = 5 that is 5 % 3 = 2 and 5 / 3 = 1, so Cell1_2 stands at (2, 0, 1).
    EXPECT_EQ(cell.localPosition(), Vec3(static_cast<float>(i % 3), 0, static_cast<float>(i / 3)));
    EXPECT_TRUE(cell.isStatic());
  }
  const Object& row = at("Everything/Row");
  ASSERT_EQ(row.childCount(), 3u);
  EXPECT_EQ(row.child(2)->name(), "S2");
  // 1.2 has no exact float form, so this one is compared with a tolerance.
  expectNear(row.child(2)->localPosition(), {0, 0, 1.2f});
  const SlotRow& slots = nth<SlotRow>(at("Everything"));
  ASSERT_EQ(slots.slots.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(slots.slots[i].get(), row.child(i));
  EXPECT_EQ(at("Factory/Press/Input").child(1)->localPosition(), Vec3(0.5f, 0, 0));
}

// A relative path is resolved from the object that holds the component. From Everything/Child the
// results are its parent, itself, an object under its sibling Row, and one in a different tree.
TEST_F(LoadedScene, RelativeReferencesStartAtTheOwner) {
  Object& child = at("Everything/Child");
  const Probe& p = nth<Probe>(child);
  EXPECT_EQ(p.target.get(), &at("Everything"));
  ASSERT_EQ(p.slots.size(), 3u);
  EXPECT_EQ(p.slots[0].get(), &child);
  EXPECT_EQ(p.slots[1].get(), &at("Everything/Row/S1"));
  EXPECT_EQ(p.slots[2].get(), &at("Factory/Floor/Cell0_0"));
}

// Templates must be invisible to the running scene: absent from roots(), not found by tag and
// never created. Components of scene objects, by contrast, wake with their references already
// resolved.
TEST_F(LoadedScene, TemplatesStayAsleepAndSceneComponentsWakeBound) {
  std::vector<std::string> names;
  for (const Object* t : world.templateRoots()) names.push_back(t->name());
  // The dump test relies on this order when it takes templates[2] for Machine.
  EXPECT_EQ(names, (std::vector<std::string>{"BigSlot", "Line", "Machine", "Shoe", "Slot"}));
  for (const Object* r : world.roots()) EXPECT_FALSE(r->isTemplate()) << r->name();
  EXPECT_TRUE(inTemplate("Shoe", "Box").isTemplate());
  // The Shoe template does carry this tag, as the next check shows, so null here means the tag
  // lookup passes over templates.
  EXPECT_EQ(world.findWithTag("toplanabilirler"), nullptr);
  EXPECT_EQ(inTemplate("Shoe").tag(), "toplanabilirler");

  EXPECT_FALSE(nth<Probe>(inTemplate("Machine")).created);
  const Probe& press = nth<Probe>(at("Factory/Press"));
  EXPECT_TRUE(press.created);
  // Compares the target the Probe recorded when it was created, not its present one. Waking
  // components before binding references would leave the recorded pointer wrong even though target
  // is right afterwards.
  EXPECT_EQ(press.targetAtCreate, &at("Factory/Press/Output"));
  EXPECT_TRUE(nth<Probe>(at("Everything/Child")).created);
}

// Follows settings along both routes: through worldConfig() into the World, and through
// readSettings() into a struct that a service owns.
TEST_F(LoadedScene, SettingsReachTheWorldAndServices) {
  EXPECT_FLOAT_EQ(file.settings().fixedStep, 0.01f);
  EXPECT_EQ(file.settings().maxFixedSteps, 4);
  EXPECT_EQ(file.settings().seed, 77u);
  EXPECT_FLOAT_EQ(world.fixedDeltaTime(), 0.01f);
  NavLike nav;
  file.readSettings("navigation", nav);
  EXPECT_FLOAT_EQ(nav.agentRadius, 0.4f);
  EXPECT_FLOAT_EQ(nav.agentHeight, 2.0f);
  // A missing block leaves the struct untouched. The radius stays at the 0.4 read before and does
  // not fall back to the default of 0.5.
  file.readSettings("absent", nav);
  EXPECT_FLOAT_EQ(nav.agentRadius, 0.4f);
}

// Copying at run time must obey the same rule as loading: references into the copied subtree move
// to the copy, and references that leave it stay where they are.
TEST_F(LoadedScene, CopyOfAnInstanceRemapsItsInnerReferences) {
  Object& press = at("Factory/Press");
  Object& copy = world.instantiate(press, &at("Factory"));
  const Probe& p = nth<Probe>(copy);
  EXPECT_EQ(p.target.get(), copy.findChild("Output"));
  EXPECT_EQ(p.marker.get(), copy.findChild("Output")->getComponent<Marker>());
  EXPECT_EQ(p.markers[0].get(), copy.child(0)->child(0)->getComponent<Marker>());
  EXPECT_TRUE(p.created);
  // The template's Output lies outside the copied subtree, so this reference must come through
  // unchanged.
  EXPECT_EQ(nth<Probe>(copy, 2).target.get(), &inTemplate("Machine", "Output"));
  // The source must keep pointing at its own child; a remap that wrote to the original would show
  // here.
  EXPECT_EQ(nth<Probe>(press).target.get(), press.findChild("Output"));
}

// Pins the JSON layout of the dump: key names, path notation and the position of objects in their
// lists.
TEST_F(LoadedScene, DumpHoldsPathsFlagsTransformsAndFields) {
  const nlohmann::json d = scenefile::dump(world);
  const nlohmann::json& factory = d["objects"][0];
  EXPECT_EQ(factory["path"], "/Factory");
  const nlohmann::json& sewer = factory["children"][1];
  EXPECT_EQ(sewer["path"], "/Factory/Sewer");
  EXPECT_EQ(sewer["active"], false);
  const nlohmann::json& sewerOutput = sewer["children"][1];
  EXPECT_EQ(sewerOutput["active"], true);
  // Both flags are dumped because they differ here: the child is active in itself but sits below
  // an inactive parent.
  EXPECT_EQ(sewerOutput["activeInHierarchy"], false);
  // World position against local position: the parents add 10 along x, so [0, 0, 2] becomes [10,
  // 0, 2].
  EXPECT_EQ(sewerOutput["position"], nlohmann::json::parse("[10, 0, 2]"));
  EXPECT_EQ(sewerOutput["localPosition"], nlohmann::json::parse("[0, 0, 2]"));
  const nlohmann::json& probe = sewer["components"][0];
  EXPECT_EQ(probe["type"], "Probe");
  EXPECT_EQ(probe["fields"]["target"], "/Factory/Sewer/Output");
  // A reference to a component is dumped as the path of the object that holds it.
  EXPECT_EQ(probe["fields"]["markers"][1], "/Factory/Sewer/Input/Slot1");
  EXPECT_EQ(probe["fields"]["mood"], "calm");
  EXPECT_EQ(d["templates"][2]["path"], "prefab:Machine");
  // Objects inside templates are written with the prefab: prefix, which keeps them apart from
  // scene paths that begin with a slash.
  EXPECT_EQ(d["templates"][2]["components"][0]["fields"]["target"], "prefab:Machine/Output");
  EXPECT_EQ(d["templates"][2]["static"], false);
}

// Numbers equal to float precision; Euler angles also across the 0/360 seam.
void expectSameDump(const nlohmann::json& a, const nlohmann::json& b, const std::string& where,
                    bool angles = false) {
  // Must come before the type check: nlohmann::json gives integers and floating-point numbers
  // different types, so 1 and 1.0 would fail there although they are equal.
  if (a.is_number() && b.is_number()) {
    double diff = std::abs(a.get<double>() - b.get<double>());
    // 359.9999 and 0.0001 differ by 359.9998, but taking 360 away leaves 0.0002, which passes.
    // Only angles get this, since positions 360 apart are truly different.
    if (angles) diff = std::min(diff, std::abs(diff - 360.0));
    EXPECT_LT(diff, 1e-3) << where << ": " << a << " vs " << b;
    return;
  }
  // A failed ASSERT returns from this call only, so the caller goes on to compare the remaining
  // siblings.
  ASSERT_EQ(a.type(), b.type()) << where;
  if (a.is_object()) {
    ASSERT_EQ(a.size(), b.size()) << where;
    for (auto it = a.begin(); it != a.end(); ++it) {
      // With equal sizes, finding every key of a in b proves that the key sets match. It also has
      // to precede b[...] below, because reading a missing key of a const json is undefined.
      ASSERT_TRUE(b.contains(it.key())) << where << "/" << it.key();
      // The flag is worked out anew for each key, while arrays hand it on unchanged. That is how
      // the three numbers of a rotation array come to be compared as angles.
      const bool angle = it.key() == "rotation" || it.key() == "localRotation";
      expectSameDump(it.value(), b[it.key()], where + "/" + it.key(), angle);
    }
  } else if (a.is_array()) {
    ASSERT_EQ(a.size(), b.size()) << where;
    for (std::size_t i = 0; i < a.size(); ++i)
      expectSameDump(a[i], b[i], where + "/" + std::to_string(i), angles);
  } else {
    EXPECT_EQ(a, b) << where;
  }
}

// Writes the world out, loads the text into a second World and compares the two dumps, so anything
// the writer drops that a dump shows is caught.
TEST_F(LoadedScene, SceneWrittenBackFromTheWorldLoadsToTheSameDump) {
  const nlohmann::json before = scenefile::dump(world);
  // The trailing dump(2) is nlohmann's own serialisation with two spaces of indent, not
  // scenefile::dump, which describes a World.
  const std::string written = scenefile::toSceneFile(world, file.settings()).dump(2);
  const SceneFile again = SceneFile::parse(written, "written.json");
  EXPECT_EQ(again.settings().seed, 77u);
  // The navigation block is carried through as raw JSON, so settings meant for a service survive
  // the round trip as well.
  EXPECT_EQ(again.settings().raw["navigation"]["agentRadius"], 0.4);
  World other(again.settings().worldConfig());
  again.build(other, registry);
  expectSameDump(before, scenefile::dump(other), "");
}

// Builds `text` as bad.json into a fresh world and returns the error line.
std::string loadError(const std::string& text, const scenefile::BuildLimits& limits = {}) {
  // Registry and World are made for each call, so nothing left by one bad file can affect the
  // next.
  const ComponentRegistry registry = testRegistry();
  try {
    World world;
    // Syntax faults come from parse and many others from build; both land in the same catch. Other
    // exception types are not caught and fail the test that called this.
    SceneFile::parse(text, "bad.json").build(world, registry, limits);
  } catch (const SceneError& e) {
    return e.what();
  }
  // Returned when nothing was thrown. It resembles no error line, so a file accepted by mistake
  // shows up as a plain mismatch.
  return "(loaded)";
}

// One object "A" with a Probe whose fields are `fields`, beside a root "B" with a Marker.
std::string probeScene(const std::string& fields) {
  // The text is pasted in after a comma, so it must hold at least one "key": value pair and no
  // trailing comma. The Probe is the first component of the first object, which is why its errors
  // begin at /objects/0/components/0.
  return R"({"objects": [{"name": "A", "components": [{"type": "Probe", )" + fields +
         R"(}]}, {"name": "B", "components": [{"type": "Marker"}]}]})";
}

// Only text is fed to the loader; what labels a failing case, and message is the complete expected
// line.
struct BadFile {
  const char* what;
  std::string text;
  std::string message;
};

// Messages are compared whole, so a change of wording, pointer or listed keys in the loader has to
// be matched here. Keys in a pointer are escaped as in JSON Pointer ("a/b~" becomes "a~1b~0"),
// while the text after it shows them unescaped.
TEST(SceneFileErrors, EachFaultIsOneLineNamingThePlace) {
  // Several cases turn on arithmetic. Counts [200, 60] make 12000 copies, over 10000. Position
  // 900000 with two steps of 100000 reaches 1100000, over 1e6. The count 18446744073709551615 is
  // 2^64 - 1 and would become -1 if cut to 32 bits. "S{i1}" numbers one axis of a 2 by 2 grid, so
  // four copies share two names.
  const BadFile cases[] = {
      {"bad JSON", "{\"objects\": [}",
       "bad.json: /: parse error at line 1, column 14: syntax error while parsing value - "
       "unexpected '}'; expected '[', '{', or a literal"},
      {"bad JSON on a later line", "{\n  \"objects\": [\n    {\"name\": \"A\",}\n  ]\n}",
       "bad.json: /: parse error at line 3, column 18: syntax error while parsing object key - "
       "unexpected '}'; expected string literal"},
      {"number beyond a double", R"({"settings": {"x": 1e400}})",
       "bad.json: /: number overflow parsing '1e400'"},
      {"nested too deeply", std::string(300, '[') + std::string(300, ']'),
       "bad.json: /: nested deeper than 200 levels"},
      {"not an object", "[]",
       "bad.json: /: expected an object at the top of the file, found array"},
      {"unknown top-level key", R"({"object": []})",
       "bad.json: /object: unknown top-level key \"object\" (one of: settings, prefabs, objects)"},
      {"objects not a list", R"({"objects": {}})",
       "bad.json: /objects: expected an array of objects, found object"},
      {"bad fixed step", R"({"settings": {"fixedStep": 0}})",
       "bad.json: /settings/fixedStep: expected a number of seconds above 0 and at most 1"},
      {"negative seed", R"({"settings": {"seed": -1}})",
       "bad.json: /settings/seed: expected a non-negative integer below 2^64"},
      {"too many fixed steps", R"({"settings": {"maxFixedSteps": 1000}})",
       "bad.json: /settings/maxFixedSteps: expected an integer from 1 to 100"},
      {"unknown object key", R"({"objects": [{"name": "A", "positon": [0, 0, 0]}]})",
       "bad.json: /objects/0/positon: unknown object key \"positon\" (one of: name, tag, active, "
       "static, position, rotation, scale, components, children, prefab, repeat)"},
      {"key escaped in the pointer", R"({"objects": [{"name": "A", "a/b~": 1}]})",
       "bad.json: /objects/0/a~1b~0: unknown object key \"a/b~\" (one of: name, tag, active, "
       "static, position, rotation, scale, components, children, prefab, repeat)"},
      {"control characters kept on one line", R"({"objects": [{"name": "A", "x\ny": 1}]})",
       "bad.json: /objects/0/x\\x0ay: unknown object key \"x\\x0ay\" (one of: name, tag, active, "
       "static, position, rotation, scale, components, children, prefab, repeat)"},
      {"missing name", R"({"objects": [{"tag": "x"}]})",
       "bad.json: /objects/0: an object needs a \"name\""},
      {"name with a slash", R"({"objects": [{"name": "a/b"}]})",
       "bad.json: /objects/0/name: name \"a/b\" holds \"/\", which separates names in paths"},
      {"name kept for paths", R"({"objects": [{"name": ".."}]})",
       "bad.json: /objects/0/name: name \"..\" is kept for relative paths"},
      {"wrong flag type", R"({"objects": [{"name": "A", "active": "no"}]})",
       "bad.json: /objects/0/active: expected a boolean, found string"},
      {"short position", R"({"objects": [{"name": "A", "position": [1, 2]}]})",
       "bad.json: /objects/0/position: expected an array of 3 numbers [x, y, z], found array"},
      {"position out of range", R"({"objects": [{"name": "A", "position": [1, 2e7, 0]}]})",
       "bad.json: /objects/0/position/1: number out of range (at most 1e6 either way)"},
      {"nested child fault",
       R"({"objects": [{"name": "A", "children": [{"name": "B", "scale": 2}]}]})",
       "bad.json: /objects/0/children/0/scale: expected an array of 3 numbers [x, y, z], found "
       "number"},
      {"component without type", R"({"objects": [{"name": "A", "components": [{"count": 1}]}]})",
       "bad.json: /objects/0/components/0: a component needs a \"type\""},
      {"unknown component type",
       R"({"objects": [{"name": "A", "components": [{"type": "Prob"}]}]})",
       "bad.json: /objects/0/components/0/type: unknown component type \"Prob\""},
      {"enabled not a flag",
       R"({"objects": [{"name": "A", "components": [{"type": "Marker", "enabled": 0}]}]})",
       "bad.json: /objects/0/components/0/enabled: expected a boolean, found number"},
      {"unknown field", probeScene(R"("speeed": 1)"),
       "bad.json: /objects/0/components/0/speeed: unknown field \"speeed\""},
      {"int given text", probeScene(R"("count": "3")"),
       "bad.json: /objects/0/components/0/count: expected an integer, found string"},
      {"int given a fraction", probeScene(R"("count": 1.5)"),
       "bad.json: /objects/0/components/0/count: expected an integer, found number"},
      {"int beyond 32 bits", probeScene(R"("count": 3000000000)"),
       "bad.json: /objects/0/components/0/count: integer out of 32-bit range"},
      {"int that would wrap", probeScene(R"("count": 18446744073709551615)"),
       "bad.json: /objects/0/components/0/count: integer out of 32-bit range"},
      {"float beyond a float", probeScene(R"("speed": 1e39)"),
       "bad.json: /objects/0/components/0/speed: number out of float range"},
      {"vector element", probeScene(R"("offset": [1, "2", 3])"),
       "bad.json: /objects/0/components/0/offset/1: expected a number, found string"},
      {"vector size", probeScene(R"("uv": [1, 2, 3])"),
       "bad.json: /objects/0/components/0/uv: expected an array of 2 numbers"},
      {"unknown enum value", probeScene(R"("mood": "sleepy")"),
       "bad.json: /objects/0/components/0/mood: unknown value \"sleepy\" (one of: calm, busy, "
       "broken)"},
      {"list element", probeScene(R"("numbers": [1, true])"),
       "bad.json: /objects/0/components/0/numbers/1: expected an integer, found boolean"},
      {"reference not a path", probeScene(R"("target": 3)"),
       "bad.json: /objects/0/components/0/target: expected a path string or null, found number"},
      {"dangling root", probeScene(R"("target": "/C")"),
       "bad.json: /objects/0/components/0/target: reference \"/C\": no object \"C\" under the "
       "scene's top"},
      {"dangling child", probeScene(R"("slots": ["/A", "/A/Slot"])"),
       "bad.json: /objects/0/components/0/slots/1: reference \"/A/Slot\": no object \"Slot\" under "
       "\"/A\""},
      {"object without the component", probeScene(R"("marker": "/A")"),
       "bad.json: /objects/0/components/0/marker: reference \"/A\": object has no Marker "
       "component"},
      {"path without a start", probeScene(R"("target": "B")"),
       "bad.json: /objects/0/components/0/target: reference \"B\": a path starts with \"/\", "
       "\"./\", \"../\" or \"prefab:\""},
      {"empty name in a path", probeScene(R"("target": "/B/")"),
       "bad.json: /objects/0/components/0/target: reference \"/B/\": empty name in path"},
      {"above the scene's top", probeScene(R"("target": "../..")"),
       "bad.json: /objects/0/components/0/target: reference \"../..\": the scene's top has no "
       "parent"},
      {"path to the top itself", probeScene(R"("target": "..")"),
       "bad.json: /objects/0/components/0/target: reference \"..\": names no object"},
      {"unknown prefab in a reference", probeScene(R"("target": "prefab:Shoe")"),
       "bad.json: /objects/0/components/0/target: reference \"prefab:Shoe\": unknown prefab "
       "\"Shoe\""},
      {"above a template",
       R"({"prefabs": {"P": {"components": [{"type": "Probe", "target": ".."}]}}})",
       "bad.json: /prefabs/P/components/0/target: reference \"..\": \"prefab:P\" has no parent"},
      {"ambiguous path",
       R"({"objects": [{"name": "A", "children": [{"name": "S"}, {"name": "S"}],
           "components": [{"type": "Probe", "target": "/A/S"}]}]})",
       "bad.json: /objects/0/components/0/target: reference \"/A/S\": 2 objects named \"S\" under "
       "\"/A\", "
       "so the path is ambiguous"},
      {"unknown prefab", R"({"objects": [{"prefab": "Shoe"}]})",
       "bad.json: /objects/0/prefab: unknown prefab \"Shoe\""},
      {"prefab cycle",
       R"({"prefabs": {"A": {"children": [{"prefab": "B"}]}, "B": {"children": [{"prefab": "A"}]}}})",
       "bad.json: /prefabs/B/children/0/prefab: prefab cycle: A -> B -> A"},
      {"prefab that holds itself",
       R"({"prefabs": {"A": {"children": [{"prefab": "A", "name": "X"}]}}})",
       "bad.json: /prefabs/A/children/0/prefab: prefab cycle: A -> A"},
      {"prefab root named", R"({"prefabs": {"A": {"name": "B"}}})",
       "bad.json: /prefabs/A/name: a prefab takes its name from its key"},
      {"fault inside a prefab",
       R"({"prefabs": {"P": {"components": [{"type": "Probe", "count": true}]}}})",
       "bad.json: /prefabs/P/components/0/count: expected an integer, found boolean"},
      {"fault in an override",
       R"({"prefabs": {"P": {"components": [{"type": "Probe"}]}},
           "objects": [{"prefab": "P", "components": [{"type": "Probe", "cont": 1}]}]})",
       "bad.json: /objects/0/components/0/cont: unknown field \"cont\""},
      {"repeat without count", R"({"objects": [{"name": "S{i}", "repeat": {"step": [1, 0, 0]}}]})",
       "bad.json: /objects/0/repeat: repeat: needs a \"count\""},
      {"repeat of none", R"({"objects": [{"name": "S{i}", "repeat": {"count": 0}}]})",
       "bad.json: /objects/0/repeat/count: repeat: a count is an integer from 1 to 10000"},
      {"repeat too large", R"({"objects": [{"name": "S{i}", "repeat": {"count": [200, 60]}}]})",
       "bad.json: /objects/0/repeat/count: repeat: 12000 copies, more than 10000"},
      {"repeat with four counts",
       R"({"objects": [{"name": "S{i}", "repeat": {"count": [1, 1, 1, 1]}}]})",
       "bad.json: /objects/0/repeat/count: repeat: count is a positive integer or an array of 1 to "
       "3 of them"},
      {"repeat grid with one step",
       R"({"objects": [{"name": "S{i}", "repeat": {"count": [4, 3], "step": [0.6, 0, 0.6]}}]})",
       "bad.json: /objects/0/repeat/step: repeat: step is an array of 2 vectors [x, y, z], one for "
       "each count"},
      {"repeat unknown key",
       R"({"objects": [{"name": "S{i}", "repeat": {"count": 2, "name": "x"}}]})",
       "bad.json: /objects/0/repeat/name: repeat: unknown key \"name\" (one of: count, step)"},
      {"repeat without numbering", R"({"objects": [{"name": "S", "repeat": {"count": 2}}]})",
       "bad.json: /objects/0/name: repeat: two copies named \"S\"; number them with {i} in the "
       "name"},
      {"repeat numbering one axis of two",
       R"({"objects": [{"name": "S{i1}", "repeat": {"count": [2, 2]}}]})",
       "bad.json: /objects/0/name: repeat: two copies named \"S0\"; number them with {i} in the "
       "name"},
      {"repeat beyond the range",
       R"({"objects": [{"name": "S{i}", "position": [900000, 0, 0], "repeat": {"count": 3, "step": [100000, 0, 0]}}]})",
       "bad.json: /objects/0/position: the repeated position leaves the range of 1e6 either way"},
      {"prefab root repeats", R"({"prefabs": {"P": {"repeat": {"count": 2}}}})",
       "bad.json: /prefabs/P/repeat: a prefab's root cannot repeat"},
      {"list shorter than the component indexes",
       R"({"objects": [{"name": "A", "children": [{"name": "S0"}],
           "components": [{"type": "SlotRow", "slots": ["./S0"], "lastSlot": 1}]}]})",
       "bad.json: /objects/0/components/0: slots has 1 entries but lastSlot is 1"},
      {"too short after an override",
       R"({"prefabs": {"P": {"components": [{"type": "SlotRow", "slots": ["."]}]}},
           "objects": [{"prefab": "P", "components": [{"type": "SlotRow", "lastSlot": 3}]}]})",
       "bad.json: /objects/0/components/0: slots has 1 entries but lastSlot is 3"},
  };
  // EXPECT lets the loop go on after a mismatch, so one run reports every case that changed.
  for (const BadFile& c : cases) EXPECT_EQ(loadError(c.text), c.message) << c.what;
}

// A file that cannot be opened is reported in the same form as a bad one, with "/" as the place.
// FAIL covers the case where read returns normally.
TEST(SceneFileErrors, MissingFileIsASceneError) {
  try {
    SceneFile::read(scenePath("no-such-file.json"));
    FAIL() << "read a missing file";
  } catch (const SceneError& e) {
    // The last part is the operating system's own wording for a missing file, so this check holds
    // only where the system phrases it that way.
    EXPECT_EQ(std::string(e.what()), scenePath("no-such-file.json") +
                                         ": /: cannot open the file: No such file or directory");
  }
}

// The loader does not know the types in a service's block, so parse accepts "wide" and the fault
// appears only when readSettings visits the fields. Parsing stands outside EXPECT_THROW to keep
// the two stages apart.
TEST(SceneFileErrors, SettingsOfAServiceAreCheckedToo) {
  const SceneFile file =
      SceneFile::parse(R"({"settings": {"navigation": {"agentRadius": "wide"}}})", "s.json");
  NavLike nav;
  EXPECT_THROW(
      {
        try {
          file.readSettings("navigation", nav);
        } catch (const SceneError& e) {
          EXPECT_STREQ(e.what(),
                       "s.json: /settings/navigation/agentRadius: expected a number, found string");
          // EXPECT_THROW can check only the type, so the inner catch compares the text first.
          // Without this rethrow the macro would see no exception and fail.
          throw;
        }
      },
      SceneError);
}

// Opens every level and then closes them in turn. Two levels give {"objects": [{"name": "N",
// "children": [{"name": "N", "children": []}]}]}.
std::string nestedObjects(int levels) {
  std::string text = R"({"objects": [)";
  for (int i = 0; i < levels; ++i) text += R"({"name": "N", "children": [)";
  for (int i = 0; i < levels; ++i) text += "]}";
  return text + "]}";
}

// Tests both sides of the limit. Each object level adds two JSON levels, so 65 of them make 2 + 2
// * 65 = 132, below the parser's limit of 200; the object limit is therefore the one that is hit.
TEST(SceneFileLimits, ObjectsNestUpToSixtyFourLevels) {
  EXPECT_EQ(loadError(nestedObjects(64)), "(loaded)");
  std::string pointer = "/objects/0";
  // Starts at 1 because /objects/0 is already the first level. The 64 steps added lead to the 65th
  // object, the one that is refused.
  for (int i = 1; i < 65; ++i) pointer += "/children/0";
  EXPECT_EQ(loadError(nestedObjects(65)),
            "bad.json: " + pointer + ": objects nested more than 64 levels deep");
}

// Prefab P_i holds ten copies of P_(i-1): `levels` of them would make 10^levels objects.
std::string multiplyingPrefabs(int levels, const std::string& leaf) {
  std::string prefabs = "\"P0\": " + leaf;
  for (int i = 1; i <= levels; ++i) {
    // The {i} in the name is needed because repeated siblings must have distinct names; otherwise
    // the duplicate-name error would come before any limit.
    prefabs += ", \"P" + std::to_string(i) + R"(": {"children": [{"prefab": "P)" +
               std::to_string(i - 1) + R"(", "name": "C{i}", "repeat": {"count": 10}}]})";
  }
  return "{\"prefabs\": {" + prefabs + "}}";
}

// A short file can ask for a huge world, so the build has to stop while it is still counting. Each
// part lowers one limit and keeps the others high enough that the intended one is reached first.
TEST(SceneFileLimits, PrefabsThatMultiplyStopAtTheLimits) {
  scenefile::BuildLimits limits;
  limits.maxObjects = 2'000;
  // The four templates P0 to P3 hold 1 + 11 + 111 + 1111 = 1234 objects, which fits within 2000.
  EXPECT_EQ(loadError(multiplyingPrefabs(3, "{}"), limits), "(loaded)");
  EXPECT_EQ(loadError(multiplyingPrefabs(9, "{}"), limits),
            "bad.json: /prefabs/P1/children/0: the file makes more than 2000 objects");

  // Templates P0 to P2 alone hold 1 + 10 + 100 = 111 Markers in only 123 objects, so the limit of
  // 100 components is passed long before that of 200000 objects.
  limits.maxObjects = 200'000;
  limits.maxComponents = 100;
  EXPECT_EQ(loadError(multiplyingPrefabs(9, R"({"components": [{"type": "Marker"}]})"), limits),
            "bad.json: /prefabs/P0/components/0: the file makes more than 100 components");

  // Templates P0 to P3 hold 1111 Probes that each set numbers, so 1000 field values are passed
  // with about as many components, far below 400000.
  limits.maxComponents = 400'000;
  limits.maxFieldValues = 1'000;
  EXPECT_EQ(loadError(multiplyingPrefabs(
                          9, R"({"components": [{"type": "Probe", "numbers": [1, 2, 3, 4]}]})"),
                      limits),
            "bad.json: /prefabs/P0/components/0: the file sets more than 1000 field values");
}

// Here each prefab is itself an instance of the one before, with no children, so neither object
// depth nor object count grows much. Only a separate limit on prefab nesting can stop such a
// chain.
TEST(SceneFileLimits, PrefabChainsStopAtTheNestingLimit) {
  std::string prefabs = R"("P0": {})";
  // Twenty links are enough to pass 16. Followed down from P17, the entry in P1 is the 17th step,
  // which is the place the message names.
  for (int i = 1; i <= 20; ++i) {
    prefabs += ", \"P" + std::to_string(i) + R"(": {"prefab": "P)" + std::to_string(i - 1) + "\"}";
  }
  EXPECT_EQ(loadError("{\"prefabs\": {" + prefabs + "}}"),
            "bad.json: /prefabs/P1/prefab: prefabs nested more than 16 deep");
}

TEST(SceneFilePrefabs, AnInstanceMayHoldAnotherInstanceOfItsPrefab) {
  // Written in the scene, not in the prefab itself: finite, so no cycle.
  const std::string text =
      R"({"prefabs": {"Box": {"components": [{"type": "Probe", "target": "prefab:Box"}]}},
      "objects": [{"prefab": "Box", "children": [{"prefab": "Box", "name": "Inner"}]}]})";
  World world;
  SceneFile::parse(text, "nest.json").build(world, testRegistry());
  // The entry gives no name, so the instance is called after its prefab, and the path is simply
  // "Box".
  Object& outer = *world.find("Box");
  Object& inner = *world.find("Box/Inner");
  // Both targets come from the same "prefab:Box" text inside the prefab. Each copy must resolve it
  // to itself: not to the template, and not to the other Box around or inside it.
  EXPECT_EQ(nth<Probe>(outer).target.get(), &outer);
  EXPECT_EQ(nth<Probe>(inner).target.get(), &inner);
}

// Checks machines that are copied through several layers of prefabs. Each must keep its references
// within its own Input and Output and not reach into a neighbour or the template.
TEST(SceneFilePrefabs, AreaLayoutsCopiedThreeDeepKeepTheirOwnSlots) {
  World world;
  SceneFile::read(scenePath("areas.json")).build(world, testRegistry());
  for (const char* machine : {"HallA/Machine0", "HallB/Machine2"}) {
    SCOPED_TRACE(machine);
    Object& m = *world.find(machine);
    Object& input = *m.findChild("Input");
    EXPECT_EQ(nth<Probe>(m).target.get(), input.child(0));
    EXPECT_EQ(nth<Probe>(m).slots[0].get(), m.findChild("Output")->child(2));
    const SlotRow& row = nth<SlotRow>(*input.child(0));
    ASSERT_EQ(row.slots.size(), 4u);
    // The first two children of Input are not slots, so slot i is child i + 2.
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(row.slots[i].get(), input.child(i + 2));
    EXPECT_EQ(nth<Probe>(*input.child(0)).target.get(), input.child(1));
  }
  const Object& stack = *world.find("Stack");
  ASSERT_EQ(stack.childCount(), 12u);
  // The last axis runs fastest and has three entries: 5 = 1 * 3 + 2, which gives the digits 0, 1
  // and 2 of P012.
  EXPECT_EQ(stack.child(5)->name(), "P012");
  EXPECT_EQ(stack.child(5)->localPosition(), Vec3(1.0f, 0.0f, 0.5f));
  EXPECT_EQ(nth<Probe>(*world.find("Player")).slots[2].get(),
            world.find("HallB/Machine2/Output/Slot3"));
  // This is the world position, composed from the transforms of the parents, hence the tolerance.
  expectNear(world.find("HallB/Machine2")->position(), {-8, 0, 12});
}

// A Volume registers with physics using its shape and size, so an instance must have its overrides
// before it joins, and a template must not join at all. A proxy of -1 stands for not joined.
TEST(SceneFileEngineComponents, InstanceVolumesJoinPhysicsOnlyOnceTheirOverridesAreIn) {
  ComponentRegistry registry = testRegistry();
  // Adds the engine's own component types to the test ones; Volume would otherwise be an unknown
  // type.
  registerEngineComponents(registry);
  const std::string text = R"({
    "prefabs": {"Zone": {"static": true, "components": [{"type": "Volume", "shape": "sphere", "isTrigger": true}]}},
    "objects": [{"prefab": "Zone", "name": "Z{i}", "repeat": {"count": 2, "step": [3, 0, 0]},
                 "components": [{"type": "Volume", "size": [2, 2, 2]}]}]})";
  World world;
  SceneFile::parse(text, "zones.json").build(world, registry);
  const Volume& tmpl = nth<Volume>(*templateRoot(world, "Zone"));
  EXPECT_EQ(tmpl.proxy(), -1);
  // The instances set size to 2, and the template must still have 1, so overrides are not written
  // back to it.
  EXPECT_EQ(tmpl.size(), Vec3(1.0f));
  for (const char* name : {"Z0", "Z1"}) {
    SCOPED_TRACE(name);
    const Volume& v = nth<Volume>(*world.find(name));
    // Shape and trigger flag come from the prefab and size from the instance, which shows that the
    // override replaced one field and kept the rest.
    EXPECT_EQ(v.shape(), Shape::Sphere);
    EXPECT_TRUE(v.isTrigger());
    EXPECT_EQ(v.size(), Vec3(2.0f));
    EXPECT_GE(v.proxy(), 0);
  }
  // Each instance needs an entry of its own; a shared proxy would mean the copy took over the
  // handle of another Volume.
  EXPECT_NE(nth<Volume>(*world.find("Z0")).proxy(), nth<Volume>(*world.find("Z1")).proxy());
}

}  // namespace
}  // namespace engine
