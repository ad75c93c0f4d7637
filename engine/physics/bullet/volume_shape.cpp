#include "engine/physics/bullet/volume_shape.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Smallest size kept, so that objects scaled to zero (items that pop in) stay valid shapes.
constexpr float kMinSize = 1e-4f;

float atLeastMin(float v) { return std::max(std::abs(v), kMinSize); }

}  // namespace

ShapeSize worldShapeSize(Shape shape, const Vec3& size, const Vec3& scale) {
  const Vec3 s = glm::abs(scale);
  switch (shape) {
    case Shape::Box:
      return {shape, Vec3(atLeastMin(0.5f * size.x * s.x), atLeastMin(0.5f * size.y * s.y),
                          atLeastMin(0.5f * size.z * s.z))};
    case Shape::Sphere:
      return {shape, Vec3(atLeastMin(0.5f * size.x * std::max({s.x, s.y, s.z})), 0.0f, 0.0f)};
    case Shape::Capsule: {
      const float radius = atLeastMin(0.5f * size.x * std::max(s.x, s.z));
      const float half = std::max(0.5f * std::abs(size.y) * s.y - radius, 0.0f);
      return {shape, Vec3(radius, half, 0.0f)};
    }
  }
  return {};
}

bool VolumeShape::set(const ShapeSize& size) {
  const bool kindChanged = empty() || size.shape != size_.shape;
  size_ = size;
  switch (size.shape) {
    case Shape::Box: {
      auto& box = shape_.emplace<btBoxShape>(btVector3(size.dims.x, size.dims.y, size.dims.z));
      // No rounding margin: box-box and sphere-box tests use the full extents, and a capsule
      // against the box then meets its true edges and corners.
      box.setMargin(0.0f);
      break;
    }
    case Shape::Sphere: shape_.emplace<btSphereShape>(size.dims.x); break;
    case Shape::Capsule: shape_.emplace<btCapsuleShape>(size.dims.x, 2.0f * size.dims.y); break;
  }
  return kindChanged;
}

btCollisionShape* VolumeShape::get() {
  return std::visit(
      [](auto& s) -> btCollisionShape* {
        if constexpr (std::is_same_v<std::decay_t<decltype(s)>, std::monostate>) {
          return nullptr;
        } else {
          return &s;
        }
      },
      shape_);
}

}  // namespace engine
