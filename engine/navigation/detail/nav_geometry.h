#pragma once
// The triangles the navmesh is baked from: every static, solid, active volume of a world.

#include <vector>

#include "engine/core/math.h"

namespace engine {

class World;

struct NavGeometry {
  /// x, y, z per vertex, in world space.
  std::vector<float> vertices;
  /// Three vertex indices per triangle, wound so that (b - a) x (c - a) points out of the
  /// solid.
  std::vector<int> triangles;

  int vertexCount() const { return static_cast<int>(vertices.size() / 3); }
  int triangleCount() const { return static_cast<int>(triangles.size() / 3); }
  Vec3 vertex(int i) const {
    const float* v = &vertices[static_cast<std::size_t>(i) * 3];
    return Vec3(v[0], v[1], v[2]);
  }

  /// Adds a box of full extents `size` around `center`, both in the space `toWorld` maps
  /// from, as 12 triangles.
  void addBox(const Mat4& toWorld, const Vec3& center, const Vec3& size);
};

/// Collects the volumes of objects that are static, active, not templates and not being
/// destroyed, whose Volume is enabled and not a trigger. Spheres and capsules are taken as
/// their bounding boxes.
NavGeometry gatherStaticGeometry(const World& world);

}  // namespace engine
