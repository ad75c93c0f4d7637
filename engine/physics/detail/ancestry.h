#pragma once
// The ancestors a volume's object had when the body it moves with was found, up to the one
// bearing that body (or the root).
//
// While they are the same objects and no body came or went, the answer stands: it depends
// only on which of them bear bodies. Deeper chains are looked up every time.

#include <array>

#include "engine/core/object.h"

namespace engine {

class Ancestry {
 public:
  /// Remembers the ancestors of `object` up to the one bearing `bearer` (or the root, for
  /// none).
  void take(const Object& object, const Object* bearer) {
    count_ = 0;
    for (const Object* o = &object; o != bearer; o = o->parent()) {
      const Object* up = o->parent();
      if (count_ == kDepth) {
        count_ = -1;
        return;
      }
      up_[static_cast<std::size_t>(count_++)] = up;
      if (up == nullptr) return;
    }
  }

  /// True when `object` has the ancestors take() remembered.
  bool same(const Object& object) const {
    if (count_ < 0) return false;
    const Object* o = &object;
    for (int i = 0; i < count_; ++i) {
      o = o->parent();
      if (o != up_[static_cast<std::size_t>(i)]) return false;
    }
    return true;
  }

 private:
  static constexpr int kDepth = 8;
  std::array<const Object*, kDepth> up_{};
  int count_ = -1;  // -1: nothing taken, or too deep
};

}  // namespace engine
