#include "render/shape_mesh.h"

#include <cmath>
#include <map>
#include <numbers>
#include <tuple>

namespace render {
namespace {

using engine::Vec2;
using engine::Vec3;

constexpr int kSegments = 16;
constexpr int kRings = 10;  // from pole to pole, even so a capsule splits at a ring
// Shadows are soft and seen small, so casters are drawn into the shadow map much coarser.
constexpr int kCasterSegments = 8;
constexpr int kCasterRings = 4;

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
    return Vec3(v.position[0], v.position[1] + v.position[3] * 0.25f, v.position[2]);
  };
  auto nor = [&m](std::uint16_t i) {
    const MeshVertex& v = m.vertices[i];
    return Vec3(v.normal[0], v.normal[1], v.normal[2]);
  };
  const Vec3 face = glm::cross(pos(b) - pos(a), pos(c) - pos(a));
  if (glm::dot(face, nor(a) + nor(b) + nor(c)) < 0.0f) std::swap(b, c);
  m.indices.insert(m.indices.end(), {a, b, c});
}

void addQuad(MeshData& m, std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint16_t d) {
  addTriangle(m, a, b, c);
  addTriangle(m, a, c, d);
}

MeshData box() {
  MeshData m;
  struct Face {
    Vec3 n, u, v;
  };
  const Face faces[] = {
      {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
      {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
      {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
  };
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
    const int copies = splitEquator && ring == rings / 2 ? 2 : 1;
    for (int copy = 0; copy < copies; ++copy) {
      const float lat = std::numbers::pi_v<float> * (0.5f - static_cast<float>(ring) / rings);
      const float half = !splitEquator                                            ? 0.0f
                         : (ring < rings / 2 || (ring == rings / 2 && copy == 0)) ? 1.0f
                                                                                  : -1.0f;
      std::vector<std::uint16_t> current;
      for (int s = 0; s <= segments; ++s) {
        const float lon = 2.0f * std::numbers::pi_v<float> * static_cast<float>(s) / segments;
        const Vec3 n(std::cos(lat) * std::cos(lon), std::sin(lat), std::cos(lat) * std::sin(lon));
        const Vec2 uv(static_cast<float>(s) / segments, 1.0f - static_cast<float>(ring) / rings);
        current.push_back(addVertex(m, n * 0.5f, n, uv, half));
      }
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
  std::vector<std::uint16_t> top, bottom;
  for (int s = 0; s <= segments; ++s) {
    const float a = 2.0f * std::numbers::pi_v<float> * static_cast<float>(s) / segments;
    const Vec3 n(std::cos(a), 0.0f, std::sin(a));
    const float u = static_cast<float>(s) / segments;
    top.push_back(addVertex(m, n * 0.5f + Vec3(0, 0.5f, 0), n, {u, 1}));
    bottom.push_back(addVertex(m, n * 0.5f - Vec3(0, 0.5f, 0), n, {u, 0}));
  }
  for (int s = 0; s < segments; ++s) addQuad(m, bottom[s], bottom[s + 1], top[s + 1], top[s]);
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

// Appends `mesh` to `out` with one vertex per distinct position and capsule half: the shadow
// map needs neither normals nor texture seams.
void appendWelded(const MeshData& mesh, engine::RenderShape shape, CasterMesh& out) {
  std::map<std::tuple<float, float, float, float>, std::uint16_t> seen;
  std::vector<std::uint16_t> remap(mesh.vertices.size());
  for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
    const float* p = mesh.vertices[i].position;
    const auto key = std::make_tuple(std::round(p[0] * 1e4f), std::round(p[1] * 1e4f),
                                     std::round(p[2] * 1e4f), p[3]);
    auto [it, added] = seen.try_emplace(key, static_cast<std::uint16_t>(out.vertices.size()));
    if (added) {
      out.vertices.push_back({{p[0], p[1], p[2], p[3]}, static_cast<float>(shape)});
    }
    remap[i] = it->second;
  }
  for (const std::uint16_t index : mesh.indices) out.indices.push_back(remap[index]);
}

}  // namespace

CasterMesh buildCasterMesh() {
  CasterMesh out;
  appendWelded(box(), engine::RenderShape::Box, out);
  appendWelded(sphere(false, kCasterSegments, kCasterRings), engine::RenderShape::Sphere, out);
  appendWelded(sphere(true, kCasterSegments, kCasterRings), engine::RenderShape::Capsule, out);
  appendWelded(cylinder(kCasterSegments), engine::RenderShape::Cylinder, out);
  return out;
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
  return box();
}

}  // namespace render
