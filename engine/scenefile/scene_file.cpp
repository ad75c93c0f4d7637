/*
 * Turns scene text into a checked SceneFile and hands its document to a SceneBuilder to make the
 * objects. read() loads the bytes and passes them to parse(), which parses the JSON, limits its
 * nesting and then has readTopLevel() check the top-level keys and fill settings_. Prefabs and
 * objects get only a shape check here; their contents wait for build(). Faults found along the way
 * are thrown as SceneError, with the text made by errorLine().
 */
#include "engine/scenefile/scene_file.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <utility>
#include <vector>

#include "engine/scenefile/error_text.h"
#include "engine/scenefile/scene_builder.h"

namespace engine::scenefile {
namespace {

// 64u << 20 is 67,108,864 bytes; the error messages shift it back by 20 to print 64.
constexpr std::size_t kMaxFileBytes = 64u << 20;
// Deeper than any scene needs (each object level a build allows takes two levels of JSON);
// keeps every later walk of the document, including nlohmann's own recursive copies, far
// from the stack's end.
constexpr int kMaxJsonDepth = 200;
constexpr int kMaxFixedStepsLimit = 100;

std::string withoutExceptionPrefix(const char* what) {
  std::string text = what;
  if (!text.empty() && text.front() == '[') {
    const auto end = text.find("] ");
    if (end != std::string::npos) text.erase(0, end + 2);
  }
  return text;
}

// Walks with its own heap-held stack instead of recursion, so a deep document cannot exhaust the
// call stack during the check itself. The root counts as level 1 and scalars are skipped before
// the depth test: 200 nested arrays pass, a 201st fails.
bool nestedTooDeeply(const nlohmann::json& document) {
  std::vector<std::pair<const nlohmann::json*, int>> stack{{&document, 1}};
  while (!stack.empty()) {
    const auto [j, depth] = stack.back();
    stack.pop_back();
    if (!j->is_structured()) continue;
    if (depth > kMaxJsonDepth) return true;
    for (const auto& child : *j) stack.emplace_back(&child, depth + 1);
  }
  return false;
}

}  // namespace

WorldConfig Settings::worldConfig() const {
  WorldConfig config;
  config.fixedStep = fixedStep;
  config.maxFixedSteps = maxFixedSteps;
  config.seed = seed;
  return config;
}

SceneFile SceneFile::read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    throw SceneError(
        errorLine(path, "", std::string("cannot open the file: ") + std::strerror(errno)));
  std::string text;
  char buffer[1 << 16];
  // The last, short block makes read() fail yet still leaves bytes in the buffer, so gcount()
  // keeps the loop going for it.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    text.append(buffer, static_cast<std::size_t>(in.gcount()));
    // Testing after each block stops an oversized file early, at most one 64 KiB buffer past the
    // limit.
    if (text.size() > kMaxFileBytes) {
      throw SceneError(
          errorLine(path, "", "file larger than " + std::to_string(kMaxFileBytes >> 20) + " MiB"));
    }
  }
  // The loop ends alike at end of file and on an I/O error; bad() tells the two apart.
  if (in.bad()) throw SceneError(errorLine(path, "", "cannot read the file"));
  return parse(text, path);
}

SceneFile SceneFile::parse(std::string_view text, std::string fileName) {
  if (text.size() > kMaxFileBytes) {
    throw SceneError(errorLine(fileName, "",
                               "file larger than " + std::to_string(kMaxFileBytes >> 20) + " MiB"));
  }
  nlohmann::json document;
  try {
    // The arguments after the text mean no callback, throw on errors, and accept comments.
    document = nlohmann::json::parse(text, nullptr, true, true);
  } catch (const nlohmann::json::exception& e) {
    throw SceneError(errorLine(fileName, "", withoutExceptionPrefix(e.what())));
  }
  if (nestedTooDeeply(document)) {
    throw SceneError(
        errorLine(fileName, "", "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels"));
  }
  SceneFile file(std::move(fileName), std::move(document));
  file.readTopLevel();
  return file;
}

