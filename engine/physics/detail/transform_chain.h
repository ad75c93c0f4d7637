#pragma once
// Remembers an object's world version, so physics can tell cheaply whether the object's world
// transform may have changed since it last looked: one comparison at any depth, since a change
// anywhere up the hierarchy (or a new parent) gives the object a new world version.

#include <cstdint>

#include "engine/core/object.h"

namespace engine {

class TransformChain {
 public:
  /// True when the object's world transform cannot have changed since take() was given the
  /// same object. The object must have lived all along (a chain is kept no longer than it).
  bool same(const Object& object) const {
    return object_ == &object && version_ == object.worldVersion();
  }

  /// Records the object's world transform as it is now. Asking for worldVersion() counts as
  /// reading the world transform, so any later change shows, whether read in between or not.
  void take(const Object& object) {
    version_ = object.worldVersion();
    object_ = &object;
  }

  /// Forgets the object: the next same() is false.
  void clear() { object_ = nullptr; }

 private:
  // Physics keeps a chain in the record of a volume or body, which goes with its object, so
  // the object seen is never a new one at the address of a destroyed one.
  const Object* object_ = nullptr;
  std::uint32_t version_ = 0;
};

}  // namespace engine
