/*
 * Splits reference text into a start and the names to walk, and writes an object's path in the
 * same syntax. Only syntax is judged here: a fault comes back in the error field, and finding the
 * object is left to the caller.
 */
#include "engine/scenefile/reference_path.h"

#include "engine/core/object.h"

namespace engine::scenefile {
namespace {

constexpr std::string_view kPrefabStart = "prefab:";

// Empty pieces are kept, so that the parser can refuse them: "a//b" gives "a", "" and "b".
std::vector<std::string_view> splitNames(std::string_view text) {
  std::vector<std::string_view> names;
  std::size_t begin = 0;
  while (true) {
    const std::size_t end = text.find('/', begin);
    names.push_back(
        text.substr(begin, end == std::string_view::npos ? std::string_view::npos : end - begin));
    if (end == std::string_view::npos) break;
    begin = end + 1;
  }
  return names;
}

}  // namespace

ReferencePath parseReferencePath(std::string_view text) {
  ReferencePath path;
  if (text.empty()) {
    path.error = "empty path";
    return path;
  }
  if (text.starts_with(kPrefabStart)) {
    path.start = PathStart::Prefab;
    const std::string_view rest = text.substr(kPrefabStart.size());
    const std::size_t slash = rest.find('/');
    // Without a slash, substr takes all the rest and names stays empty, which means the prefab's
    // root itself.
    path.prefab = rest.substr(0, slash);
    if (path.prefab.empty()) {
      path.error = "no prefab name after \"prefab:\"";
      return path;
    }
    if (slash != std::string_view::npos) path.names = splitNames(rest.substr(slash + 1));
  } else if (text.front() == '/') {
    path.start = PathStart::SceneTop;
    path.names = splitNames(text.substr(1));
  } else if (text == "." || text == ".." || text.starts_with("./") || text.starts_with("../")) {
    path.start = PathStart::Owner;
    // The whole text is split, so the leading dots become the first step: "../Sibling" gives ".."
    // and "Sibling".
    path.names = splitNames(text);
  } else {
    path.error = "a path starts with \"/\", \"./\", \"../\" or \"prefab:\"";
    return path;
  }
  for (const std::string_view name : path.names) {
    if (name.empty()) {
      path.error = "empty name in path";
      break;
    }
  }
  return path;
}

std::string scenePath(const Object& object) {
  return (object.isTemplate() ? "prefab:" : "/") + object.path();
}

}  // namespace engine::scenefile
