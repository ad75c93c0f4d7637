#pragma once
// The Bullet shape of one volume, made from its world size, and resized in place so that a
// scaling object costs no allocation.

#include <btBulletCollisionCommon.h>

#include <variant>

#include "engine/physics/detail/shape_size.h"

namespace engine {

class VolumeShape {
 public:
  /// Makes the shape for `size`, in place when it already has one of that kind. Returns
  /// true when the kind changed: colliders using it must be added to the world again.
  bool set(const ShapeSize& size);
  /// The shape made by the last set(); null before.
  btCollisionShape* get();
  const ShapeSize& size() const { return size_; }
  bool empty() const { return std::holds_alternative<std::monostate>(shape_); }

 private:
  std::variant<std::monostate, btBoxShape, btSphereShape, btCapsuleShape> shape_;
  ShapeSize size_;
};

}  // namespace engine
