#pragma once
// Gathers what a frame draws from the world, with no GL: one walk of the scene tree from its
// roots, skipping inactive branches, that carries each object's world transform down (so no
// object climbs to its root) and sorts what it meets:
//   - a Renderer outside a screen canvas becomes an instance of its shape, and a caster in
//     the sun's shadow map when it casts one; under the object tagged "Player" it goes to the
//     outlined batches instead (drawn last, and as a silhouette where the scene hides it);
//     under a screen canvas it is a flat UI shape in reference pixels (x by y; a plane x by
//     z): a sphere or cylinder an ellipse, a capsule a pill;
//   - an Effect becomes its particles, drawn in its style (engine::EffectStyle): balls,
//     streaks, clouds, bills or flakes;
//   - the world's flourishes (engine/flourish.h), when it has them: rising figures as
//     camera-facing labels, bursts as an Effect's particles, a pad's ring as a flat ring on the
//     floor with its paid arc over it, and a label's shown text in place of its own;
//   - under a screen canvas, in hierarchy order (later on top): a Panel's rectangle, a
//     Button's own rectangle when its object has no Panel or Renderer, and Text; elements
//     follow their objects' position, rotation and scale relative to the canvas, moved to the
//     window's edges under a ScreenAnchor; a pressed button is drawn pressed;
//   - on a world canvas, Text and Panels lie in their objects' x-y plane at their world
//     positions (a price laid flat on its zone, or upright over it); on a canvas that faces
//     the camera, or with no canvas at all, a label turns to face the camera, is never drawn
//     smaller than a legible size, and is hidden only by what stands in front of its origin;
//   - the floating joystick, while pressed, on top of everything.
// Objects whose Animator runs ("run", "carryrun", "walk", "carrywalk") bob as they walk.
//
// A Renderer that names a model draws the model's meshes from the world's model library
// (engine::Models, whose catalog is a ModelLibrary): one node and its children placed by the
// object (a name ending in "*" picks one of the nodes it starts, by object), or the whole
// model; either is posed by the model's clips. A model with clips plays "idle", "walk", "run",
// "carry_idle", "carry_walk", "carry_run" or "pick" as the animator flags of its object or its
// parent say, blending from the last choice over kClipBlend seconds; a character with no
// animator walks when it moves and carries when its bag holds something. A bag is an object
// named "Canta" whose children are slots: its items are drawn stacked each on the one below,
// at the height its items show, whatever the slots' spacing (which the game sets by what lies
// below). All of it is drawing only: no object of the world is changed.

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/effect.h"
#include "engine/flourish.h"
#include "engine/ui/canvas.h"
#include "render/frame_data.h"
#include "render/model_library.h"
#include "render/text_layout.h"

namespace engine {
class Animator;
class FloatingJoystick;
}  // namespace engine

namespace render {

class FrameBuilder {
 public:
  /// Seconds over which a character's clip blends into the next.
  static constexpr float kClipBlend = 0.2f;
  /// Models' meshes whose bounding sphere lies this far (scene units) outside the view are
  /// not drawn; shapes always are.
  static constexpr float kCullMargin = 2.0f;
  /// Out of sight but this near, a model's mesh still casts into the sun's shadow map (the
  /// tallest model, 5 units, throws a shadow shorter than this under the sun's height).
  static constexpr float kCasterMargin = 6.0f;

  /// The factory floor's height: the sun's shadow map covers the floor the camera sees there,
  /// and whatever reaches below it (the floor itself) casts no shadow.
  float groundHeight = 0.0f;
  /// Camera-facing labels are drawn at least this tall (pixels per em at a 960 px tall
  /// viewport, scaled with the viewport's height).
  float minLabelPixels = 30.0f;

  /// `font` lays the labels out; with null, labels are not drawn. The font must outlive
  /// the builder.
  explicit FrameBuilder(const FontFace* font = nullptr);

  /// Fills `out` (its buffers are reused) with the world as it stands, for a viewport of
  /// `width` x `height` pixels. Call after the world's frame.
  void build(const engine::World& world, int width, int height, FrameData& out);

 private:
  struct Context {
    const engine::Canvas* canvas = nullptr;
    bool screen = false;
    // Under the object tagged "Player".
    bool outlined = false;
    // Under a ScreenAnchor: how far its subtree is drawn moved, in reference pixels.
    engine::Vec2 anchorShift{0.0f};
    // Under a pressed button: how far its face and what lies on it have sunk.
    engine::Vec2 sink{0.0f};
    // Under a screen canvas: the transform relative to the canvas, and the canvas's fit.
    engine::Mat4 canvasRelative{1.0f};
    engine::ScreenFit fit;
  };
  struct Components;
  struct LabelRange {
    float depth;
    std::uint32_t first;
    std::uint32_t count;
  };
  // One burst of particles as drawn: an Effect's, or a flourish's.
  struct BurstLook {
    engine::EffectStyle style;
    std::uint64_t seed;
    engine::Vec3 origin;
    float scale;
    float age;
    float progress;
    int particles;
    engine::Vec4 color;
    float speed;
  };
  struct PendingJoystick {
    const engine::FloatingJoystick* joystick;
    engine::ScreenFit fit;
  };

