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

/// A corner of a shape in the sun's shadow map: where it is, and which shape it belongs to.
struct CasterVertex {
  float position[4];  // x, y, z, capsule half (-1, 0, +1)
  float shape;        // the RenderShape's index
};

/// Every shape that casts a shadow (box, sphere, capsule, cylinder), coarse and without
/// normals, in one mesh: a caster draws the corners of its own shape and collapses the rest,
/// so all casters of a frame take one instanced draw call.
struct CasterMesh {
  std::vector<CasterVertex> vertices;
  std::vector<std::uint16_t> indices;
};
CasterMesh buildCasterMesh();

}  // namespace render
