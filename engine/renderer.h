#pragma once
// What an object looks like: a plain shape with a colour, optionally textured, or a node of a
// model file. The engine only holds these values; render/ draws them.
//
// Every shape fills the box `size` (object space) centred on the object's origin: a box is
// that box, a sphere the ellipsoid inside it, a capsule and a cylinder stand along y with
// the x and z of `size` as their width; a plane is the horizontal x-by-z face at the origin,
// facing up; a quad the upright x-by-y face, facing -z (toward the default camera).
// The texture repeats: the game scrolls `textureOffset` to move a conveyor belt.
//
// With `model` set the shape is not drawn: the model is, in the object's space scaled by
// `size`, tinted by `color`. `node` names one node of it, drawn with its children and its own
// transform left to the object, so a scene object moves that part; a name ending in "*" picks
// one of the nodes it starts, per object (a customer's look). Empty draws the whole model as
// authored. A model's clips play from the animator flags of the object or its parent.
// The scene file names the model; whether it loads and holds the node is the program's
// ModelCatalog's to say, at load (Renderer::validate), since the engine reads no model file.

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/service_order.h"
#include "engine/core/world.h"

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
  /// A model file, relative to the program's assets folder ("models/press.glb"); empty draws
  /// the shape.
  std::string model;
  /// The model's node to draw ("Prefix*": one of those nodes, per object); empty draws the
  /// whole model.
  std::string node;

  template <class V>
  void fields(V& v) {
    v("shape", shape);
    v("color", color);
    v("size", size);
    v("texture", texture);
    v("textureOffset", textureOffset);
    v("textureScale", textureScale);
    v("castShadow", castShadow);
    v("model", model);
    v("node", node);
  }

  /// A node without a model, or what the world's ModelCatalog finds wrong with the model.
  std::string validate() const;
};

/// Says whether a model file loads and holds a node; the program provides one (render/'s
/// model library) so that a scene naming a missing or broken model stops at load.
class ModelCatalog {
 public:
  virtual ~ModelCatalog() = default;
  /// Empty when `model` loads and, unless `node` is empty, holds a node of that name;
  /// otherwise one line saying what is wrong, naming the file.
  virtual std::string check(std::string_view model, std::string_view node) = 0;
};

/// The world's catalog of models. Without one (tests of game rules, tools) renderers' models
/// are not looked at when a scene loads.
class Models : public WorldService {
 public:
  explicit Models(World& /*world*/) {}
  int order() const override { return service_order::kModels; }
  std::shared_ptr<ModelCatalog> catalog;
};

inline std::string Renderer::validate() const {
  if (model.empty()) return node.empty() ? std::string() : "node \"" + node + "\" without a model";
  const Models* models = world().findService<Models>();
  if (models == nullptr || models->catalog == nullptr) return {};
  return models->catalog->check(model, node);
}

}  // namespace engine
