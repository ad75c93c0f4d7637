#pragma once
// Reference paths as scene files write them:
//   "/Factory/Machine1/Slots"   from a root of the scene
//   "./Slots/Slot0", ".", "../Sibling"   from the object that owns the component
//   "prefab:Shoe", "prefab:Shoe/Look"    a prefab's template (or, written inside that
//                                        prefab, the copy being built)
// "." and ".." may stand anywhere after the start. ".." from a scene root reaches the
// scene's top, whose names are the roots; a template root has nothing above it. Names never
// contain "/".

#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Object;
}

namespace engine::scenefile {

enum class PathStart { SceneTop, Owner, Prefab };

struct ReferencePath {
  PathStart start = PathStart::SceneTop;
  std::string_view prefab;
  /// Names to walk, "." and ".." included; views into the parsed text.
  std::vector<std::string_view> names;
  /// Why the text is not a path; empty when it is one.
  std::string error;
};

/// Splits `text` (which must outlive the result) into a start and names.
ReferencePath parseReferencePath(std::string_view text);

/// The path that names `object` in a scene file: "/Root/Child" or "prefab:Root/Child" for
/// an object of a template.
std::string scenePath(const Object& object);

}  // namespace engine::scenefile
