#pragma once
// The unit meshes of the renderer's shapes, each filling the box [-0.5, 0.5]^3 as
// engine/renderer.h describes (a plane and a quad are flat). Every triangle winds so that
// (b - a) x (c - a) points out of the surface.
//
// The capsule is a sphere cut at its equator: vertex w is +1 on the upper half and -1 on the
// lower one, and the vertex shader moves the halves apart so that the ends stay round
// however tall the capsule is drawn.

#include <cstdint>
#include <vector>

#include "engine/core/math.h"
#include "engine/renderer.h"

namespace render {

struct MeshVertex {
  float position[4];  // x, y, z, capsule half (-1, 0, +1)
  float normal[3];
  float uv[2];
};

struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<std::uint16_t> indices;
  /// Flat shapes are seen from both sides, so they are drawn without face culling.
  bool doubleSided = false;
};

/// The mesh of `shape`.
MeshData buildShapeMesh(engine::RenderShape shape);

/// A shape as the sun's shadow map draws it: coarse (shadows are soft and seen small), with
/// no normals, and corners that carry which half of a capsule they belong to (w: +1 upper,
/// -1 lower, 0 neither).
struct CasterShape {
  std::vector<engine::Vec4> corners;
  std::vector<std::uint16_t> indices;
};

/// The coarse shape of `shape` for the shadow map: a box's 8 corners, an octagonal cylinder,
/// and an 8 by 4 sphere (a capsule's halves split at its equator). Planes and quads cast
/// nothing and have none.
CasterShape buildCasterShape(engine::RenderShape shape);

}  // namespace render
