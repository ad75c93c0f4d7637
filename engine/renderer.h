#pragma once
// What an object looks like: a plain shape with a colour, optionally textured. The engine
// only holds these values; render/ draws them.
//
// Every shape fills the box `size` (object space) centred on the object's origin: a box is
// that box, a sphere the ellipsoid inside it, a capsule and a cylinder stand along y with
// the x and z of `size` as their width; a plane is the horizontal x-by-z face at the origin,
// facing up; a quad the upright x-by-y face, facing -z (toward the default camera).
// The texture repeats: the game scrolls `textureOffset` to move a conveyor belt.

#include <array>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

enum class RenderShape { Box, Sphere, Capsule, Cylinder, Plane, Quad };

constexpr std::array<std::string_view, 6> enumNames(RenderShape) {
  return {"box", "sphere", "capsule", "cylinder", "plane", "quad"};
}

class Renderer : public Component {
 public:
  static constexpr std::string_view kTypeName = "Renderer";

  RenderShape shape = RenderShape::Box;
  Vec4 color{1.0f};
  Vec3 size{1.0f};
  /// The texture's name for the renderer; empty draws the plain colour.
  std::string texture;
  /// Texture coordinates are uv * textureScale + textureOffset.
  Vec2 textureOffset{0.0f};
  Vec2 textureScale{1.0f};
  bool castShadow = true;

  template <class V>
  void fields(V& v) {
    v("shape", shape);
    v("color", color);
    v("size", size);
    v("texture", texture);
    v("textureOffset", textureOffset);
    v("textureScale", textureScale);
    v("castShadow", castShadow);
  }
};

}  // namespace engine
