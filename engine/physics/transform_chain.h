#pragma once
// Remembers the transform versions of an object and its ancestors, so physics can tell
// cheaply whether the object's world transform may have changed since it last looked.

#include <array>
#include <cstdint>

#include "engine/object.h"

namespace engine {

class TransformChain {
 public:
  /// True when neither the object nor any ancestor changed its local transform, and the
  /// ancestors are the same, since take(). Deep hierarchies always read as changed.
  bool same(const Object& object) const {
    int i = 0;
    for (const Object* o = &object; o != nullptr; o = o->parent(), ++i) {
      if (i >= depth_ || objects_[i] != o || versions_[i] != o->transformVersion()) return false;
    }
    return i == depth_;
  }

  /// Records the object's chain as it is now.
  void take(const Object& object) {
    int i = 0;
    for (const Object* o = &object; o != nullptr; o = o->parent(), ++i) {
      if (i == kMaxDepth) {
        depth_ = -1;
        return;
      }
      objects_[i] = o;
      versions_[i] = o->transformVersion();
    }
    depth_ = i;
  }

  /// Forgets the chain: the next same() is false.
  void clear() { depth_ = -1; }

 private:
  static constexpr int kMaxDepth = 8;
  std::array<const Object*, kMaxDepth> objects_{};
  std::array<std::uint32_t, kMaxDepth> versions_{};
  int depth_ = -1;
};

}  // namespace engine
