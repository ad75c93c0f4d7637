#include "engine/physics/bullet/volume_shape.h"

#include <type_traits>

namespace engine {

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
