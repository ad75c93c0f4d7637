#include "render/shape_mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace render {
namespace {

using engine::RenderShape;
using engine::Vec3;

// A vertex where the vertex shader puts it: a capsule's halves squashed to `ratio`.
Vec3 drawn(const MeshVertex& v, float ratio) {
  Vec3 p(v.position[0], v.position[1], v.position[2]);
  if (v.position[3] != 0.0f) p.y = p.y * ratio + v.position[3] * (0.5f - 0.5f * ratio);
  return p;
}

Vec3 normalOf(const MeshVertex& v) { return Vec3(v.normal[0], v.normal[1], v.normal[2]); }

// Signed volume by the divergence theorem: positive only when every face winds outward and
// the surface is closed. Facets cut the round shapes' volume by a few percent.
float volume(const MeshData& m, float ratio) {
  double v = 0.0;
  for (std::size_t i = 0; i < m.indices.size(); i += 3) {
    const Vec3 a = drawn(m.vertices[m.indices[i]], ratio);
    const Vec3 b = drawn(m.vertices[m.indices[i + 1]], ratio);
    const Vec3 c = drawn(m.vertices[m.indices[i + 2]], ratio);
    v += glm::dot(a, glm::cross(b, c)) / 6.0;
  }
  return static_cast<float>(v);
}

TEST(ShapeMesh, EveryShapeFillsTheUnitBoxWithUnitNormals) {
  for (const RenderShape shape : {RenderShape::Box, RenderShape::Sphere, RenderShape::Capsule,
                                  RenderShape::Cylinder, RenderShape::Plane, RenderShape::Quad}) {
    const MeshData m = buildShapeMesh(shape);
    ASSERT_FALSE(m.indices.empty());
    ASSERT_EQ(m.indices.size() % 3, 0u);
    Vec3 lo(1e9f), hi(-1e9f);
    for (const MeshVertex& v : m.vertices) {
      lo = glm::min(lo, drawn(v, 1.0f));
      hi = glm::max(hi, drawn(v, 1.0f));
      EXPECT_NEAR(glm::length(normalOf(v)), 1.0f, 1e-5f);
    }
    for (const std::uint16_t i : m.indices) ASSERT_LT(i, m.vertices.size());
    const bool flatY = shape == RenderShape::Plane, flatZ = shape == RenderShape::Quad;
    EXPECT_NEAR(lo.x, -0.5f, 1e-5f);
    EXPECT_NEAR(hi.x, 0.5f, 1e-5f);
    EXPECT_NEAR(lo.y, flatY ? 0.0f : -0.5f, 1e-5f);
    EXPECT_NEAR(hi.y, flatY ? 0.0f : 0.5f, 1e-5f);
    EXPECT_NEAR(lo.z, flatZ ? 0.0f : -0.5f, 1e-2f);
    EXPECT_NEAR(hi.z, flatZ ? 0.0f : 0.5f, 1e-2f);
    EXPECT_EQ(m.doubleSided, flatY || flatZ);
  }
}

TEST(ShapeMesh, TrianglesFaceTheWayTheirNormalsPoint) {
  for (const RenderShape shape : {RenderShape::Box, RenderShape::Sphere, RenderShape::Capsule,
                                  RenderShape::Cylinder, RenderShape::Plane, RenderShape::Quad}) {
    const MeshData m = buildShapeMesh(shape);
    for (std::size_t i = 0; i < m.indices.size(); i += 3) {
      const MeshVertex& a = m.vertices[m.indices[i]];
      const MeshVertex& b = m.vertices[m.indices[i + 1]];
      const MeshVertex& c = m.vertices[m.indices[i + 2]];
      // Judged as drawn for a tall capsule, where the band between the halves has an area.
      const Vec3 face =
          glm::cross(drawn(b, 0.4f) - drawn(a, 0.4f), drawn(c, 0.4f) - drawn(a, 0.4f));
      if (glm::length(face) < 1e-7f) continue;  // the poles' slivers
      EXPECT_GT(glm::dot(face, normalOf(a) + normalOf(b) + normalOf(c)), 0.0f)
          << "shape " << static_cast<int>(shape) << " triangle " << i / 3;
    }
  }
}

TEST(ShapeMesh, ClosedShapesEncloseTheirVolume) {
  constexpr float pi = std::numbers::pi_v<float>;
  struct Case {
    RenderShape shape;
    float ratio;
    float expected;
  };
  const Case cases[] = {
      {RenderShape::Box, 1.0f, 1.0f},
      {RenderShape::Sphere, 1.0f, pi / 6.0f},
      {RenderShape::Cylinder, 1.0f, pi / 4.0f},
      // Round ends of radius 0.5 and height 0.5 * ratio each, the rest a cylinder.
      {RenderShape::Capsule, 1.0f, pi / 6.0f},
      {RenderShape::Capsule, 0.4f, pi / 4.0f * 0.6f + pi / 6.0f * 0.4f},
  };
  for (const Case& c : cases) {
    const float v = volume(buildShapeMesh(c.shape), c.ratio);
    EXPECT_NEAR(v, c.expected, c.expected * 0.07f)
        << "shape " << static_cast<int>(c.shape) << " ratio " << c.ratio;
  }
}

TEST(ShapeMesh, FlatShapesFaceUpAndTowardTheDefaultCamera) {
  for (const MeshVertex& v : buildShapeMesh(RenderShape::Plane).vertices)
    EXPECT_EQ(normalOf(v), Vec3(0, 1, 0));
  for (const MeshVertex& v : buildShapeMesh(RenderShape::Quad).vertices)
    EXPECT_EQ(normalOf(v), Vec3(0, 0, -1));
}

}  // namespace
}  // namespace render
