#include "engine/physics/detail/shape_size.h"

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

}  // namespace engine
