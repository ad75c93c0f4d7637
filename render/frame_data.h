#pragma once
// What one frame draws, gathered from the world on the CPU and handed to the GL backend as
// it is: per-shape instance arrays, ground shadows, and two quad lists (labels in the scene,
// and the screen's UI in window pixels). Keeping this step free of GL is what lets tests
// check batching and layout without a context.

#include <array>
#include <vector>

#include "engine/core/math.h"
#include "engine/renderer.h"

namespace render {

inline constexpr int kShapeCount = 6;

inline constexpr int shapeIndex(engine::RenderShape s) { return static_cast<int>(s); }

/// One drawn copy of a shape, laid out as the vertex shader reads it.
struct ShapeInstance {
  engine::Mat4 model{1.0f};      // unit shape to world: the object's transform times its size
  engine::Vec4 normalMatrix[3];  // columns of the inverse transpose of model's 3x3 (xyz)
  engine::Vec4 color{1.0f};
  engine::Vec4 uvTransform{1.0f, 1.0f, 0.0f, 0.0f};  // scale.xy, offset.xy
  engine::Vec4 params{1.0f, -1.0f, 0.0f, 0.0f};      // capsule width / height, texture layer
};
static_assert(sizeof(ShapeInstance) == 160);

/// A soft shadow on the ground under one object.
struct ShadowInstance {
  engine::Vec4 rect{0.0f};   // centre x, centre z, half extent along the axis, across it
  engine::Vec4 shape{0.0f};  // axis cos, axis sin, opacity, roundness (0 box, 1 ellipse)
  engine::Vec4 soft{0.0f};   // blur width (world units), ground height
};
static_assert(sizeof(ShadowInstance) == 48);

/// How a UI quad's fragments are coloured.
enum class QuadMode { Glyph = 0, RoundedRect = 1, Ellipse = 2, Ring = 3 };

/// One corner of a UI quad (window pixels, or world units for labels in the scene).
struct QuadVertex {
  engine::Vec3 position{0.0f};
  /// Glyph: atlas coordinates. Shapes: the corner in the shape's own units, from its centre.
  engine::Vec2 uv{0.0f};
  engine::Vec4 color{1.0f};
  /// x: QuadMode. Glyph: y outline width (distance units). Rounded rect and ellipse: y, z
  /// half size, w corner radius. Ring: y radius, z half thickness.
  engine::Vec4 params{0.0f};
};
static_assert(sizeof(QuadVertex) == 52);

struct FrameData {
  int width = 0;
  int height = 0;
  engine::Vec4 clearColor{0.55f, 0.75f, 0.95f, 1.0f};
  /// False when the world has no camera: only the screen's UI is drawn.
  bool hasCamera = false;
  engine::Mat4 viewProjection{1.0f};
  std::array<std::vector<ShapeInstance>, kShapeCount> opaque;
  /// Colours with alpha below 1, each shape's sorted far to near.
  std::array<std::vector<ShapeInstance>, kShapeCount> transparent;
  std::vector<ShadowInstance> shadows;
  /// Labels and panels in the scene, far to near, four vertices a quad.
  std::vector<QuadVertex> worldQuads;
  /// The screen's UI in drawing order, in window pixels from the top-left.
  std::vector<QuadVertex> screenQuads;

  /// Empties every list and keeps the buffers.
  void clear() {
    for (auto& v : opaque) v.clear();
    for (auto& v : transparent) v.clear();
    shadows.clear();
    worldQuads.clear();
    screenQuads.clear();
    hasCamera = false;
  }
  std::size_t instanceCount() const {
    std::size_t n = 0;
    for (const auto& v : opaque) n += v.size();
    for (const auto& v : transparent) n += v.size();
    return n;
  }
};

}  // namespace render