SceneFile::SceneFile(std::string fileName, nlohmann::json document)
    : fileName_(std::move(fileName)), document_(std::move(document)) {}

void SceneFile::failSettings(const std::string& pointer, const std::string& what) const {
  throw SceneError(errorLine(fileName_, pointer, what));
}

void SceneFile::readTopLevel() {
  if (!document_.is_object()) {
    failSettings("", std::string("expected an object at the top of the file, found ") +
                         document_.type_name());
  }
  // Unknown keys are refused, so a misspelling such as "object" is reported instead of silently
  // giving an empty scene.
  for (auto it = document_.begin(); it != document_.end(); ++it) {
    const std::string& key = it.key();
    if (key != "settings" && key != "prefabs" && key != "objects") {
      failSettings(childPointer("", key),
                   "unknown top-level key " + quote(key) + " (one of: settings, prefabs, objects)");
    }
  }
  if (const auto p = document_.find("prefabs"); p != document_.end() && !p->is_object()) {
    failSettings("/prefabs",
                 std::string("expected an object of prefabs by name, found ") + p->type_name());
  }
  if (const auto o = document_.find("objects"); o != document_.end() && !o->is_array()) {
    failSettings("/objects", std::string("expected an array of objects, found ") + o->type_name());
  }

  const auto s = document_.find("settings");
  if (s == document_.end()) return;
  if (!s->is_object())
    failSettings("/settings", std::string("expected an object, found ") + s->type_name());
  // Keeps keys not checked here too, since readSettings() later looks up its sections in this
  // copy.
  settings_.raw = *s;
  if (const auto step = s->find("fixedStep"); step != s->end()) {
    // The 0.0 stands in for a non-number, on which get<double>() would throw the library's
    // exception instead of a SceneError.
    const double v = step->is_number() ? step->get<double>() : 0.0;
    if (!step->is_number() || !std::isfinite(v) || v <= 0.0 || v > 1.0) {
      failSettings("/settings/fixedStep", "expected a number of seconds above 0 and at most 1");
    }
    settings_.fixedStep = static_cast<float>(v);
  }
  if (const auto steps = s->find("maxFixedSteps"); steps != s->end()) {
    // Non-negative integer literals parse as unsigned, so -1 and 8.0 both fail the first test,
    // before get() is reached.
    if (!steps->is_number_unsigned() || steps->get<std::uint64_t>() < 1 ||
        steps->get<std::uint64_t>() > static_cast<std::uint64_t>(kMaxFixedStepsLimit)) {
      failSettings("/settings/maxFixedSteps",
                   "expected an integer from 1 to " + std::to_string(kMaxFixedStepsLimit));
    }
    settings_.maxFixedSteps = static_cast<int>(steps->get<std::uint64_t>());
  }
  if (const auto seed = s->find("seed"); seed != s->end()) {
    // An integer literal too big for 64 bits is parsed as floating point, so it is refused here,
    // not wrapped.
    if (!seed->is_number_unsigned()) {
      failSettings("/settings/seed", "expected a non-negative integer below 2^64");
    }
    settings_.seed = seed->get<std::uint64_t>();
  }
}

void SceneFile::build(World& world, const ComponentRegistry& registry,
                      const BuildLimits& limits) const {
  SceneBuilder builder(fileName_, document_, world, registry, limits);
  builder.build();
}

void SceneFile::SettingsContext::fail(const std::string& pointer, const std::string& what) {
  file_.failSettings(pointer, what);
}

// Throws as soon as a settings field asks for a reference, so `bind` is never called.
void SceneFile::SettingsContext::deferReference(std::string, std::string pointer,
                                                std::function<std::string(Object&)>) {
  file_.failSettings(pointer, "settings cannot hold references");
}

std::string SceneFile::SettingsContext::pathOf(const Object& object) { return object.path(); }

}  // namespace engine::scenefile
