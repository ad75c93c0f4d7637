#pragma once
// The world size of a volume's shape: what a backend makes its collision shape from.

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
/// radius; sizes never reach zero, so that a shape stays valid while its object pops in from
/// nothing.
ShapeSize worldShapeSize(Shape shape, const Vec3& size, const Vec3& scale);

}  // namespace engine
