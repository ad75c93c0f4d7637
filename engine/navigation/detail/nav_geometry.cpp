/*
 * Turns a world's static solid volumes into one triangle list. The gathering function walks the
 * objects, reduces each accepted shape to a box and has the geometry append it in world space.
 * Boxes share the two growing arrays but no vertices.
 */
#include "engine/navigation/detail/nav_geometry.h"

#include <algorithm>
#include <array>

#include "engine/core/world.h"
#include "engine/physics/volume.h"

namespace engine {
namespace {

// The box a shape fills, in its object's own space.
Vec3 boundingSize(const Volume& volume) {
  const Vec3& s = volume.size();
  switch (volume.shape()) {
    case Shape::Box: return s;
    case Shape::Sphere: return Vec3(s.x);
    // The height is raised to at least the width: a size with x 1 and y 0.5 gives a 1 by 1 by 1
    // box.
    case Shape::Capsule: return Vec3(s.x, std::max(s.y, s.x), s.x);
  }
  return s;
}

bool isSolidStatic(const Object& object, const Volume& volume) {
  return object.isStatic() && object.activeInHierarchy() && !object.isTemplate() &&
         !object.destroyPending() && volume.enabled() && !volume.isTrigger();
}

}  // namespace

void NavGeometry::addBox(const Mat4& toWorld, const Vec3& center, const Vec3& size) {
  // Taken before the corners are appended, so it is the index of this box's first one: in a second
  // box, corner 3 is vertex 11.
  const int base = vertexCount();
  const Vec3 half = size * 0.5f;
  // Corner i has bit 0 for +x, bit 1 for +y, bit 2 for +z.
  for (int i = 0; i < 8; ++i) {
    const Vec3 local = center + Vec3((i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y,
                                     (i & 4) ? half.z : -half.z);
    const Vec4 p = toWorld * Vec4(local, 1.0f);
    vertices.insert(vertices.end(), {p.x, p.y, p.z});
  }
  struct Face {
    Vec3 outward;
    std::array<int, 4> corners;
  };
  // Corners run around each face's edge, so splitting along the first and third covers it; their
  // turning direction need not agree between faces.
  static const std::array<Face, 6> kFaces{{
      {Vec3(-1, 0, 0), {0, 2, 6, 4}},
      {Vec3(1, 0, 0), {1, 3, 7, 5}},
      {Vec3(0, -1, 0), {0, 1, 5, 4}},
      {Vec3(0, 1, 0), {2, 3, 7, 6}},
      {Vec3(0, 0, -1), {0, 1, 3, 2}},
      {Vec3(0, 0, 1), {4, 5, 7, 6}},
  }};
  auto corner = [&](int i) { return vertex(base + i); };
  for (const Face& face : kFaces) {
    // Winding is fixed per face from the world-space result, so mirrored scales stay right:
    // the face's outward normal always has a positive dot with M * outward.
    const Vec3 out = Vec3(toWorld * Vec4(face.outward, 0.0f));
    const auto& c = face.corners;
    const Vec3 normal = glm::cross(corner(c[1]) - corner(c[0]), corner(c[2]) - corner(c[0]));
    // Untransformed, the -x face's corners 0, 2, 6 give a normal along +x, against its outward
    // direction, so the triangle is stored as 0, 6, 2.
    const bool flip = glm::dot(normal, out) < 0.0f;
    for (const std::array<int, 3>& tri :
         {std::array<int, 3>{c[0], c[1], c[2]}, std::array<int, 3>{c[0], c[2], c[3]}}) {
      triangles.push_back(base + tri[0]);
      triangles.push_back(base + (flip ? tri[2] : tri[1]));
      triangles.push_back(base + (flip ? tri[1] : tri[2]));
    }
  }
}

NavGeometry gatherStaticGeometry(const World& world) {
  NavGeometry geometry;
  world.forEachObject([&](const Object& object) {
    if (!object.isStatic()) return;
    bool any = false;
    Mat4 toWorld(1.0f);
    for (const auto& component : object.components()) {
      const auto* volume = detail::componentCast<const Volume>(component.get());
      if (volume == nullptr || !isSolidStatic(object, *volume)) continue;
      // The matrix is fetched once per object, at its first accepted volume, and reused for its
      // others.
      if (!any) toWorld = object.localToWorld();
      any = true;
      geometry.addBox(toWorld, volume->center(), boundingSize(*volume));
    }
  });
  return geometry;
}

}  // namespace engine
