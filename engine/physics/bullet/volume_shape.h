#pragma once
// The Bullet shape of one volume, sized in world units from the volume's fields and its
// object's scale, and resized in place so that a scaling object costs no allocation.

#include <btBulletCollisionCommon.h>

#include <variant>

#include "engine/core/math.h"
#include "engine/physics/volume.h"

namespace engine {

/// A shape's world size. Box: half extents. Sphere: x is the radius. Capsule: x is the
/// radius, y half the length of the straight part between the two caps.
struct ShapeSize {
  Shape shape = Shape::Box;
  Vec3 dims{0.0f};
  bool operator==(const ShapeSize&) const = default;
};

/// The world size of a volume with `size` (its field) on an object of scale `scale`.
/// Spheres take the largest axis of the scale, capsules the larger of x and z for the
/// radius; sizes never reach zero, so Bullet's shapes stay valid.
ShapeSize worldShapeSize(Shape shape, const Vec3& size, const Vec3& scale);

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
