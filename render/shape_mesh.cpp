/*
 * Builds two families of unit shapes: meshes with normals and texture coordinates for drawing, and
 * coarse ones of bare corners for the shadow map. The drawing builders first add vertices through
 * addVertex, then join the returned indices through addTriangle, which reads those vertices back
 * to settle the winding. The shadow shapes have no normals to judge by, so their index order is
 * written out by hand. In both families a capsule is a sphere whose vertices also carry the half
 * they belong to.
 */
#include "render/shape_mesh.h"

#include <array>
#include <cmath>
#include <numbers>

namespace render {
namespace {

using engine::Vec2;
using engine::Vec3;

constexpr int kSegments = 16;
constexpr int kRings = 10;  // from pole to pole, even so a capsule splits at a ring
// Casters go round in eight steps: shadows are soft and seen small.
constexpr int kCasterSegments = 8;

// Returns the new vertex's index for the triangles to use. Indices are 16 bits wide, so a mesh may
// hold at most 65536 vertices; the capsule, with 12 rings of 17, has 204.
std::uint16_t addVertex(MeshData& m, const Vec3& p, const Vec3& n, const Vec2& uv,
                        float half = 0.0f) {
  m.vertices.push_back({{p.x, p.y, p.z, half}, {n.x, n.y, n.z}, {uv.x, uv.y}});
  return static_cast<std::uint16_t>(m.vertices.size() - 1);
}

// Appends a triangle wound so that its face points the way its vertices' normals do. A
// capsule's halves are judged moved apart, as drawn, so the band between them winds right.
void addTriangle(MeshData& m, std::uint16_t a, std::uint16_t b, std::uint16_t c) {
  auto pos = [&m](std::uint16_t i) {
    const MeshVertex& v = m.vertices[i];
    // Both equator rings lie at y = 0, so without this shift the band between them would have no
    // area and no facing. A quarter up and a quarter down gives it a height of 0.5.
    return Vec3(v.position[0], v.position[1] + v.position[3] * 0.25f, v.position[2]);
  };
  auto nor = [&m](std::uint16_t i) {
    const MeshVertex& v = m.vertices[i];
    return Vec3(v.normal[0], v.normal[1], v.normal[2]);
  };
  const Vec3 face = glm::cross(pos(b) - pos(a), pos(c) - pos(a));
  // Callers may pass the corners in either order; swapping two of them reverses the facing. This
  // reads the vertices' normals, so they must be in the mesh already.
  if (glm::dot(face, nor(a) + nor(b) + nor(c)) < 0.0f) std::swap(b, c);
  m.indices.insert(m.indices.end(), {a, b, c});
}

// The corners must go round the outline in order, since a to c is the diagonal both triangles
// share.
void addQuad(MeshData& m, std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint16_t d) {
  addTriangle(m, a, b, c);
  addTriangle(m, a, c, d);
}

MeshData box() {
  MeshData m;
  struct Face {
    Vec3 n, u, v;
  };
  // u and v are the directions in which the texture coordinates rise. In each row u x v = n, so a
  // picture is not mirrored when seen from outside.
  const Face faces[] = {
      {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
      {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
      {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
  };
  // Each face gets its own four vertices, 24 in all, because a corner needs a different normal and
  // texture place on each of its three faces.
  for (const Face& f : faces) {
    const Vec3 c = f.n * 0.5f;
    const auto a = addVertex(m, c - f.u * 0.5f - f.v * 0.5f, f.n, {0, 0});
    const auto b = addVertex(m, c + f.u * 0.5f - f.v * 0.5f, f.n, {1, 0});
    const auto cc = addVertex(m, c + f.u * 0.5f + f.v * 0.5f, f.n, {1, 1});
    const auto d = addVertex(m, c - f.u * 0.5f + f.v * 0.5f, f.n, {0, 1});
    addQuad(m, a, b, cc, d);
  }
  return m;
}

// Rings of a sphere of radius 0.5 from the north pole down; with `splitEquator` the equator
// ring is made twice, once for each half of a capsule.
MeshData sphere(bool splitEquator, int segments = kSegments, int rings = kRings) {
  MeshData m;
  std::vector<std::uint16_t> previous;
  for (int ring = 0; ring <= rings; ++ring) {
    // With 10 rings, ring 5 is made twice. The quads joining the two copies are flat here and
    // become the capsule's straight wall once its halves move apart.
    const int copies = splitEquator && ring == rings / 2 ? 2 : 1;
    for (int copy = 0; copy < copies; ++copy) {
      // Ring 0 is at +90 degrees, ring 5 at 0 and ring 10 at -90.
      const float lat = std::numbers::pi_v<float> * (0.5f - static_cast<float>(ring) / rings);
      const float half = !splitEquator                                            ? 0.0f
                         : (ring < rings / 2 || (ring == rings / 2 && copy == 0)) ? 1.0f
                                                                                  : -1.0f;
      std::vector<std::uint16_t> current;
      // The last column lies where the first does but has u = 1 instead of 0; sharing one vertex
      // would squeeze the whole texture backwards into the last segment.
      for (int s = 0; s <= segments; ++s) {
        const float lon = 2.0f * std::numbers::pi_v<float> * static_cast<float>(s) / segments;
        const Vec3 n(std::cos(lat) * std::cos(lon), std::sin(lat), std::cos(lat) * std::sin(lon));
        const Vec2 uv(static_cast<float>(s) / segments, 1.0f - static_cast<float>(ring) / rings);
        current.push_back(addVertex(m, n * 0.5f, n, uv, half));
      }
      // The first ring has nothing above it to join. From then on each ring is tied to the one
      // made just before, which for the second equator copy is the first copy.
      if (!previous.empty()) {
        for (int s = 0; s < segments; ++s) {
          // Pole rings collapse to a point: one triangle per segment there.
          if (ring == 1) {
            addTriangle(m, previous[s], current[s + 1], current[s]);
          } else if (ring == rings) {
            addTriangle(m, previous[s], previous[s + 1], current[s]);
          } else {
            addQuad(m, previous[s], previous[s + 1], current[s + 1], current[s]);
          }
        }
      }
      previous = std::move(current);
    }
  }
  return m;
}

MeshData cylinder(int segments = kSegments) {
  MeshData m;
  // The side has rims of its own, apart from the caps' below, because its normals point outwards
  // and theirs up or down.
  std::vector<std::uint16_t> top, bottom;
  for (int s = 0; s <= segments; ++s) {
    const float a = 2.0f * std::numbers::pi_v<float> * static_cast<float>(s) / segments;
    const Vec3 n(std::cos(a), 0.0f, std::sin(a));
    const float u = static_cast<float>(s) / segments;
    top.push_back(addVertex(m, n * 0.5f + Vec3(0, 0.5f, 0), n, {u, 1}));
    bottom.push_back(addVertex(m, n * 0.5f - Vec3(0, 0.5f, 0), n, {u, 0}));
  }
  for (int s = 0; s < segments; ++s) addQuad(m, bottom[s], bottom[s + 1], top[s + 1], top[s]);
  // One loop serves both caps: addTriangle turns the lower one over by its normal.
  for (const float y : {0.5f, -0.5f}) {
    const Vec3 n(0, y > 0 ? 1.0f : -1.0f, 0);
    const auto centre = addVertex(m, Vec3(0, y, 0), n, {0.5f, 0.5f});
    std::vector<std::uint16_t> rim;
    for (int s = 0; s <= segments; ++s) {
      const float a = 2.0f * std::numbers::pi_v<float> * static_cast<float>(s) / segments;
      const Vec2 xz(std::cos(a) * 0.5f, std::sin(a) * 0.5f);
      rim.push_back(addVertex(m, Vec3(xz.x, y, xz.y), n, xz + Vec2(0.5f)));
    }
    for (int s = 0; s < segments; ++s) addTriangle(m, centre, rim[s], rim[s + 1]);
  }
  return m;
}

// The sheet lies through the middle of the unit box, not on one of its sides; n should be u x v
// for the texture to read the right way round from the front.
MeshData flat(const Vec3& n, const Vec3& u, const Vec3& v) {
  MeshData m;
  m.doubleSided = true;
  const auto a = addVertex(m, -u * 0.5f - v * 0.5f, n, {0, 0});
  const auto b = addVertex(m, u * 0.5f - v * 0.5f, n, {1, 0});
  const auto c = addVertex(m, u * 0.5f + v * 0.5f, n, {1, 1});
  const auto d = addVertex(m, -u * 0.5f + v * 0.5f, n, {0, 1});
  addQuad(m, a, b, c, d);
  return m;
}

}  // namespace

CasterShape buildCasterShape(engine::RenderShape shape) {
  CasterShape m;
  constexpr float kPi = std::numbers::pi_v<float>;
  auto corner = [&m](const Vec3& p, float half) {
    m.corners.emplace_back(p, half);
    return static_cast<std::uint16_t>(m.corners.size() - 1);
  };
  auto around = [](int s) {
    const float a = 2.0f * kPi * static_cast<float>(s) / kCasterSegments;
    return Vec2(std::cos(a), std::sin(a)) * 0.5f;
  };
  // Wraps within a ring of eight, so s = 8 is the first corner again. Without texture coordinates
  // the seam needs no second column.
  auto next = [](std::uint16_t first, int s) {
    return static_cast<std::uint16_t>(first + s % kCasterSegments);
  };
  switch (shape) {
    case engine::RenderShape::Box: {
      // The bits of k choose the sides: 1 for x, 2 for y, 4 for z. Corner 6 is thus (-0.5, 0.5,
      // 0.5), and the index table relies on this numbering.
      for (int k = 0; k < 8; ++k)
        corner(Vec3(k & 1 ? 0.5f : -0.5f, k & 2 ? 0.5f : -0.5f, k & 4 ? 0.5f : -0.5f), 0.0f);
      // Two triangles for each face: -x, +x, -y, +y, -z, +z.
      m.indices = {0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3, 0, 4, 5, 0, 5, 1,
                   2, 3, 7, 2, 7, 6, 0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5};
      break;
    }
    case engine::RenderShape::Cylinder: {
      const std::uint16_t top = corner(Vec3(0.0f, 0.5f, 0.0f), 0.0f);
      const std::uint16_t bottom = corner(Vec3(0.0f, -0.5f, 0.0f), 0.0f);
      // Must be read before the loop adds the ring, as next() counts from the ring's first corner.
      const auto upper = static_cast<std::uint16_t>(m.corners.size());
      for (int s = 0; s < kCasterSegments; ++s) corner(Vec3(around(s).x, 0.5f, around(s).y), 0.0f);
      const auto lower = static_cast<std::uint16_t>(m.corners.size());
      for (int s = 0; s < kCasterSegments; ++s) corner(Vec3(around(s).x, -0.5f, around(s).y), 0.0f);
      for (int s = 0; s < kCasterSegments; ++s) {
        m.indices.insert(m.indices.end(), {top, next(upper, s), next(upper, s + 1)});
        m.indices.insert(m.indices.end(), {bottom, next(lower, s + 1), next(lower, s)});
        m.indices.insert(m.indices.end(), {next(lower, s), next(lower, s + 1), next(upper, s + 1),
                                           next(lower, s), next(upper, s + 1), next(upper, s)});
      }
      break;
    }
    case engine::RenderShape::Sphere:
    case engine::RenderShape::Capsule: {
      const bool capsule = shape == engine::RenderShape::Capsule;
      // No ring lies on the equator, so each belongs to one half of a capsule. The band from 25 to
      // -25 degrees is the one that stretches. At 25 degrees a ring has radius 0.453 and height
      // 0.211.
      constexpr std::array<float, 4> kLatitudes{65.0f, 25.0f, -25.0f, -65.0f};
      const std::uint16_t north = corner(Vec3(0.0f, 0.5f, 0.0f), capsule ? 1.0f : 0.0f);
      std::array<std::uint16_t, 4> ring{};
      for (int r = 0; r < 4; ++r) {
        ring[r] = static_cast<std::uint16_t>(m.corners.size());
        const float lat = kLatitudes[r] * kPi / 180.0f;
        const float half = capsule ? (lat > 0.0f ? 1.0f : -1.0f) : 0.0f;
        for (int s = 0; s < kCasterSegments; ++s) {
          const Vec2 a = around(s) * std::cos(lat);
          corner(Vec3(a.x, 0.5f * std::sin(lat), a.y), half);
        }
      }
      const std::uint16_t south = corner(Vec3(0.0f, -0.5f, 0.0f), capsule ? -1.0f : 0.0f);
      for (int s = 0; s < kCasterSegments; ++s) {
        m.indices.insert(m.indices.end(), {north, next(ring[0], s), next(ring[0], s + 1)});
        // Four rings have three bands between them; the poles close the ends with single
        // triangles.
        for (int r = 0; r < 3; ++r) {
          const std::uint16_t a = next(ring[r], s), b = next(ring[r], s + 1);
          const std::uint16_t c = next(ring[r + 1], s + 1), d = next(ring[r + 1], s);
          m.indices.insert(m.indices.end(), {a, b, c, a, c, d});
        }
        m.indices.insert(m.indices.end(), {south, next(ring[3], s + 1), next(ring[3], s)});
      }
      break;
    }
    case engine::RenderShape::Plane:
    case engine::RenderShape::Quad: break;
  }
  return m;
}

MeshData buildShapeMesh(engine::RenderShape shape) {
  switch (shape) {
    case engine::RenderShape::Box: return box();
    case engine::RenderShape::Sphere: return sphere(false);
    case engine::RenderShape::Capsule: return sphere(true);
    case engine::RenderShape::Cylinder: return cylinder();
    case engine::RenderShape::Plane: return flat({0, 1, 0}, {1, 0, 0}, {0, 0, -1});
    case engine::RenderShape::Quad: return flat({0, 0, -1}, {-1, 0, 0}, {0, 1, 0});
  }
  // Reached only by a value outside the listed shapes, which is then drawn as a box.
  return box();
}

}  // namespace render
