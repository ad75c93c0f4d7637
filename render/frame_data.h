#pragma once
// What one frame draws, gathered from the world on the CPU and handed to the GL backend as
// it is: per-mesh instance arrays (the shapes, then the models' meshes), the sun's shadow
// casters, and two quad lists (labels in the scene, and the screen's UI in window pixels).
// Keeping this step free of GL is what lets tests check batching and layout without a context.

#include <vector>

#include "engine/core/math.h"
#include "engine/renderer.h"

namespace render {

class ModelLibrary;

inline constexpr int kShapeCount = 6;
/// The sun's shadow map is this many texels on a side.
inline constexpr int kShadowMapTexels = 1024;

inline constexpr int shapeIndex(engine::RenderShape s) { return static_cast<int>(s); }

/// Models' meshes are drawn by size class rather than one batch each: every mesh whose
/// triangle list has at most modelBucketVertices(b) vertices goes to batch kShapeCount + b,
/// and its instances read their own vertices from the library's packed array, where each
/// mesh is padded with empty triangles to its class's size. So a frame's draw calls do not
/// grow with the number of different models it shows.
inline constexpr int kModelBuckets = 16;
inline constexpr int kBatchCount = kShapeCount + kModelBuckets;
/// Each class is half as big again as the one before (whole triangles), so padding stays
/// under half of what an instance draws.
inline constexpr int modelBucketVertices(int bucket) {
  int triangles = 16;
  for (int b = 0; b < bucket; ++b) triangles += (triangles + 1) / 2;
  return 3 * triangles;
}
/// The batch for a mesh of `vertices` triangle-list vertices; -1 beyond the largest class.
inline constexpr int modelBatch(int vertices) {
  for (int b = 0; b < kModelBuckets; ++b) {
    if (vertices <= modelBucketVertices(b)) return kShapeCount + b;
  }
  return -1;
}

/// One drawn copy of a shape, laid out as the vertex shader reads it.
struct ShapeInstance {
  engine::Mat4 model{1.0f};      // unit shape to world: the object's transform times its size
  engine::Vec4 normalMatrix[3];  // columns of the inverse transpose of model's 3x3 (xyz)
  engine::Vec4 color{1.0f};
  engine::Vec4 uvTransform{1.0f, 1.0f, 0.0f, 0.0f};  // scale.xy, offset.xy
  /// x: capsule width / height, y: texture layer, z: how far the surface is drawn toward
  /// the eye (world units; flat pads lying on another surface win its depth test), w: a
  /// model mesh's first packed vertex.
  engine::Vec4 params{1.0f, -1.0f, 0.0f, 0.0f};
};
static_assert(sizeof(ShapeInstance) == 160);

/// One object in the sun's shadow map: all casting shapes go in one draw call.
struct ShadowCaster {
  engine::Mat4 model{1.0f};
  engine::Vec4 params{1.0f, 0.0f, 0.0f, 0.0f};  // capsule width / height, shape index
};
static_assert(sizeof(ShadowCaster) == 80);

/// The sun's view for the shadow map: an orthographic box over the floor the camera sees.
struct SunView {
  /// World to the shadow map's clip space.
  engine::Mat4 viewProjection{1.0f};
  /// The size of one shadow-map texel on the ground (world units).
  float texelSize = 0.0f;
};

/// How a UI quad's fragments are coloured.
enum class QuadMode { Glyph = 0, RoundedRect = 1, Ellipse = 2, Ring = 3, Button = 4 };

/// One corner of a UI quad (window pixels, or world units for labels in the scene).
struct QuadVertex {
  engine::Vec3 position{0.0f};
  /// Glyph: atlas coordinates. Shapes: the corner in the shape's own units, from its centre.
  engine::Vec2 uv{0.0f};
  engine::Vec4 color{1.0f};
  /// x: QuadMode. Glyph: y outline width (distance units). Rounded rect, ellipse and button:
  /// y, z half size, w corner radius. Ring: y radius, z half thickness, w the part of it
  /// drawn, clockwise from the top (0: all of it).
  engine::Vec4 params{0.0f};
  /// Labels in the scene that face the camera: the label's origin (xyz) and w 1. Such a quad
  /// takes its depth from its origin, so it is hidden only by what stands in front of that.
  /// Button: x the lip's height under the face, y how far the face has sunk onto it.
  engine::Vec4 anchor{0.0f};
};
static_assert(sizeof(QuadVertex) == 68);

struct FrameData {
  int width = 0;
  int height = 0;
  engine::Vec4 clearColor{0.55f, 0.75f, 0.95f, 1.0f};
  /// Where the models' meshes come from (null: the world has no model library).
  ModelLibrary* models = nullptr;
  /// False when the world has no camera: only the screen's UI is drawn.
  bool hasCamera = false;
  engine::Mat4 viewProjection{1.0f};
  /// Instances by batch: shapeIndex() for the shapes, modelBatch() for models' meshes.
  std::vector<std::vector<ShapeInstance>> opaque =
      std::vector<std::vector<ShapeInstance>>(kBatchCount);
  /// Colours with alpha below 1, each mesh's sorted far to near.
  std::vector<std::vector<ShapeInstance>> transparent =
      std::vector<std::vector<ShapeInstance>>(kBatchCount);
  /// The followed character (the object tagged "Player" and everything under it), by mesh:
  /// drawn after the rest of the opaque scene, and as a flat silhouette where it is hidden.
  std::vector<std::vector<ShapeInstance>> outlined =
      std::vector<std::vector<ShapeInstance>>(kBatchCount);
  /// The shapes in the sun's shadow map (all in one draw call).
  std::vector<ShadowCaster> casters;
  /// The models' meshes in the sun's shadow map, by mesh as `opaque` (the shapes' lists stay
  /// empty).
  std::vector<std::vector<ShapeInstance>> meshCasters =
      std::vector<std::vector<ShapeInstance>>(kBatchCount);
  SunView sun;
  engine::Vec3 eye{0.0f};
  /// Labels and panels in the scene, far to near, four vertices a quad.
  std::vector<QuadVertex> worldQuads;
  /// The screen's UI in drawing order, in window pixels from the top-left.
  std::vector<QuadVertex> screenQuads;

  /// Empties every list and keeps the buffers.
  void clear() {
    for (auto& v : opaque) v.clear();
    for (auto& v : transparent) v.clear();
    for (auto& v : outlined) v.clear();
    for (auto& v : meshCasters) v.clear();
    casters.clear();
    worldQuads.clear();
    screenQuads.clear();
    hasCamera = false;
  }
  /// Makes room in every per-mesh list for mesh batch `batch`.
  void reserveBatch(std::size_t batch) {
    if (batch < opaque.size()) return;
    for (auto* lists : {&opaque, &transparent, &outlined, &meshCasters}) lists->resize(batch + 1);
  }
  std::size_t instanceCount() const {
    std::size_t n = 0;
    for (const auto& v : opaque) n += v.size();
    for (const auto& v : transparent) n += v.size();
    for (const auto& v : outlined) n += v.size();
    return n;
  }
};

}  // namespace render
