#pragma once
// The renderer's GLSL bodies, in the subset shared by GLSL 3.30 core and GLSL ES 3.00;
// shaderSource() puts the version line in front.

#include <string_view>

namespace render::shaders {

/// Lit, instanced shapes: the vertex layout of MeshVertex, the instances of ShapeInstance;
/// the sun's light is looked up in the shadow map.
extern const std::string_view kSceneVertex;
extern const std::string_view kSceneFragment;
/// The same shapes in one flat colour (the outline of a hidden character).
extern const std::string_view kSilhouetteFragment;
/// The same shapes, each instance in a colour of its own number (tests of what is seen).
extern const std::string_view kIdFragment;
/// The shadow map, depth only: the shapes' corners placed in the world on the CPU.
extern const std::string_view kCasterVertex;
/// A model's mesh in the shadow map: MeshVertex corners, ShapeInstance instances.
extern const std::string_view kMeshCasterVertex;
extern const std::string_view kCasterFragment;
/// UI and labels: glyphs from the distance-field atlas, rounded rectangles, ellipses, rings.
extern const std::string_view kQuadVertex;
extern const std::string_view kQuadFragment;

}  // namespace render::shaders
