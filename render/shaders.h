#pragma once
// The renderer's GLSL bodies, in the subset shared by GLSL 3.30 core and GLSL ES 3.00;
// shaderSource() puts the version line in front.

#include <string_view>

namespace render::shaders {

/// Lit, instanced shapes: the vertex layout of MeshVertex, the instances of ShapeInstance.
/// With PULLED_VERTICES defined first, the models' variant that reads its vertices from a
/// texture (render/frame_data.h's size classes).
extern const std::string_view kSceneVertex;
extern const std::string_view kSceneFragment;
/// Soft ground shadows, one instanced quad each (ShadowInstance).
extern const std::string_view kShadowVertex;
extern const std::string_view kShadowFragment;
/// UI and labels: glyphs from the distance-field atlas, rounded rectangles, ellipses, rings.
extern const std::string_view kQuadVertex;
extern const std::string_view kQuadFragment;

}  // namespace render::shaders
