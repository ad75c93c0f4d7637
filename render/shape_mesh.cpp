#include "render/shape_mesh.h"

#include <cmath>
#include <numbers>

namespace render {
namespace {

using engine::Vec2;
using engine::Vec3;

constexpr int kSegments = 16;
constexpr int kRings = 10;  // from pole to pole, even so a capsule splits at a ring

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
MeshData sphere(bool splitEquator) {
  MeshData m;
  std::vector<std::uint16_t> previous;
  for (int ring = 0; ring <= kRings; ++ring) {
    const int copies = splitEquator && ring == kRings / 2 ? 2 : 1;
    for (int copy = 0; copy < copies; ++copy) {
      const float lat = std::numbers::pi_v<float> * (0.5f - static_cast<float>(ring) / kRings);
      const float half = !splitEquator                                              ? 0.0f
                         : (ring < kRings / 2 || (ring == kRings / 2 && copy == 0)) ? 1.0f
                                                                                    : -1.0f;
      std::vector<std::uint16_t> current;
      for (int s = 0; s <= kSegments; ++s) {
        const float lon = 2.0f * std::numbers::pi_v<float> * static_cast<float>(s) / kSegments;
        const Vec3 n(std::cos(lat) * std::cos(lon), std::sin(lat), std::cos(lat) * std::sin(lon));
        const Vec2 uv(static_cast<float>(s) / kSegments, 1.0f - static_cast<float>(ring) / kRings);
        current.push_back(addVertex(m, n * 0.5f, n, uv, half));
      }
      if (!previous.empty()) {
        for (int s = 0; s < kSegments; ++s) {
          // Pole rings collapse to a point: one triangle per segment there.
          if (ring == 1) {
            addTriangle(m, previous[s], current[s + 1], current[s]);
          } else if (ring == kRings) {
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

MeshData cylinder() {
  MeshData m;
  std::vector<std::uint16_t> top, bottom;
  for (int s = 0; s <= kSegments; ++s) {
    const float a = 2.0f * std::numbers::pi_v<float> * static_cast<float>(s) / kSegments;
    const Vec3 n(std::cos(a), 0.0f, std::sin(a));
    const float u = static_cast<float>(s) / kSegments;
    top.push_back(addVertex(m, n * 0.5f + Vec3(0, 0.5f, 0), n, {u, 1}));
    bottom.push_back(addVertex(m, n * 0.5f - Vec3(0, 0.5f, 0), n, {u, 0}));
  }
  for (int s = 0; s < kSegments; ++s) addQuad(m, bottom[s], bottom[s + 1], top[s + 1], top[s]);
  for (const float y : {0.5f, -0.5f}) {
    const Vec3 n(0, y > 0 ? 1.0f : -1.0f, 0);
    const auto centre = addVertex(m, Vec3(0, y, 0), n, {0.5f, 0.5f});
    std::vector<std::uint16_t> rim;
    for (int s = 0; s <= kSegments; ++s) {
      const float a = 2.0f * std::numbers::pi_v<float> * static_cast<float>(s) / kSegments;
      const Vec2 xz(std::cos(a) * 0.5f, std::sin(a) * 0.5f);
      rim.push_back(addVertex(m, Vec3(xz.x, y, xz.y), n, xz + Vec2(0.5f)));
    }
    for (int s = 0; s < kSegments; ++s) addTriangle(m, centre, rim[s], rim[s + 1]);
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

}  // namespace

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