  void visit(const engine::Object& o, const engine::Mat4& parentWorld, Context context);
  void addShape(const engine::Renderer& r, const engine::Mat4& world);
  void addCaster(const engine::Renderer& r, const engine::Mat4& model, float capsuleRatio);
  void fitSunView();
  void addInstance(int batch, const engine::Mat4& model, const engine::Renderer& r, float layer,
                   float capsuleRatio, float pull);
  void addModel(const engine::Object& o, const engine::Renderer& r,
                const engine::Animator* animator, const engine::Mat4& world);
  void addNode(const Model& model, int node, const engine::Mat4& parent, const engine::Renderer& r,
               bool placedByObject);
  void poseModel(const engine::Object& o, const Model& model, const engine::Animator* animator,
                 const engine::Vec3& position);
  void visitBag(const engine::Object& bag, const engine::Mat4& world, const Context& context);
  float itemHeight(const engine::Object& item);
  void addMesh(int mesh, const engine::Mat4& model, const engine::Renderer& r);
  bool visible(const MeshBounds& bounds, const engine::Mat4& model, float margin) const;
  void addParticles(const engine::Object& o, const engine::Effect& e, const engine::Mat4& world);
  void addBurst(const BurstLook& burst);
  void addFlourishes(const engine::Flourishes& marks);
  void addFacingText(const TextBlock& block, float fontSize, const engine::Vec4& color,
                     const engine::Vec3& centre);
  void addGauge(const engine::Flourishes::Gauge& gauge);
  void addScreenElement(const Components& c, const Context& context);
  void addWorldElement(const Components& c, const engine::Mat4& world,
                       const engine::Canvas* canvas);
  void addJoystick(const PendingJoystick& pending);
  const TextBlock* layout(const engine::Text& text);
  const TextBlock* layoutString(const std::string& text, engine::TextAlignment alignment);
  void sortTransparent();
  void finishWorldLabels();

  struct Types {
    const engine::ComponentType* renderer;
    const engine::ComponentType* text;
    const engine::ComponentType* panel;
    const engine::ComponentType* button;
    const engine::ComponentType* canvas;
    const engine::ComponentType* joystick;
    const engine::ComponentType* effect;
    const engine::ComponentType* animator;
    const engine::ComponentType* anchor;
  };
  Types types_;
  const FontFace* font_;
  FrameData* out_ = nullptr;
  double time_ = 0.0;
  engine::Vec3 cameraPosition_{0.0f};
  engine::Vec3 cameraForward_{0.0f, 0.0f, 1.0f};
  engine::Vec3 cameraRight_{1.0f, 0.0f, 0.0f};
  engine::Vec3 cameraUp_{0.0f, 1.0f, 0.0f};
  engine::Mat4 inverseViewProjection_{1.0f};
  // Pixels per world unit at unit depth along the camera's forward axis.
  float pixelsPerUnitAtOne_ = 0.0f;
  const engine::Object* player_ = nullptr;
  // The world's drawing-only marks (null: it has none).
  const engine::Flourishes* flourishes_ = nullptr;
  // Whether what is being visited lies under the player (its instances are outlined).
  bool outlinedNow_ = false;
  engine::Canvas defaultCanvas_;
  engine::ScreenFit defaultFit_;
  // Laid-out texts by alignment and string: labels rewrite the same strings every tick.
  std::array<std::unordered_map<std::string, TextBlock>, 3> layouts_;
  std::vector<QuadVertex> labelScratch_;
  std::vector<LabelRange> labelRanges_;
  std::vector<PendingJoystick> joysticks_;

  // Models and the characters' clip choices, kept by object serial.
  struct NodePose {
    engine::Vec3 translation{0.0f};
    engine::Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    engine::Vec3 scale{1.0f};
  };
  struct ClipState {
    int clip = -1;
    int previous = -1;
    double since = 0.0;
    double seen = 0.0;
    engine::Vec3 position{0.0f};
    float speed = 0.0f;
  };
  ModelLibrary* models_ = nullptr;
  std::array<engine::Vec4, 6> frustum_{};
  // The model whose nodes pose_ holds, for the renderer being added.
  const Model* posed_ = nullptr;
  std::unordered_map<std::uint64_t, ClipState> clips_;
  std::vector<NodePose> pose_;
  std::vector<NodePose> blendFrom_;
  double lastSweep_ = 0.0;
};

}  // namespace render
