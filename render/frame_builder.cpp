/*
 * Turns the object tree of a world into the draw lists of one FrameData. build first derives the
 * camera axes, the frustum and the sun's view, then visit walks down from the roots, handing
 * matrices and a Context to the children and components to the add methods. Shapes and models go
 * into batches, screen elements straight into screenQuads in tree order, and world labels into
 * labelScratch_ with a depth per range, to be sorted at the end. The helpers share member state
 * such as out_, time_ and outlinedNow_, so they work only inside a build call.
 */
#include "render/frame_builder.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <numbers>

#include "engine/animator.h"
#include "engine/camera.h"
#include "engine/effect.h"
#include "engine/flourish.h"
#include "engine/ui/button.h"
#include "engine/ui/floating_joystick.h"
#include "engine/ui/panel.h"
#include "engine/ui/screen_anchor.h"
#include "engine/ui/text.h"
#include "render/lighting.h"
#include "render/procedural_texture.h"

namespace render {
namespace {

using engine::Mat4;
using engine::RenderShape;
using engine::Vec2;
using engine::Vec3;
using engine::Vec4;

// Counted per text alignment; layoutString empties a cache that reaches it.
constexpr std::size_t kLayoutCacheLimit = 2048;
constexpr float kScreenOutline = 0.12f;
constexpr float kWorldOutline = 0.2f;
const Vec4 kButtonColor{0.98f, 0.60f, 0.12f, 1.0f};
const Vec4 kButtonDisabledColor{0.62f, 0.62f, 0.62f, 1.0f};
// A pressed button sinks onto its lip and darkens.
constexpr float kButtonLip = 14.0f;
// Multiplies the colour of a pressed face and leaves its alpha alone.
constexpr float kPressedShade = 0.82f;
// Thin flat shapes (pads, markings) lie on the floor or on each other: pulled this far toward
// the eye they win the depth test against what they lie on, from every view.
constexpr float kPadPull = 0.03f;
// Compared in padPull with a shape's vertical extent in the world, after rotation and scale.
constexpr float kPadThickness = 0.1f;
// Floor layers this large lie under the pads, so they are not pulled.
constexpr float kFloorLayerArea = 200.0f;
// The shadow map covers the floor the camera sees, out to this distance, and the shapes on it
// up to this height; its size changes in whole steps so that its texels do not swim.
constexpr float kSunReach = 70.0f;
constexpr float kSunReceiverHeight = 5.0f;
constexpr float kSunExtentStep = 4.0f;
// The shadow volume starts this far toward the sun from the lit region, so that tall things
// outside that region can still throw shadows into it.
constexpr float kSunDepthTowardSun = 80.0f;
// A rising reward figure: its size (world units a line) and how far it climbs.
constexpr float kRiseFontSize = 0.9f;
constexpr float kRiseHeight = 1.6f;
// A pad's ring: its width against its radius, the dim track and the paid arc over it.
constexpr float kGaugeThickness = 0.09f;
const Vec4 kGaugeTrack{0.1f, 0.1f, 0.12f, 0.55f};
const Vec4 kGaugeFill{0.35f, 1.0f, 0.45f, 0.95f};

// A point is scaled first, then rotated, then moved; visit multiplies the result onto the parent's
// matrix.
Mat4 localMatrix(const engine::Object& o) {
  Mat4 m = glm::translate(Mat4(1.0f), o.localPosition()) * glm::mat4_cast(o.localRotation());
  return glm::scale(m, o.localScale());
}

bool walking(const engine::Animator& a) {
  for (const std::string_view flag : {"run", "carryrun", "walk", "carrywalk"}) {
    if (a.getBool(flag)) return true;
  }
  return false;
}

// A fixed value in [0, 1) for particle i of an effect: the same burst every frame.
float hash01(std::uint64_t seed, std::uint32_t salt) {
  // The multiplications and shifts spread seed and salt over the whole word. Keeping the top 24
  // bits matters: a float holds them exactly, so the largest result is 16777215 / 16777216 and
  // cannot round up to 1.
  std::uint64_t x = seed * 0x9E3779B97F4A7C15ull + salt * 0xBF58476D1CE4E5B9ull;
  x ^= x >> 31;
  x *= 0x94D049BB133111EBull;
  x ^= x >> 29;
  return static_cast<float>(x >> 40) / static_cast<float>(1ull << 24);
}

// Appends four vertices, with the corners going round the quad from the lower left. What uvs means
// depends on the mode in params.x: atlas coordinates for glyphs, positions relative to the centre
// for the other modes. An anchor with w = 1 marks a label that faces the camera, and Button quads
// use the anchor for their lip.
void pushQuad(std::vector<QuadVertex>& out, const std::array<Vec3, 4>& corners,
              const std::array<Vec2, 4>& uvs, const Vec4& color, const Vec4& params,
              const Vec4& anchor = Vec4(0.0f)) {
  for (int i = 0; i < 4; ++i) out.push_back({corners[i], uvs[i], color, params, anchor});
}

}  // namespace

// What visit found on one object, as pointers it does not own. A member is null when the component
// is absent or, except for the canvas, disabled; of two components of one type the later one wins.
struct FrameBuilder::Components {
  const engine::Renderer* renderer = nullptr;
  const engine::Text* text = nullptr;
  const engine::Panel* panel = nullptr;
  const engine::Button* button = nullptr;
  const engine::Canvas* canvas = nullptr;
  const engine::FloatingJoystick* joystick = nullptr;
  const engine::Effect* effect = nullptr;
  const engine::Animator* animator = nullptr;
  const engine::ScreenAnchor* anchor = nullptr;
};

// The type descriptors are looked up once here, so visit can tell components apart by comparing
// pointers. A null font is allowed: layoutString then yields no text.
FrameBuilder::FrameBuilder(const FontFace* font)
    : types_{&engine::componentType<engine::Renderer>(),
             &engine::componentType<engine::Text>(),
             &engine::componentType<engine::Panel>(),
             &engine::componentType<engine::Button>(),
             &engine::componentType<engine::Canvas>(),
             &engine::componentType<engine::FloatingJoystick>(),
             &engine::componentType<engine::Effect>(),
             &engine::componentType<engine::Animator>(),
             &engine::componentType<engine::ScreenAnchor>()},
      font_(font) {}

// Fills `out` anew for the world's present state. The order matters: culling, label depths and
// facing text read the camera values set at the top, and layout reads flourishes_ during the walk.
// Sorting comes last, once the lists are complete.
void FrameBuilder::build(const engine::World& world, int width, int height, FrameData& out) {
  out.clear();
  out_ = &out;
  out.width = width;
  out.height = height;
  time_ = world.time();
  labelScratch_.clear();
  labelRanges_.clear();
  joysticks_.clear();
  // Used for joysticks that do not sit on a screen canvas.
  defaultFit_ = defaultCanvas_.fit(static_cast<float>(width), static_cast<float>(height));
  // addBurst indexes these lists directly, without reserveBatch, so they need their size before
  // the walk.
  out.opaque.resize(kBatchCount);
  out.transparent.resize(kBatchCount);
  const engine::Models* catalog = world.findService<engine::Models>();
  // With no catalog, or one of another type, models_ is null and renderers that name a model draw
  // nothing.
  models_ = catalog != nullptr ? dynamic_cast<ModelLibrary*>(catalog->catalog.get()) : nullptr;
  out.models = models_;

  if (const engine::Camera* camera = engine::mainCamera(world)) {
    const Mat4 view = camera->view();
    // A window of height 0 gets aspect 1 instead of a division by zero.
    const float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
    out.viewProjection = camera->projection(aspect) * view;
    out.clearColor = camera->background;
    out.hasCamera = true;
    cameraPosition_ = camera->object().position();
    out.eye = cameraPosition_;
    // The view matrix's rows are the camera's axes in the world.
    cameraRight_ = Vec3(view[0][0], view[1][0], view[2][0]);
    cameraUp_ = Vec3(view[0][1], view[1][1], view[2][1]);
    // This row is used without a sign change: view space looks along +z, so a depth measured along
    // this axis is positive in front of the camera. The label code depends on that sign.
    cameraForward_ = Vec3(view[0][2], view[1][2], view[2][2]);
    // The view's six planes (each row combination of the matrix), facing inward.
    const Mat4 t = glm::transpose(out.viewProjection);
    frustum_ = {t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
    // With normals of length 1 a plane gives distances in world units, which visible compares with
    // a sphere's radius.
    for (Vec4& plane : frustum_) plane /= glm::length(Vec3(plane));
    inverseViewProjection_ = glm::inverse(out.viewProjection);
    // Pixels covered by one world unit at depth 1. With a height of 960 and a field of view of 60
    // degrees this is 480 / tan(30), about 831, so a unit at depth 10 covers about 83 pixels. The
    // lower limit of 1 degree keeps the tangent away from 0.
    pixelsPerUnitAtOne_ = 0.5f * static_cast<float>(height) /
                          std::tan(glm::radians(std::max(camera->fieldOfView, 1.0f)) * 0.5f);
    fitSunView();
  }

  const engine::Object* player = world.findWithTag("Player");
  // A template is not drawn, so it must not be taken for the player to outline.
  player_ = player != nullptr && !player->isTemplate() ? player : nullptr;
  // Has to be set before the walk, since layout looks up replacement texts in it.
  flourishes_ = world.findService<engine::Flourishes>();
  for (const engine::Object* root : world.roots()) visit(*root, Mat4(1.0f), Context{});
  if (flourishes_ != nullptr && out.hasCamera) addFlourishes(*flourishes_);
  // Characters gone for a while leave their clip state behind.
  if (time_ - lastSweep_ > 5.0 || time_ < lastSweep_) {
    // A character that is drawn again after this starts with a fresh state, without a blend from
    // its old clip.
    std::erase_if(clips_, [this](const auto& e) { return time_ - e.second.seen > 1.0; });
    // Also reached when world time has jumped back; otherwise the next sweep would wait until time
    // had passed the old mark again.
    lastSweep_ = time_;
  }
  // Added after the whole tree, so joysticks follow the other elements in the screen list.
  for (const PendingJoystick& j : joysticks_) addJoystick(j);
  if (out.hasCamera) {
    sortTransparent();
    finishWorldLabels();
  } else {
    // Without a camera the world lists end up empty, while the screen quads already gathered stay
    // in the frame.
    for (auto& v : out.opaque) v.clear();
    for (auto& v : out.transparent) v.clear();
    for (auto& v : out.outlined) v.clear();
    out.casters.clear();
  }
  // The frame belongs to the caller, so no pointer to it is kept between builds.
  out_ = nullptr;
}

// Draws one object and then its children. An inactive, dying or template object hides its whole
// subtree. Context comes by value: what is changed here reaches the descendants but not the
// siblings.
void FrameBuilder::visit(const engine::Object& o, const Mat4& parentWorld, Context context) {
  if (!o.activeSelf() || o.destroyPending() || o.isTemplate()) return;
  const Mat4 local = localMatrix(o);
  Mat4 world = parentWorld * local;

  Components c;
  for (const auto& component : o.components()) {
    const engine::ComponentType* t = &component->type();
    const engine::Component* p = component.get();
    if (t == types_.canvas) {
      // Taken before the enabled test: even a disabled canvas decides in which space its children
      // are laid out.
      c.canvas = static_cast<const engine::Canvas*>(p);
      continue;
    }
    if (!p->enabled()) continue;
    if (t == types_.renderer)
      c.renderer = static_cast<const engine::Renderer*>(p);
    else if (t == types_.text)
      c.text = static_cast<const engine::Text*>(p);
    else if (t == types_.panel)
      c.panel = static_cast<const engine::Panel*>(p);
    else if (t == types_.button)
      c.button = static_cast<const engine::Button*>(p);
    else if (t == types_.joystick)
      c.joystick = static_cast<const engine::FloatingJoystick*>(p);
    else if (t == types_.effect)
      c.effect = static_cast<const engine::Effect*>(p);
    else if (t == types_.animator)
      c.animator = static_cast<const engine::Animator*>(p);
    else if (t == types_.anchor)
      c.anchor = static_cast<const engine::ScreenAnchor*>(p);
  }
  if (&o == player_) context.outlined = true;
  // Refreshed on each visit ahead of the add calls, because the object visited before left its own
  // value in the member.
  outlinedNow_ = context.outlined;

  if (c.canvas != nullptr) {
    context.canvas = c.canvas;
    context.screen = c.canvas->mode == engine::CanvasMode::Screen;
    // Positions on a canvas start from the canvas itself, so its own transform is left out and a
    // nested canvas starts over.
    context.canvasRelative = Mat4(1.0f);
    if (context.screen)
      context.fit =
          c.canvas->fit(static_cast<float>(out_->width), static_cast<float>(out_->height));
  } else if (context.screen) {
    // Below a screen canvas the local matrices build up here, and addScreenElement reads this
    // matrix instead of the world matrix.
    context.canvasRelative = context.canvasRelative * local;
  }
  if (context.screen && c.anchor != nullptr && context.fit.scale > 0.0f) {
    // The bars beside the fitted reference screen, in reference pixels.
    const Vec2 bars = context.fit.offset / context.fit.scale;
    // An offset of 60 window pixels at scale 0.5 is a bar of 120 reference pixels: a pin of 1
    // moves the element by all 120, a pin of 0 leaves it in place. The shift is added to the
    // context, so children move along and nested anchors add up.
    context.anchorShift += bars * glm::clamp(c.anchor->pin, -1.0f, 1.0f);
  }

  // Kept for the end of build together with the fit that applies here, since the context is gone
  // by then.
  if (c.joystick != nullptr)
    joysticks_.push_back({c.joystick, context.screen ? context.fit : defaultFit_});
  if (context.screen) {
    addScreenElement(c, context);
    // Set after the button itself is drawn and meant for its children: a label on a pressed button
    // moves down by 14 * 0.7 = 9.8 units with the face. The button works out the same sink in
    // addScreenElement.
    if (c.button != nullptr && c.button->pressed() && c.button->interactable)
      context.sink = Vec2(0.0f, -kButtonLip * 0.7f);
  } else {
    if (c.animator != nullptr && walking(*c.animator)) {
      // A hop of 0 to 0.06 units. The absolute value repeats every pi / 11 seconds, about 3.5 hops
      // a second. Multiplying from the left lifts along the world's up axis whatever way the
      // object is turned, and the children inherit the lift.
      const float bob = 0.06f * std::abs(std::sin(static_cast<float>(time_) * 11.0f));
      world = glm::translate(Mat4(1.0f), Vec3(0.0f, bob, 0.0f)) * world;
    }
    if (out_->hasCamera) {
      if (c.renderer != nullptr && !c.renderer->model.empty()) {
        const engine::Animator* animator = c.animator;
        // The animator may sit on the parent, with the model as its child; one level up is as far
        // as the search goes.
        if (animator == nullptr && o.parent() != nullptr)
          animator = o.parent()->getComponent<engine::Animator>();
        addModel(o, *c.renderer, animator, world);
      } else if (c.renderer != nullptr) {
        addShape(*c.renderer, world);
      }
      if (c.effect != nullptr) addParticles(o, *c.effect, world);
      addWorldElement(c, world, context.canvas);
    }
  }
  // visitBag visits the slots itself at their restacked places, so the normal loop below must be
  // skipped or they would be drawn twice.
  if (!context.screen && o.name() == "Canta") {
    visitBag(o, world, context);
    return;
  }
  for (const engine::Object* child : o.children()) visit(*child, world, context);
}

namespace {

// How far a thin flat surface of this (unit box to world) transform is drawn toward the eye:
// pads and markings lying on the floor or on each other win its depth test from every view.
float padPull(const Mat4& box) {
  // The sum of the axes' y parts is the box's height in the world, and the cross product of the
  // flattened x and z axes is its area on the floor. A pad of 10 x 0.05 x 10 has thickness 0.05
  // and area 100 and is pulled; a floor of 20 x 20 has area 400 and is not.
  const Vec3 c0(box[0]), c1(box[1]), c2(box[2]);
  const float thickness = std::abs(c0.y) + std::abs(c1.y) + std::abs(c2.y);
  const float footprint = glm::length(glm::cross(Vec3(c0.x, 0.0f, c0.z), Vec3(c2.x, 0.0f, c2.z)));
  return thickness < kPadThickness && footprint < kFloorLayerArea ? kPadPull : 0.0f;
}

}  // namespace

// Adds a basic shape, and its shadow caster where it has one. Unlike meshes, shapes are not tested
// against the frustum.
void FrameBuilder::addShape(const engine::Renderer& r, const Mat4& world) {
  if (r.color.w <= 0.001f) return;
  const Mat4 model = glm::scale(world, r.size);
  float ratio = 1.0f;
  if (r.shape == RenderShape::Capsule) {
    const float w = std::min(glm::length(Vec3(model[0])), glm::length(Vec3(model[2])));
    const float h = glm::length(Vec3(model[1]));
    // Width against height, so the capsule's shape can be worked out from a stretched unit shape:
    // 0.5 wide and 2 tall gives 0.25. Wider than tall is capped at 1.
    ratio = h > 0.0f ? std::clamp(w / h, 0.0f, 1.0f) : 1.0f;
  }
  const bool round = r.shape == RenderShape::Sphere || r.shape == RenderShape::Capsule;
  const float pull = round || r.shape == RenderShape::Quad ? 0.0f : padPull(model);
  addInstance(shapeIndex(r.shape), model, r, static_cast<float>(textureLayer(r.texture)), ratio,
              pull);
  if (r.castShadow && r.shape != RenderShape::Plane && r.shape != RenderShape::Quad)
    addCaster(r, model, ratio);
}

// Appends one instance to the list its colour and outline call for. Transparency is decided first,
// so a see-through part of the player goes to the transparent list and not to the outlined one.
// addMesh repeats this choice to find the instance again.
void FrameBuilder::addInstance(int batch, const Mat4& model, const engine::Renderer& r, float layer,
                               float capsuleRatio, float pull) {
  ShapeInstance inst;
  inst.model = model;
  const Vec3 c0(inst.model[0]), c1(inst.model[1]), c2(inst.model[2]);
  // The cofactor matrix is the inverse transpose up to its determinant, and stays right for
  // flat shapes whose size has a zero.
  const float det = glm::dot(c0, glm::cross(c1, c2));
  // A mirrored transform has a negative determinant, which would turn the cofactor normals inward;
  // the sign turns them back.
  const float sign = det < 0.0f ? -1.0f : 1.0f;
  inst.normalMatrix[0] = Vec4(glm::cross(c1, c2) * sign, 0.0f);
  // For a flat shape scaled by (2, 0, 3) this column is still (0, 6, 0), a usable up normal, where
  // a real inverse would not exist.
  inst.normalMatrix[1] = Vec4(glm::cross(c2, c0) * sign, 0.0f);
  inst.normalMatrix[2] = Vec4(glm::cross(c0, c1) * sign, 0.0f);
  inst.color = r.color;
  inst.uvTransform = Vec4(r.textureScale, r.textureOffset);
  // The last value is filled in by addMesh with the start of the mesh's span; basic shapes leave
  // it 0.
  inst.params = Vec4(capsuleRatio, layer, pull, 0.0f);
  const auto index = static_cast<std::size_t>(batch);
  // Model batches may have an index beyond the lists made so far, so room is made before indexing.
  out_->reserveBatch(index);
  auto& batches = r.color.w < 0.999f ? out_->transparent
                  : outlinedNow_     ? out_->outlined
                                     : out_->opaque;
  batches[index].push_back(inst);
}

// Draws a whole model or, when the renderer names a node, the part under that node. Clips are
// applied first, because addNode reads the pose they leave behind.
void FrameBuilder::addModel(const engine::Object& o, const engine::Renderer& r,
                            const engine::Animator* animator, const Mat4& world) {
  if (r.color.w <= 0.001f || models_ == nullptr) return;
  // The scene loader checked the model; one that does not load now draws nothing.
  const Model* model = models_->find(r.model);
  if (model == nullptr) return;
  const Mat4 base = glm::scale(world, r.size);
  // Forgets the pose of the model drawn before; without clips addNode then falls back to the
  // nodes' own transforms.
  posed_ = nullptr;
  if (!model->clips.empty()) poseModel(o, *model, animator, Vec3(world[3]));
  if (!r.node.empty()) {
    const int node = model->pickNode(r.node, o.serial());
    // The chosen node takes the object's place directly: its own transform in the model is
    // ignored, while its children keep theirs.
    if (node >= 0) addNode(*model, node, base, r, true);
    return;
  }
  for (const int root : model->roots) addNode(*model, root, base, r, false);
}

// Draws a node's mesh, then its children with this node's matrix as their parent. placedByObject
// is passed on as false, so it affects the first node of a chosen part and nothing below it.
void FrameBuilder::addNode(const Model& model, int index, const Mat4& parent,
                           const engine::Renderer& r, bool placedByObject) {
  const ModelNode& node = model.nodes[static_cast<std::size_t>(index)];
  Mat4 m = parent;
  if (!placedByObject) {
    const bool posed = posed_ == &model;
    // pose_ is indexed by node number, so it may be read only for the model it was made for.
    const NodePose p = posed ? pose_[static_cast<std::size_t>(index)]
                             : NodePose{node.translation, node.rotation, node.scale};
    m = glm::scale(glm::translate(parent, p.translation) * glm::mat4_cast(p.rotation), p.scale);
  }
  if (node.mesh >= 0) addMesh(node.mesh, m, r);
  for (const int child : node.children) addNode(model, child, m, r, false);
}

// Adds one mesh of a model to the batch for its span size. The instance is pushed first, copied as
// a caster if needed, and removed again when the mesh itself is out of sight.
void FrameBuilder::addMesh(int mesh, const Mat4& m, const engine::Renderer& r) {
  const MeshBounds& b = models_->bounds()[static_cast<std::size_t>(mesh)];
  const MeshSpan span = models_->spans()[static_cast<std::size_t>(mesh)];
  const int batch = modelBatch(span.count);
  // Out of sight it is left out, but a caster near the view still throws its shadow into it.
  if (batch < 0 || !visible(b, m, kCasterMargin)) return;
  const bool seen = visible(b, m, kCullMargin);
  // Maps a unit box onto the mesh's bounds, which gives padPull and the ground test the mesh's
  // real extent.
  const Mat4 box = glm::scale(glm::translate(m, 0.5f * (b.min + b.max)), b.max - b.min);
  const float layer = r.texture.empty() ? static_cast<float>(kPaletteLayer)
                                        : static_cast<float>(textureLayer(r.texture));
  addInstance(batch, m, r, layer, 1.0f, padPull(box));
  // Must choose the same list as addInstance; otherwise back() below would be some other instance,
  // or the list would be empty.
  std::vector<ShapeInstance>& drawn =
      (r.color.w < 0.999f ? out_->transparent
       : outlinedNow_     ? out_->outlined
                          : out_->opaque)[static_cast<std::size_t>(batch)];
  drawn.back().params.w = static_cast<float>(span.first);
  // Whatever reaches below the ground (the floor itself) casts nothing on it.
  const float bottom =
      box[3].y - 0.5f * (std::abs(box[0].y) + std::abs(box[1].y) + std::abs(box[2].y));
  // `bottom` is the centre's height less half the vertical extent: a box 1 high centred at 0.5 has
  // its bottom at 0. Up to 0.05 below ground is tolerated, so things that sink in slightly keep
  // their shadow.
  if (r.castShadow && bottom - groundHeight >= -0.05f)
    out_->meshCasters[static_cast<std::size_t>(batch)].push_back(drawn.back());
  // Comes after the caster was copied, since both use the same entry.
  if (!seen) drawn.pop_back();
}

bool FrameBuilder::visible(const MeshBounds& bounds, const Mat4& model, float margin) const {
  // A sphere around the mesh, with a margin for what its shadow and outline reach.
  const Vec3 centre(model * Vec4(0.5f * (bounds.min + bounds.max), 1.0f));
  // The largest axis scale is used, so the sphere still encloses the mesh when it is stretched
  // unevenly.
  const float scale = std::max(
      {glm::length(Vec3(model[0])), glm::length(Vec3(model[1])), glm::length(Vec3(model[2]))});
  const float radius = 0.5f * glm::length(bounds.max - bounds.min) * scale + margin;
  for (const Vec4& plane : frustum_) {
    // The planes face inward, so a sphere further than its radius behind one of them is wholly
    // outside. Near the frustum's corners some unseen meshes pass, which costs a draw but loses
    // nothing.
    if (glm::dot(Vec3(plane), centre) + plane.w < -radius) return false;
  }
  return true;
}

namespace {

// Value of a channel at time t, held constant before the first key and after the last. Needs at
// least one key and ascending times.
Vec4 sampleChannel(const ModelChannel& c, float t) {
  const std::vector<float>& times = c.times;
  if (t <= times.front()) return c.values.front();
  if (t >= times.back()) return c.values.back();
  const auto upper = std::upper_bound(times.begin(), times.end(), t);
  // The returns above leave t between two keys, so k is at least 1 and the segment is k - 1 to k.
  // With keys at 0, 0.5 and 1, t = 0.6 gives k = 2 and f = 0.2.
  const std::size_t k = static_cast<std::size_t>(upper - times.begin());
  const float span = times[k] - times[k - 1];
  const float f = span > 0.0f ? (t - times[k - 1]) / span : 1.0f;
  if (c.path == ModelChannel::Path::Rotation) {
    const Vec4 a = c.values[k - 1], b = c.values[k];
    // Channels store x, y, z, w but glm's constructor takes w first. Rotations are interpolated
    // along the arc, as mixing the components would not keep unit length.
    const engine::Quat q =
        glm::slerp(engine::Quat(a.w, a.x, a.y, a.z), engine::Quat(b.w, b.x, b.y, b.z), f);
    return Vec4(q.x, q.y, q.z, q.w);
  }
  return glm::mix(c.values[k - 1], c.values[k], f);
}

}  // namespace

// Works out the pose of an animated model for this frame and leaves it in pose_ for addNode. The
// clip comes from the animator's flags or, without an animator, from how fast the object moves and
// whether a bag beside it holds anything. The state per object serial carries speed and clip from
// frame to frame.
void FrameBuilder::poseModel(const engine::Object& o, const Model& model,
                             const engine::Animator* animator, const Vec3& position) {
  pose_.resize(model.nodes.size());
  // Starts from the rest pose, so nodes that the clip has no channel for keep their place.
  for (std::size_t i = 0; i < model.nodes.size(); ++i)
    pose_[i] = {model.nodes[i].translation, model.nodes[i].rotation, model.nodes[i].scale};
  posed_ = &model;

  ClipState& state = clips_[o.serial()];
  // Fresh means new or not drawn for over half a second. Such a character gets no speed from the
  // distance it covered meanwhile and no blend from its old clip.
  const bool fresh = state.seen == 0.0 || time_ - state.seen > 0.5;
  const float dt = static_cast<float>(time_ - state.seen);
  if (!fresh && dt > 0.0f) {
    const float now =
        glm::length(Vec2(position.x - state.position.x, position.z - state.position.z)) / dt;
    // Smooths the measured speed: at 60 frames a second it closes a sixth of the gap per frame.
    // From a step of 0.1 seconds on the factor stays at 1, so it cannot overshoot. Height is left
    // out, so a hop does not count as walking.
    state.speed += (now - state.speed) * std::min(1.0f, dt * 10.0f);
  }
  state.position = position;
  state.seen = time_;

  bool moving = false, fast = false, carrying = false, picking = false;
  if (animator != nullptr) {
    const bool run = animator->getBool("run"), carryRun = animator->getBool("carryrun");
    const bool walk = animator->getBool("walking") || animator->getBool("walk");
    const bool carryWalk = animator->getBool("carrywalk");
    fast = run || carryRun;
    moving = fast || walk || carryWalk;
    carrying = carryRun || carryWalk || animator->getBool("carryidle");
    picking = animator->getBool("pickitem");
  } else {
    // The smoothed speed has to pass 0.3 units a second, so tiny shifts keep the idle clip. `fast`
    // stays false on this path, which means such characters walk but do not run.
    moving = state.speed > 0.3f;
    if (const engine::Object* owner = o.parent()) {
      for (const engine::Object* sibling : owner->children()) {
        if (sibling->name() != "Canta") continue;
        for (const engine::Object* slot : sibling->children())
          carrying |= !slot->children().empty();
      }
    }
  }
  // The pick gesture outranks movement. Then come moving or standing, with or without a load, and
  // for movement running or walking.
  const char* name =
      picking  ? "pick"
      : moving ? (carrying ? (fast ? "carry_run" : "carry_walk") : (fast ? "run" : "walk"))
               : (carrying ? "carry_idle" : "idle");
  int clip = model.findClip(name);
  // Models need not have all of these clips: carry_run falls back to carry_walk, run to walk, and
  // whatever is still missing to idle.
  if (clip < 0 && moving) clip = model.findClip(carrying ? "carry_walk" : "walk");
  if (clip < 0) clip = model.findClip("idle");
  if (clip != state.clip) {
    // Remembers the clip to blend from. A further change during a blend drops the older clip and
    // starts again from the one shown last.
    state.previous = fresh ? -1 : state.clip;
    state.clip = clip;
    state.since = time_;
  }
  // Not even an idle clip was found, so the rest pose set above stands.
  if (state.clip < 0) return;

  // Loops share one clock (with a fixed offset per character), so walking and carrying keep
  // their step when one blends into the other; the cashier's gesture starts at its beginning.
  const double phase = static_cast<double>(hash01(o.serial(), 7)) * 4.0;
  // Writes the clip's pose at the current time over `into`, touching just the nodes that have
  // channels.
  auto apply = [&](int index, std::vector<NodePose>& into) {
    const ModelClip& c = model.clips[static_cast<std::size_t>(index)];
    const double clock = c.name == "pick" ? time_ - state.since : time_ + phase;
    // The remainder wraps the clock into the clip, so time 5 in a clip of 2 seconds samples second
    // 1. A clip of length 0 is sampled at 0, as fmod by 0 has no usable result.
    const float t = c.duration > 0.0f
                        ? static_cast<float>(std::fmod(clock, static_cast<double>(c.duration)))
                        : 0.0f;
    for (const ModelChannel& ch : c.channels) {
      NodePose& p = into[static_cast<std::size_t>(ch.node)];
      const Vec4 v = sampleChannel(ch, t);
      switch (ch.path) {
        case ModelChannel::Path::Translation: p.translation = Vec3(v); break;
        case ModelChannel::Path::Rotation: p.rotation = engine::Quat(v.w, v.x, v.y, v.z); break;
        case ModelChannel::Path::Scale: p.scale = Vec3(v); break;
      }
    }
  };
  // Weight of the new clip: 0 at the change, 1 once kClipBlend seconds have passed.
  const float w = std::clamp(static_cast<float>(time_ - state.since) / kClipBlend, 0.0f, 1.0f);
  if (state.previous >= 0 && w < 1.0f) {
    // The copy is taken while pose_ still holds the rest pose, so both clips start from the same
    // base and not from each other.
    blendFrom_ = pose_;
    apply(state.previous, blendFrom_);
    apply(state.clip, pose_);
    for (std::size_t i = 0; i < pose_.size(); ++i) {
      pose_[i].translation = glm::mix(blendFrom_[i].translation, pose_[i].translation, w);
      pose_[i].rotation = glm::slerp(blendFrom_[i].rotation, pose_[i].rotation, w);
      pose_[i].scale = glm::mix(blendFrom_[i].scale, pose_[i].scale, w);
    }
  } else {
    apply(state.clip, pose_);
  }
}

// Height of an item above its own origin, taken from its highest visible child and given in the
// slot's units. A child 0.4 high and centred at 0.2 reaches 0.4; with an item scale of 0.5 the
// result is 0.2. An item without visible renderers has height 0.
float FrameBuilder::itemHeight(const engine::Object& item) {
  float top = 0.0f;
  for (const engine::Object* look : item.children()) {
    if (!look->activeSelf()) continue;
    const engine::Renderer* r = look->getComponent<engine::Renderer>();
    if (r == nullptr) continue;
    float half = 0.5f * r->size.y;
    if (!r->model.empty() && models_ != nullptr) {
      const Model* m = models_->find(r->model);
      const int n = m != nullptr && !r->node.empty() ? m->pickNode(r->node, look->serial()) : -1;
      const int mesh = n >= 0 ? m->nodes[static_cast<std::size_t>(n)].mesh : -1;
      // A mesh need not be centred on its origin, so its upper bound is used in place of half its
      // size.
      if (mesh >= 0) half = models_->bounds()[static_cast<std::size_t>(mesh)].max.y * r->size.y;
    }
    top = std::max(top, look->localPosition().y + half);
  }
  return top * item.localScale().y;
}

void FrameBuilder::visitBag(const engine::Object& bag, const Mat4& world, const Context& context) {
  // Each slot moves down (or up) to where the stack of what lies below it ends.
  float stack = 0.0f;
  bool first = true;
  for (const engine::Object* slot : bag.children()) {
    if (first) stack = slot->localPosition().y;
    first = false;
    const float shift = stack - slot->localPosition().y;
    const Mat4 shifted = glm::translate(world, Vec3(0.0f, shift, 0.0f));
    visit(*slot, shifted, context);
    if (const engine::Object* item = slot->child(0); item != nullptr && item->activeSelf())
      stack += itemHeight(*item);
  }
}

// The counterpart of the caster step in addMesh, for basic shapes: the batch lists are not used,
// and the shape's index travels in the parameters instead.
void FrameBuilder::addCaster(const engine::Renderer& r, const Mat4& model, float capsuleRatio) {
  const float bottom =
      model[3].y - 0.5f * (std::abs(model[0].y) + std::abs(model[1].y) + std::abs(model[2].y));
  // Whatever reaches below the ground (the floor itself) casts nothing on it.
  if (bottom - groundHeight < -0.05f) return;
  out_->casters.push_back(
      {model, Vec4(capsuleRatio, static_cast<float>(shapeIndex(r.shape)), 0.0f, 0.0f)});
}

// Fits the shadow map's view around the floor in sight. Needs the camera position and the inverse
// view-projection of this frame, so build calls it after setting both.
void FrameBuilder::fitSunView() {
  // Where the view's four corner rays meet the floor, no further than the sun's reach.
  const Vec3 ground(cameraPosition_.x, groundHeight, cameraPosition_.z);
  std::array<Vec3, 8> points;
  int n = 0;
  for (const Vec2 corner : {Vec2(-1, -1), Vec2(1, -1), Vec2(1, 1), Vec2(-1, 1)}) {
    // Unprojects the window's corner at the near plane (z = -1) and, on the next line, at the far
    // plane (z = 1); the two points span the ray.
    const Vec4 nearH = inverseViewProjection_ * Vec4(corner, -1.0f, 1.0f);
    const Vec4 farH = inverseViewProjection_ * Vec4(corner, 1.0f, 1.0f);
    const Vec3 a = Vec3(nearH) / nearH.w, b = Vec3(farH) / farH.w;
    Vec3 hit = b;
    // The ray meets the floor only if it starts above and ends below it: from height 10 to -40
    // with the floor at 0, the hit lies 0.2 of the way along. Otherwise the far end is used,
    // dropped onto the floor by the next step.
    if (a.y > groundHeight && b.y < groundHeight)
      hit = a + (b - a) * ((groundHeight - a.y) / (b.y - a.y));
    hit.y = groundHeight;
    Vec3 flat = hit - ground;
    // Rays near the horizon hit the floor very far away; pulling them in to kSunReach keeps the
    // map from being stretched over ground that hardly shows.
    if (glm::length(flat) > kSunReach) flat *= kSunReach / glm::length(flat);
    points[n++] = ground + flat;
  }
  // The raised copies make the region include the upper parts of what stands on the floor.
  for (int i = 0; i < 4; ++i) points[n++] = points[i] + Vec3(0.0f, kSunReceiverHeight, 0.0f);

  // The sun's axes: x and y across its rays, z along them (away from the sun).
  const Vec3 forward = -Lighting{}.toSun;
  // Needs a sun that is not straight overhead, where this cross product would be zero and have no
  // direction to normalise.
  const Vec3 right = glm::normalize(glm::cross(Vec3(0.0f, 1.0f, 0.0f), forward));
  const Vec3 up = glm::cross(forward, right);
  // A pure rotation: the bounds of the projection below carry the position.
  Mat4 view(1.0f);
  for (int k = 0; k < 3; ++k) {
    view[k][0] = right[k];
    view[k][1] = up[k];
    view[k][2] = forward[k];
  }
  Vec3 lo(1e30f), hi(-1e30f);
  for (const Vec3& p : points) {
    const Vec3 q(view * Vec4(p, 1.0f));
    lo = glm::min(lo, q);
    hi = glm::max(hi, q);
  }
  // A square of a size that changes in whole steps, centred on a whole texel: the texels lie
  // on the same grid in the world while the camera glides, so shadow edges stay still.
  const float extent =
      std::ceil(std::max(hi.x - lo.x, hi.y - lo.y) / kSunExtentStep) * kSunExtentStep;
  // A width of 41.3 is rounded up to 44, so small changes in what the camera sees leave the texel
  // size as it was. Snapping the centre helps only while that size holds.
  const float texel = extent / static_cast<float>(kShadowMapTexels);
  const Vec2 centre = glm::floor(Vec2(lo + hi) * 0.5f / texel) * texel;
  const float half = extent * 0.5f;
  const Mat4 projection = glm::orthoLH_NO(centre.x - half, centre.x + half, centre.y - half,
                                          centre.y + half, lo.z - kSunDepthTowardSun, hi.z + 1.0f);
  // What lies sideways of the square is not covered, but along the rays the volume reaches well
  // back toward the sun and one unit past the furthest point.
  out_->sun.viewProjection = projection * view;
  out_->sun.texelSize = texel;
}

void FrameBuilder::addParticles(const engine::Object& o, const engine::Effect& e,
                                const Mat4& world) {
  // Particles take a single size, so an uneven scale is averaged over the three axes.
  const float scale =
      (glm::length(Vec3(world[0])) + glm::length(Vec3(world[1])) + glm::length(Vec3(world[2]))) /
      3.0f;
  // The object's serial is the seed, which gives two effects in the same style different patterns.
  addBurst({e.style, o.serial(), Vec3(world[3]), scale, e.age(), e.progress(), e.particles, e.color,
            e.speed});
}

namespace {

// A drawn copy of a unit shape under `model`, lit through its cofactor matrix.
ShapeInstance particle(const Mat4& model, const Vec4& color) {
  // No sign correction as in addInstance: the models passed in are built from rotations and scales
  // that are not negative.
  ShapeInstance inst;
  inst.model = model;
  const Vec3 c0(model[0]), c1(model[1]), c2(model[2]);
  inst.normalMatrix[0] = Vec4(glm::cross(c1, c2), 0.0f);
  inst.normalMatrix[1] = Vec4(glm::cross(c2, c0), 0.0f);
  inst.normalMatrix[2] = Vec4(glm::cross(c0, c1), 0.0f);
  inst.color = color;
  return inst;
}

// Confetti's flakes take their colours from here rather than from the effect's one colour.
constexpr std::array<Vec4, 6> kConfettiColors{
    Vec4(0.98f, 0.30f, 0.35f, 1.0f), Vec4(1.00f, 0.80f, 0.20f, 1.0f),
    Vec4(0.30f, 0.80f, 0.40f, 1.0f), Vec4(0.30f, 0.60f, 1.00f, 1.0f),
    Vec4(0.80f, 0.40f, 0.95f, 1.0f), Vec4(1.00f, 1.00f, 1.00f, 1.0f)};
constexpr float kGravity = 9.8f;

}  // namespace

// Draws a burst from its seed, age and progress alone. No particle is stored: each position is
// worked out anew as a function of time, so frames can be skipped or repeated without changing the
// pattern. A finished or invisible burst adds nothing.
void FrameBuilder::addBurst(const BurstLook& b) {
  const float p = b.progress;
  if (p >= 1.0f || b.particles <= 0 || b.color.w <= 0.001f) return;
  const float t = b.age;
  auto batchFor = [this](RenderShape shape, float alpha) -> std::vector<ShapeInstance>& {
    return (alpha < 0.999f ? out_->transparent : out_->opaque)[shapeIndex(shape)];
  };
  for (int i = 0; i < b.particles; ++i) {
    // Three draws per particle: particle 0 uses salts 0 to 2, particle 1 uses 3 to 5.
    const auto salt = static_cast<std::uint32_t>(i) * 3u;
    const float theta = 2.0f * std::numbers::pi_v<float> * hash01(b.seed, salt);
    const float h1 = hash01(b.seed, salt + 1);
    const float speed = 0.6f + 0.4f * hash01(b.seed, salt + 2);
    auto direction = [&](float lowest, float highest) {
      // Height is spread evenly between the two limits and the horizontal part completes a unit
      // vector. On a sphere an even spread in height is also an even spread in area, so the
      // directions do not crowd at the top.
      const float up = lowest + (highest - lowest) * h1;
      const float flat = std::sqrt(std::max(0.0f, 1.0f - up * up));
      return Vec3(flat * std::cos(theta), up, flat * std::sin(theta));
    };
    switch (b.style) {
      case engine::EffectStyle::Burst: {
        const Vec3 dir = direction(0.3f, 1.0f);
        const float size = 0.16f * (1.0f - p) * b.scale;
        // Speed fades as the burst ages: by the end the distance is half of what steady flight
        // would give.
        const float travel = b.speed * t * (1.0f - 0.5f * p);
        ShapeInstance inst;
        inst.model =
            glm::scale(glm::translate(Mat4(1.0f), b.origin + dir * travel * speed), Vec3(size));
        const float n = size * size;
        for (int k = 0; k < 3; ++k) inst.normalMatrix[k] = Vec4(0.0f);
        // The cofactor matrix of an even scale is the squared size on the diagonal, so no cross
        // products are needed here.
        inst.normalMatrix[0].x = inst.normalMatrix[1].y = inst.normalMatrix[2].z = n;
        inst.color = b.color;
        batchFor(RenderShape::Sphere, b.color.w).push_back(inst);
        break;
      }
      case engine::EffectStyle::Sparks: {
        // Fast, falling, and drawn as a streak along the way it flies.
        const Vec3 v = direction(0.2f, 1.0f) * (1.6f * b.speed * speed);
        const Vec3 g(0.0f, -0.6f * kGravity, 0.0f);
        // Thrown motion under 0.6 of normal gravity. `heading` below is its derivative, the
        // direction of flight at this moment.
        const Vec3 at = b.origin + (v * t + 0.5f * g * t * t) * b.scale;
        const Vec3 heading = v + g * t;
        const float length = (0.08f + 0.05f * glm::length(heading)) * (1.0f - p) * b.scale;
        const float thick = 0.035f * b.scale;
        // A spark that stands still has no direction to normalise, so it points up.
        const Vec3 axis = glm::length(heading) > 1e-4f ? glm::normalize(heading) : Vec3(0, 1, 0);
        // The box is long along z, so this turns z onto the direction of flight. The length
        // shrinks with progress but not below the thickness.
        const Mat4 turn = glm::mat4_cast(glm::rotation(Vec3(0.0f, 0.0f, 1.0f), axis));
        const Mat4 model = glm::scale(glm::translate(Mat4(1.0f), at) * turn,
                                      Vec3(thick, thick, std::max(length, thick)));
        // Starts 35 percent toward white and cools to the effect's own colour.
        const Vec4 hot(glm::mix(Vec3(b.color), Vec3(1.0f), 0.35f * (1.0f - p)), b.color.w);
        batchFor(RenderShape::Box, hot.w).push_back(particle(model, hot));
        break;
      }
      case engine::EffectStyle::Mist:
      case engine::EffectStyle::Puffs: {
        // Soft clouds that swell and fade; puffs rise, mist drifts out and settles.
        const bool puff = b.style == engine::EffectStyle::Puffs;
        const Vec3 dir = puff ? direction(0.4f, 1.0f) : direction(-0.3f, 0.5f);
        const float travel = b.speed * t * (1.0f - 0.6f * p) * speed * (puff ? 0.6f : 1.0f);
        const Vec3 at =
            b.origin + (dir * travel + Vec3(0.0f, puff ? 0.8f * t : -0.1f * t, 0.0f)) * b.scale;
        // A puff grows from 0.2 to 0.65 and mist from 0.1 to 0.4, before the effect's scale.
        const float size = ((puff ? 0.2f : 0.1f) + (puff ? 0.45f : 0.3f) * p) * b.scale;
        const float fade = (1.0f - p) * (1.0f - p);
        const Vec4 color(Vec3(b.color), b.color.w * (puff ? 0.85f : 0.6f) * fade);
        if (color.w <= 0.001f) break;
        const Mat4 model = glm::scale(glm::translate(Mat4(1.0f), at), Vec3(size));
        // Goes to the transparent list without asking batchFor, as the factors above keep the
        // alpha at 0.85 of the colour's or less.
        out_->transparent[shapeIndex(RenderShape::Sphere)].push_back(particle(model, color));
        break;
      }
      case engine::EffectStyle::Cash:
      case engine::EffectStyle::Confetti: {
        // Flat pieces that leap, tumble and come down: bills fall, flakes flutter.
        const bool cash = b.style == engine::EffectStyle::Cash;
        const Vec3 v = direction(cash ? 0.6f : 0.5f, 1.0f) * (b.speed * speed);
        Vec3 offset;
        if (cash) {
          offset = v * t + Vec3(0.0f, -0.35f * kGravity * t * t, 0.0f);
        } else {
          // Air stops a flake soon after it leaves; then it drifts down.
          constexpr float kDrag = 2.5f;
          // The integral of a speed that decays exponentially: the throw comes to rest after v /
          // 2.5, or 0.4 v, and from then on the flake just sinks at 0.9 units a second.
          offset = v * ((1.0f - std::exp(-kDrag * t)) / kDrag) + Vec3(0.0f, -0.9f * t, 0.0f);
        }
        const Vec3 at = b.origin + offset * b.scale;
        const Vec3 spinAxis = glm::normalize(Vec3(std::cos(theta), 0.7f, std::sin(theta)));
        // Between 4 and 12 radians a second, each piece starting from its own angle so that they
        // do not turn in step.
        const float spin = t * (4.0f + 8.0f * h1) + theta;
        // Full size until progress 0.8, then shrinking to nothing: at 0.9 the factor is 0.5.
        const Vec3 size = (cash ? Vec3(0.26f, 0.012f, 0.13f) : Vec3(0.24f, 0.01f, 0.16f)) *
                          b.scale * std::min(1.0f, 5.0f * (1.0f - p));
        const Mat4 model =
            glm::scale(glm::rotate(glm::translate(Mat4(1.0f), at), spin, spinAxis), size);
        Vec4 color = b.color;
        if (!cash) {
          // The hash is below 1, so the product picks 0 to 5; the remainder keeps the index inside
          // the table regardless of rounding.
          const auto pick = static_cast<std::size_t>(hash01(b.seed, salt + 7) * 6.0f) % 6;
          color = Vec4(Vec3(kConfettiColors[pick]), b.color.w);
        }
        batchFor(RenderShape::Box, color.w).push_back(particle(model, color));
        break;
      }
    }
  }
}

// Draws the marks that belong to no object: bursts, rising figures and gauges. They reach the same
// lists as the tree's own effects and labels.
void FrameBuilder::addFlourishes(const engine::Flourishes& marks) {
  for (const engine::Flourishes::Burst& b : marks.bursts()) {
    const float age = static_cast<float>(time_ - b.start);
    // A burst whose start lies ahead waits. One past its duration gets progress 1, at which
    // addBurst returns.
    if (age < 0.0f || b.duration <= 0.0f) continue;
    addBurst({b.style, b.seed, b.position, 1.0f, age, std::min(1.0f, age / b.duration), b.particles,
              b.color, b.speed});
  }
  for (const engine::Flourishes::RisingText& r : marks.texts()) {
    // A text without a duration counts as finished and is not shown.
    const float p = r.duration > 0.0f ? static_cast<float>(time_ - r.start) / r.duration : 1.0f;
    if (p < 0.0f || p >= 1.0f) continue;
    const TextBlock* block = layoutString(r.text, engine::TextAlignment::Center);
    if (block == nullptr) continue;
    // Up quickly, then slowing; fully there for the first half, then fading out.
    const Vec3 centre =
        r.position + Vec3(0.0f, kRiseHeight * (1.0f - (1.0f - p) * (1.0f - p)), 0.0f);
    // Opaque up to progress 0.5, then a straight fade: at 0.75 half the alpha is left. By the
    // midpoint the text has climbed 0.75 of its height, 1.2 of 1.6 units.
    const float alpha = r.color.w * std::min(1.0f, 2.0f * (1.0f - p));
    addFacingText(*block, kRiseFontSize, Vec4(Vec3(r.color), alpha), centre);
  }
  for (const engine::Flourishes::Gauge& g : marks.gauges) addGauge(g);
}

// Lays a text block in the plane of the camera's right and up axes around `centre`, and records
// its quads as a range for the depth sort.
void FrameBuilder::addFacingText(const TextBlock& block, float fontSize, const Vec4& color,
                                 const Vec3& centre) {
  const float depth = glm::dot(centre - cameraPosition_, cameraForward_);
  float size = fontSize;
  const float pixels = depth > 0.0f ? size * pixelsPerUnitAtOne_ / depth : 0.0f;
  // minLabelPixels is meant for a window 960 high and scales with the real height, so labels keep
  // their share of the screen.
  const float least = minLabelPixels * static_cast<float>(out_->height) / 960.0f;
  // Projected size is proportional to world size, so a text at 8 pixels where 12 are required
  // grows by 1.5. Text behind the camera has pixels 0 and is left alone.
  if (pixels > 0.0f && pixels < least) size *= least / pixels;
  const Vec4 anchor(centre, 1.0f);
  auto at = [&](const Vec2& local) {
    return centre + cameraRight_ * local.x + cameraUp_ * local.y;
  };
  const auto first = static_cast<std::uint32_t>(labelScratch_.size());
  const Vec4 params(static_cast<float>(QuadMode::Glyph), kWorldOutline, 0.0f, 0.0f);
  for (const GlyphQuad& q : block.quads) {
    const Vec2 a = q.min * size, b = q.max * size;
    pushQuad(labelScratch_, {at(a), at(Vec2(b.x, a.y)), at(b), at(Vec2(a.x, b.y))},
             {q.uvMin, Vec2(q.uvMax.x, q.uvMin.y), q.uvMax, Vec2(q.uvMin.x, q.uvMax.y)}, color,
             params, anchor);
  }
  const auto count = static_cast<std::uint32_t>(labelScratch_.size()) - first;
  if (count > 0) labelRanges_.push_back({depth, first, count});
}

// Draws a ring on the floor, a dim track with the filled arc over it. Both quads share one range,
// so the depth sort cannot put the track over the arc.
void FrameBuilder::addGauge(const engine::Flourishes::Gauge& g) {
  if (g.radius <= 0.0f) return;
  const float depth = glm::dot(g.centre - cameraPosition_, cameraForward_);
  const float thickness = kGaugeThickness * g.radius;
  // The ring's outer edge plus a small border, so that the quad does not cut the edge off.
  const float extent = g.radius + thickness + 0.05f;
  const std::array<Vec2, 4> corners{Vec2(-extent, -extent), Vec2(extent, -extent),
                                    Vec2(extent, extent), Vec2(-extent, extent)};
  // Flat on the floor: the arc starts at the pad's far edge and runs clockwise seen from above.
  auto at = [&](const Vec2& local) { return g.centre + Vec3(local.x, 0.0f, local.y); };
  const std::array<Vec3, 4> quad{at(corners[0]), at(corners[1]), at(corners[2]), at(corners[3])};
  const auto first = static_cast<std::uint32_t>(labelScratch_.size());
  pushQuad(labelScratch_, quad, corners, kGaugeTrack,
           Vec4(static_cast<float>(QuadMode::Ring), g.radius, thickness, 0.0f));
  const float fraction = std::clamp(g.fraction, 0.0f, 1.0f);
  if (fraction > 0.0f) {
    // An arc's fraction is never 0 in the quad: 0 there means the whole ring.
    pushQuad(
        labelScratch_, quad, corners, kGaugeFill,
        Vec4(static_cast<float>(QuadMode::Ring), g.radius, thickness, std::max(fraction, 1e-4f)));
  }
  labelRanges_.push_back({depth, first, static_cast<std::uint32_t>(labelScratch_.size()) - first});
}

const TextBlock* FrameBuilder::layout(const engine::Text& text) {
  // A text may be shown with other content than it holds, keyed by its object's serial; the
  // component itself is not changed.
  if (flourishes_ != nullptr && !flourishes_->shownText.empty()) {
    const auto shown = flourishes_->shownText.find(text.object().serial());
    if (shown != flourishes_->shownText.end()) return layoutString(shown->second, text.alignment);
  }
  return layoutString(text.text(), text.alignment);
}

// Looks a text up in the cache for its alignment or lays it out. The pointer returned belongs to
// the cache and is good until a later call empties it, so callers must use it up before asking for
// another text. Null means no font or an empty text.
const TextBlock* FrameBuilder::layoutString(const std::string& text,
                                            engine::TextAlignment alignment) {
  if (font_ == nullptr || text.empty()) return nullptr;
  auto& cache = layouts_[static_cast<int>(alignment)];
  if (auto it = cache.find(text); it != cache.end()) return &it->second;
  // Dropping everything at once needs no record of age; texts still in use are laid out again when
  // next drawn.
  if (cache.size() >= kLayoutCacheLimit) cache.clear();
  TextBlock& block = cache[text];
  layoutText(*font_, text, alignment, block);
  return &block;
}

// Draws an object on a screen canvas: panel, renderer, default button face, then text. That order
// is the order in the screen list, so the text follows its background. context.canvas is set here,
// since visit turns on screen mode together with it.
void FrameBuilder::addScreenElement(const Components& c, const Context& context) {
  const engine::Canvas& canvas = *context.canvas;
  auto toWindow = [&](const Vec2& local) {
    // From the element's own space to the canvas, then by the anchor's shift to the reference
    // screen, and from there by the fit to window pixels.
    const Vec4 p = context.canvasRelative * Vec4(local, 0.0f, 1.0f);
    const Vec2 w =
        context.fit.toWindow(canvas.screenFromCanvas(Vec2(p.x, p.y) + context.anchorShift));
    return Vec3(w, 0.0f);
  };
  // A button stands on a darker lip and sinks onto it while pressed.
  const bool button = c.button != nullptr;
  const bool pressed = button && c.button->pressed() && c.button->interactable;
  // Pressed itself, the button sinks; otherwise the element takes over the sink of a pressed
  // button above it.
  const Vec2 sink = pressed ? Vec2(0.0f, -kButtonLip * 0.7f) : context.sink;
  auto shape = [&](const Vec2& size, QuadMode mode, float radius, const Vec4& color,
                   const Vec2& at = Vec2(0.0f)) {
    if (color.w <= 0.001f || size.x <= 0.0f || size.y <= 0.0f) return;
    // The corners double as uvs: they give the position relative to the centre in canvas units,
    // measured against the half sizes in the parameters. The radius is limited to the shorter half
    // side.
    const Vec2 h = size * 0.5f;
    const std::array<Vec2, 4> corners{Vec2(-h.x, -h.y), Vec2(h.x, -h.y), Vec2(h.x, h.y),
                                      Vec2(-h.x, h.y)};
    const Vec2 o = at + sink;
    pushQuad(out_->screenQuads,
             {toWindow(o + corners[0]), toWindow(o + corners[1]), toWindow(o + corners[2]),
              toWindow(o + corners[3])},
             corners, color,
             Vec4(static_cast<float>(mode), h.x, h.y, std::min(radius, std::min(h.x, h.y))));
  };
  // One quad holds the face and the lip below it (QuadMode::Button).
  auto buttonFace = [&](const Vec2& size, float radius, const Vec4& color) {
    if (color.w <= 0.001f || size.x <= 0.0f || size.y <= 0.0f) return;
    const Vec2 h = size * 0.5f;
    // The quad reaches 14 units below the face and does not move when pressed. The sink is passed
    // in the last argument instead, 9.8 for a pressed button, so the face can go down while the
    // foot of the lip stays put.
    const std::array<Vec2, 4> corners{Vec2(-h.x, -h.y - kButtonLip), Vec2(h.x, -h.y - kButtonLip),
                                      Vec2(h.x, h.y), Vec2(-h.x, h.y)};
    pushQuad(
        out_->screenQuads,
        {toWindow(corners[0]), toWindow(corners[1]), toWindow(corners[2]), toWindow(corners[3])},
        corners, pressed ? Vec4(Vec3(color) * kPressedShade, color.w) : color,
        Vec4(static_cast<float>(QuadMode::Button), h.x, h.y, std::min(radius, std::min(h.x, h.y))),
        Vec4(kButtonLip, -sink.y, 0.0f, 0.0f));
  };

  if (c.panel != nullptr && c.panel->drawsBackground()) {
    if (button) {
      buttonFace(c.panel->size, 36.0f, c.panel->color);
    } else {
      shape(c.panel->size, QuadMode::RoundedRect, 14.0f, c.panel->color, c.panel->offset);
    }
  }
  if (c.renderer != nullptr) {
    const engine::Renderer& r = *c.renderer;
    // A plane lies in x and z, so its second extent on the screen is z; the other shapes use y.
    const Vec2 size(r.size.x, r.shape == RenderShape::Plane ? r.size.z : r.size.y);
    switch (r.shape) {
      case RenderShape::Sphere:
      case RenderShape::Cylinder: shape(size, QuadMode::Ellipse, 0.0f, r.color); break;
      // The huge radius is cut to the shorter half side, which makes the ends fully round.
      case RenderShape::Capsule: shape(size, QuadMode::RoundedRect, 1e9f, r.color); break;
      default: shape(size, QuadMode::RoundedRect, 4.0f, r.color); break;
    }
  }
  // A button with a panel or a renderer already has a look; one without gets a default face, grey
  // when it cannot be pressed.
  if (button && c.panel == nullptr && c.renderer == nullptr) {
    buttonFace(c.button->size, 28.0f, c.button->interactable ? kButtonColor : kButtonDisabledColor);
  }
  if (c.text != nullptr) {
    if (const TextBlock* block = layout(*c.text)) {
      const float size = c.text->fontSize;
      const Vec4 params(static_cast<float>(QuadMode::Glyph), kScreenOutline, 0.0f, 0.0f);
      for (const GlyphQuad& q : block->quads) {
        // Glyph quads are measured in em, so the font size scales them. The sink is added after
        // that, as it is in canvas units.
        const Vec2 a = q.min * size + sink, b = q.max * size + sink;
        pushQuad(out_->screenQuads,
                 {toWindow(a), toWindow(Vec2(b.x, a.y)), toWindow(b), toWindow(Vec2(a.x, b.y))},
                 {q.uvMin, Vec2(q.uvMax.x, q.uvMin.y), q.uvMax, Vec2(q.uvMin.x, q.uvMax.y)},
                 c.text->color, params);
      }
    }
  }
}

// Draws the panel and text of an object in the world. They go into one range with the object's
// depth, which keeps the text after its own panel when ranges are sorted.
void FrameBuilder::addWorldElement(const Components& c, const Mat4& world,
                                   const engine::Canvas* canvas) {
  const bool panel = c.panel != nullptr && c.panel->drawsBackground();
  const TextBlock* block = c.text != nullptr ? layout(*c.text) : nullptr;
  if (!panel && block == nullptr) return;
  const Vec3 centre(world[3]);
  Vec2 scale(glm::length(Vec3(world[0])), glm::length(Vec3(world[1])));
  // On a world canvas the element lies in its object's x-y plane (a price laid on its zone);
  // on a canvas that faces the camera, or with no canvas, it turns to face the camera.
  const bool facing = canvas == nullptr || canvas->faceCamera;
  const float depth = glm::dot(centre - cameraPosition_, cameraForward_);
  // Stays zero for elements that lie flat; w = 1 marks those that face the camera.
  Vec4 anchor(0.0f);
  if (facing) {
    anchor = Vec4(centre, 1.0f);
    // Far labels grow to stay legible.
    const float em = (c.text != nullptr ? c.text->fontSize : 1.0f) * scale.y;
    const float pixels = depth > 0.0f ? em * pixelsPerUnitAtOne_ / depth : 0.0f;
    const float least = minLabelPixels * static_cast<float>(out_->height) / 960.0f;
    // Panel and text both use this scale, so they grow together.
    if (pixels > 0.0f && pixels < least) scale *= least / pixels;
  }
  // Dividing by the scale leaves unit axes, because the sizes below already include it. A
  // flattened object has no axis to divide and takes the camera's.
  const Vec3 right = !facing && scale.x > 0.0f ? Vec3(world[0]) / scale.x : cameraRight_;
  const Vec3 up = !facing && scale.y > 0.0f ? Vec3(world[1]) / scale.y : cameraUp_;
  auto at = [&](const Vec2& local) { return centre + right * local.x + up * local.y; };
  const auto first = static_cast<std::uint32_t>(labelScratch_.size());
  if (panel) {
    const Vec2 h = c.panel->size * scale * 0.5f;
    const Vec2 o = c.panel->offset * scale;
    const std::array<Vec2, 4> corners{Vec2(-h.x, -h.y), Vec2(h.x, -h.y), Vec2(h.x, h.y),
                                      Vec2(-h.x, h.y)};
    pushQuad(labelScratch_,
             {at(o + corners[0]), at(o + corners[1]), at(o + corners[2]), at(o + corners[3])},
             corners, c.panel->color,
             Vec4(static_cast<float>(QuadMode::RoundedRect), h.x, h.y, 0.15f * std::min(h.x, h.y)),
             anchor);
  }
  if (block != nullptr) {
    const float size = c.text->fontSize * scale.y;
    const Vec4 params(static_cast<float>(QuadMode::Glyph), kWorldOutline, 0.0f, 0.0f);
    for (const GlyphQuad& q : block->quads) {
      const Vec2 a = q.min * size, b = q.max * size;
      pushQuad(labelScratch_, {at(a), at(Vec2(b.x, a.y)), at(b), at(Vec2(a.x, b.y))},
               {q.uvMin, Vec2(q.uvMax.x, q.uvMin.y), q.uvMax, Vec2(q.uvMin.x, q.uvMax.y)},
               c.text->color, params, anchor);
    }
  }
  const auto count = static_cast<std::uint32_t>(labelScratch_.size()) - first;
  if (count > 0) labelRanges_.push_back({depth, first, count});
}

// Draws the base, its rim and the knob in window pixels, while the joystick is held and not
// otherwise.
void FrameBuilder::addJoystick(const PendingJoystick& pending) {
  const engine::FloatingJoystick& j = *pending.joystick;
  if (!j.pressed()) return;
  // Radius in window pixels. The centres passed to disc are still on the reference screen and are
  // converted there.
  const float r = j.radius * pending.fit.scale;
  if (r <= 0.0f) return;
  // A quad around a point of the reference screen; `a` and `b` are the mode's two sizes.
  auto disc = [&](const Vec2& centreScreen, float extent, QuadMode mode, float a, float b,
                  const Vec4& color) {
    const Vec2 c = pending.fit.toWindow(centreScreen);
    const std::array<Vec2, 4> corners{Vec2(-extent, -extent), Vec2(extent, -extent),
                                      Vec2(extent, extent), Vec2(-extent, extent)};
    pushQuad(out_->screenQuads,
             {Vec3(c + corners[0], 0.0f), Vec3(c + corners[1], 0.0f), Vec3(c + corners[2], 0.0f),
              Vec3(c + corners[3], 0.0f)},
             corners, color, Vec4(static_cast<float>(mode), a, b, 0.0f));
  };
  // The rim scales with the joystick but stays at least 1.5 pixels wide, so it does not vanish in
  // small windows.
  const float ring = std::max(1.5f, 0.025f * r);
  disc(j.origin(), r, QuadMode::Ellipse, r, r, Vec4(1.0f, 1.0f, 1.0f, 0.16f));
  // The quad is a pixel larger than the rim so that its edge is not cut off. The 0 in the ring's
  // last parameter asks for a full circle.
  disc(j.origin(), r + ring + 1.0f, QuadMode::Ring, r, ring, Vec4(1.0f, 1.0f, 1.0f, 0.55f));
  const float knob = 0.42f * r;
  disc(j.knob(), knob, QuadMode::Ellipse, knob, knob, Vec4(1.0f, 1.0f, 1.0f, 0.8f));
}

// Puts the far instances first, so that nearer ones blend over them. The order holds within a
// batch; instances of different batches are not compared.
void FrameBuilder::sortTransparent() {
  const Vec3 eye = cameraPosition_, forward = cameraForward_;
  for (auto& batch : out_->transparent) {
    std::sort(batch.begin(), batch.end(), [&](const ShapeInstance& a, const ShapeInstance& b) {
      return glm::dot(Vec3(a.model[3]) - eye, forward) > glm::dot(Vec3(b.model[3]) - eye, forward);
    });
  }
}

// Copies the gathered label quads into the frame, farthest first. Moving whole ranges keeps the
// quads of one label together and in the order they were made.
void FrameBuilder::finishWorldLabels() {
  // Ties keep scene order, without the buffer that a stable sort would allocate.
  std::sort(labelRanges_.begin(), labelRanges_.end(), [](const LabelRange& a, const LabelRange& b) {
    // `first` differs between ranges, so the comparison leaves no real ties and the result does
    // not change from frame to frame.
    return a.depth != b.depth ? a.depth > b.depth : a.first < b.first;
  });
  for (const LabelRange& range : labelRanges_) {
    // Labels level with the camera or behind it are dropped here, since the add methods record
    // them whatever their depth.
    if (range.depth <= 0.0f) continue;
    out_->worldQuads.insert(out_->worldQuads.end(), labelScratch_.begin() + range.first,
                            labelScratch_.begin() + range.first + range.count);
  }
}

}  // namespace render
