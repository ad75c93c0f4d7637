#include "render/frame_builder.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <numbers>

#include "engine/animator.h"
#include "engine/camera.h"
#include "engine/effect.h"
#include "engine/ui/button.h"
#include "engine/ui/floating_joystick.h"
#include "engine/ui/panel.h"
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

constexpr std::size_t kLayoutCacheLimit = 2048;
constexpr float kScreenOutline = 0.12f;
constexpr float kWorldOutline = 0.2f;
const Vec4 kButtonColor{0.98f, 0.60f, 0.12f, 1.0f};
const Vec4 kButtonDisabledColor{0.62f, 0.62f, 0.62f, 1.0f};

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
  std::uint64_t x = seed * 0x9E3779B97F4A7C15ull + salt * 0xBF58476D1CE4E5B9ull;
  x ^= x >> 31;
  x *= 0x94D049BB133111EBull;
  x ^= x >> 29;
  return static_cast<float>(x >> 40) / static_cast<float>(1ull << 24);
}

void pushQuad(std::vector<QuadVertex>& out, const std::array<Vec3, 4>& corners,
              const std::array<Vec2, 4>& uvs, const Vec4& color, const Vec4& params) {
  for (int i = 0; i < 4; ++i) out.push_back({corners[i], uvs[i], color, params});
}

}  // namespace

struct FrameBuilder::Components {
  const engine::Renderer* renderer = nullptr;
  const engine::Text* text = nullptr;
  const engine::Panel* panel = nullptr;
  const engine::Button* button = nullptr;
  const engine::Canvas* canvas = nullptr;
  const engine::FloatingJoystick* joystick = nullptr;
  const engine::Effect* effect = nullptr;
  const engine::Animator* animator = nullptr;
};

FrameBuilder::FrameBuilder(const FontFace* font)
    : types_{&engine::componentType<engine::Renderer>(),
             &engine::componentType<engine::Text>(),
             &engine::componentType<engine::Panel>(),
             &engine::componentType<engine::Button>(),
             &engine::componentType<engine::Canvas>(),
             &engine::componentType<engine::FloatingJoystick>(),
             &engine::componentType<engine::Effect>(),
             &engine::componentType<engine::Animator>()},
      font_(font) {}

void FrameBuilder::build(const engine::World& world, int width, int height, FrameData& out) {
  out.clear();
  out_ = &out;
  out.width = width;
  out.height = height;
  time_ = world.time();
  labelScratch_.clear();
  labelRanges_.clear();
  joysticks_.clear();
  defaultFit_ = defaultCanvas_.fit(static_cast<float>(width), static_cast<float>(height));

  if (const engine::Camera* camera = engine::mainCamera(world)) {
    const Mat4 view = camera->view();
    const float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
    out.viewProjection = camera->projection(aspect) * view;
    out.clearColor = camera->background;
    out.hasCamera = true;
    cameraPosition_ = camera->object().position();
    // The view matrix's rows are the camera's axes in the world.
    cameraRight_ = Vec3(view[0][0], view[1][0], view[2][0]);
    cameraUp_ = Vec3(view[0][1], view[1][1], view[2][1]);
    cameraForward_ = Vec3(view[0][2], view[1][2], view[2][2]);
  }

  for (const engine::Object* root : world.roots()) visit(*root, Mat4(1.0f), Context{});
  for (const PendingJoystick& j : joysticks_) addJoystick(j);
  if (out.hasCamera) {
    sortTransparent();
    finishWorldLabels();
  } else {
    for (auto& v : out.opaque) v.clear();
    for (auto& v : out.transparent) v.clear();
    out.shadows.clear();
  }
  out_ = nullptr;
}

void FrameBuilder::visit(const engine::Object& o, const Mat4& parentWorld, Context context) {
  if (!o.activeSelf() || o.destroyPending() || o.isTemplate()) return;
  const Mat4 local = localMatrix(o);
  Mat4 world = parentWorld * local;

  Components c;
  for (const auto& component : o.components()) {
    const engine::ComponentType* t = &component->type();
    const engine::Component* p = component.get();
    if (t == types_.canvas) {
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
  }

  if (c.canvas != nullptr) {
    context.canvas = c.canvas;
    context.screen = c.canvas->mode == engine::CanvasMode::Screen;
    context.canvasRelative = Mat4(1.0f);
    if (context.screen)
      context.fit =
          c.canvas->fit(static_cast<float>(out_->width), static_cast<float>(out_->height));
  } else if (context.screen) {
    context.canvasRelative = context.canvasRelative * local;
  }

  if (c.joystick != nullptr)
    joysticks_.push_back({c.joystick, context.screen ? context.fit : defaultFit_});
  if (context.screen) {
    addScreenElement(c, context);
  } else {
    if (c.animator != nullptr && walking(*c.animator)) {
      const float bob = 0.06f * std::abs(std::sin(static_cast<float>(time_) * 11.0f));
      world = glm::translate(Mat4(1.0f), Vec3(0.0f, bob, 0.0f)) * world;
    }
    if (out_->hasCamera) {
      if (c.renderer != nullptr) addShape(*c.renderer, world);
      if (c.effect != nullptr) addParticles(o, *c.effect, world);
      addWorldElement(c, world, context.canvas != nullptr);
    }
  }
  for (const engine::Object* child : o.children()) visit(*child, world, context);
}

void FrameBuilder::addShape(const engine::Renderer& r, const Mat4& world) {
  if (r.color.w <= 0.001f) return;
  ShapeInstance inst;
  inst.model = glm::scale(world, r.size);
  const Vec3 c0(inst.model[0]), c1(inst.model[1]), c2(inst.model[2]);
  // The cofactor matrix is the inverse transpose up to its determinant, and stays right for
  // flat shapes whose size has a zero.
  const float det = glm::dot(c0, glm::cross(c1, c2));
  const float sign = det < 0.0f ? -1.0f : 1.0f;
  inst.normalMatrix[0] = Vec4(glm::cross(c1, c2) * sign, 0.0f);
  inst.normalMatrix[1] = Vec4(glm::cross(c2, c0) * sign, 0.0f);
  inst.normalMatrix[2] = Vec4(glm::cross(c0, c1) * sign, 0.0f);
  inst.color = r.color;
  inst.uvTransform = Vec4(r.textureScale, r.textureOffset);
  float ratio = 1.0f;
  if (r.shape == RenderShape::Capsule) {
    const float w = std::min(glm::length(c0), glm::length(c2));
    const float h = glm::length(c1);
    ratio = h > 0.0f ? std::clamp(w / h, 0.0f, 1.0f) : 1.0f;
  }
  inst.params = Vec4(ratio, static_cast<float>(textureLayer(r.texture)), 0.0f, 0.0f);
  const int s = shapeIndex(r.shape);
  if (r.color.w < 0.999f) {
    out_->transparent[s].push_back(inst);
  } else {
    out_->opaque[s].push_back(inst);
  }
  if (r.castShadow && r.shape != RenderShape::Plane && r.shape != RenderShape::Quad)
    addShadow(r, inst.model);
}

void FrameBuilder::addShadow(const engine::Renderer& r, const Mat4& model) {
  const Vec3 centre(model[3]);
  const Vec3 c0(model[0]), c1(model[1]), c2(model[2]);
  const float bottom = centre.y - 0.5f * (std::abs(c0.y) + std::abs(c1.y) + std::abs(c2.y));
  const float height = bottom - groundHeight;
  // Whatever reaches below the ground (the floor itself) casts nothing on it.
  if (height < -0.05f) return;
  const float opacity = 0.55f * std::clamp(1.0f - height / 3.0f, 0.0f, 1.0f);
  if (opacity < 0.02f) return;
  Vec2 axis(c0.x, c0.z);
  const float along = glm::length(axis);
  const float across = glm::length(Vec2(c2.x, c2.z));
  axis = along > 1e-5f ? axis / along : Vec2(1.0f, 0.0f);
  const Vec2 half(0.5f * along, 0.5f * across);
  const bool round = r.shape == RenderShape::Sphere || r.shape == RenderShape::Capsule ||
                     r.shape == RenderShape::Cylinder;
  // Cast away from the sun, so the shadow shows beside the object rather than under it.
  const Vec3 toSun = Lighting{}.toSun;
  const Vec2 shift =
      -Vec2(toSun.x, toSun.z) / toSun.y * (0.8f * std::max(centre.y - groundHeight, 0.0f));
  ShadowInstance s;
  s.rect = Vec4(centre.x + shift.x, centre.z + shift.y, half.x, half.y);
  s.shape = Vec4(axis.x, axis.y, opacity, round ? 1.0f : 0.0f);
  const float blur = 0.1f + 0.2f * std::max(height, 0.0f) + 0.25f * std::min(half.x, half.y);
  s.soft = Vec4(blur, groundHeight + 0.005f, 0.0f, 0.0f);
  out_->shadows.push_back(s);
}

void FrameBuilder::addParticles(const engine::Object& o, const engine::Effect& e,
                                const Mat4& world) {
  const float p = e.progress();
  if (p >= 1.0f || e.particles <= 0 || e.color.w <= 0.001f) return;
  const Vec3 origin(world[3]);
  const float scale =
      (glm::length(Vec3(world[0])) + glm::length(Vec3(world[1])) + glm::length(Vec3(world[2]))) /
      3.0f;
  const float size = 0.16f * (1.0f - p) * scale;
  const float travel = e.speed * e.age() * (1.0f - 0.5f * p);
  auto& batch = e.color.w < 0.999f ? out_->transparent[shapeIndex(RenderShape::Sphere)]
                                   : out_->opaque[shapeIndex(RenderShape::Sphere)];
  for (int i = 0; i < e.particles; ++i) {
    const auto salt = static_cast<std::uint32_t>(i) * 3u;
    const float theta = 2.0f * std::numbers::pi_v<float> * hash01(o.serial(), salt);
    const float up = 0.3f + 0.7f * hash01(o.serial(), salt + 1);
    const float speed = 0.6f + 0.4f * hash01(o.serial(), salt + 2);
    const float flat = std::sqrt(1.0f - up * up);
    const Vec3 dir(flat * std::cos(theta), up, flat * std::sin(theta));
    ShapeInstance inst;
    inst.model = glm::scale(glm::translate(Mat4(1.0f), origin + dir * travel * speed), Vec3(size));
    const float n = size * size;
    for (int k = 0; k < 3; ++k) inst.normalMatrix[k] = Vec4(0.0f);
    inst.normalMatrix[0].x = inst.normalMatrix[1].y = inst.normalMatrix[2].z = n;
    inst.color = e.color;
    batch.push_back(inst);
  }
}

const TextBlock* FrameBuilder::layout(const engine::Text& text) {
  if (font_ == nullptr || text.text().empty()) return nullptr;
  auto& cache = layouts_[static_cast<int>(text.alignment)];
  if (auto it = cache.find(text.text()); it != cache.end()) return &it->second;
  if (cache.size() >= kLayoutCacheLimit) cache.clear();
  TextBlock& block = cache[text.text()];
  layoutText(*font_, text.text(), text.alignment, block);
  return &block;
}

void FrameBuilder::addScreenElement(const Components& c, const Context& context) {
  const engine::Canvas& canvas = *context.canvas;
  auto toWindow = [&](const Vec2& local) {
    const Vec4 p = context.canvasRelative * Vec4(local, 0.0f, 1.0f);
    const Vec2 w = context.fit.toWindow(canvas.screenFromCanvas(Vec2(p.x, p.y)));
    return Vec3(w, 0.0f);
  };
  auto shape = [&](const Vec2& size, QuadMode mode, float radius, const Vec4& color) {
    if (color.w <= 0.001f || size.x <= 0.0f || size.y <= 0.0f) return;
    const Vec2 h = size * 0.5f;
    const std::array<Vec2, 4> corners{Vec2(-h.x, -h.y), Vec2(h.x, -h.y), Vec2(h.x, h.y),
                                      Vec2(-h.x, h.y)};
    pushQuad(
        out_->screenQuads,
        {toWindow(corners[0]), toWindow(corners[1]), toWindow(corners[2]), toWindow(corners[3])},
        corners, color,
        Vec4(static_cast<float>(mode), h.x, h.y, std::min(radius, std::min(h.x, h.y))));
  };

  if (c.panel != nullptr && c.panel->drawsBackground())
    shape(c.panel->size, QuadMode::RoundedRect, 14.0f, c.panel->color);
  if (c.renderer != nullptr) {
    const engine::Renderer& r = *c.renderer;
    const Vec2 size(r.size.x, r.shape == RenderShape::Plane ? r.size.z : r.size.y);
    switch (r.shape) {
      case RenderShape::Sphere:
      case RenderShape::Cylinder: shape(size, QuadMode::Ellipse, 0.0f, r.color); break;
      case RenderShape::Capsule: shape(size, QuadMode::RoundedRect, 1e9f, r.color); break;
      default: shape(size, QuadMode::RoundedRect, 4.0f, r.color); break;
    }
  }
  if (c.button != nullptr && c.panel == nullptr && c.renderer == nullptr) {
    shape(c.button->size, QuadMode::RoundedRect, 28.0f,
          c.button->interactable ? kButtonColor : kButtonDisabledColor);
  }
  if (c.text != nullptr) {
    if (const TextBlock* block = layout(*c.text)) {
      const float size = c.text->fontSize;
      const Vec4 params(static_cast<float>(QuadMode::Glyph), kScreenOutline, 0.0f, 0.0f);
      for (const GlyphQuad& q : block->quads) {
        const Vec2 a = q.min * size, b = q.max * size;
        pushQuad(out_->screenQuads,
                 {toWindow(a), toWindow(Vec2(b.x, a.y)), toWindow(b), toWindow(Vec2(a.x, b.y))},
                 {q.uvMin, Vec2(q.uvMax.x, q.uvMin.y), q.uvMax, Vec2(q.uvMin.x, q.uvMax.y)},
                 c.text->color, params);
      }
    }
  }
}

void FrameBuilder::addWorldElement(const Components& c, const Mat4& world, bool onCanvas) {
  const bool panel = c.panel != nullptr && c.panel->drawsBackground();
  const TextBlock* block = c.text != nullptr ? layout(*c.text) : nullptr;
  if (!panel && block == nullptr) return;
  const Vec3 centre(world[3]);
  const Vec2 scale(glm::length(Vec3(world[0])), glm::length(Vec3(world[1])));
  // On a world canvas the element lies in its object's x-y plane (a price laid on its zone);
  // a label with no canvas turns to face the camera.
  const Vec3 right = onCanvas && scale.x > 0.0f ? Vec3(world[0]) / scale.x : cameraRight_;
  const Vec3 up = onCanvas && scale.y > 0.0f ? Vec3(world[1]) / scale.y : cameraUp_;
  auto at = [&](const Vec2& local) { return centre + right * local.x + up * local.y; };
  const auto first = static_cast<std::uint32_t>(labelScratch_.size());
  if (panel) {
    const Vec2 h = c.panel->size * scale * 0.5f;
    const std::array<Vec2, 4> corners{Vec2(-h.x, -h.y), Vec2(h.x, -h.y), Vec2(h.x, h.y),
                                      Vec2(-h.x, h.y)};
    pushQuad(labelScratch_, {at(corners[0]), at(corners[1]), at(corners[2]), at(corners[3])},
             corners, c.panel->color,
             Vec4(static_cast<float>(QuadMode::RoundedRect), h.x, h.y, 0.15f * std::min(h.x, h.y)));
  }
  if (block != nullptr) {
    const float size = c.text->fontSize * scale.y;
    const Vec4 params(static_cast<float>(QuadMode::Glyph), kWorldOutline, 0.0f, 0.0f);
    for (const GlyphQuad& q : block->quads) {
      const Vec2 a = q.min * size, b = q.max * size;
      pushQuad(labelScratch_, {at(a), at(Vec2(b.x, a.y)), at(b), at(Vec2(a.x, b.y))},
               {q.uvMin, Vec2(q.uvMax.x, q.uvMin.y), q.uvMax, Vec2(q.uvMin.x, q.uvMax.y)},
               c.text->color, params);
    }
  }
  const auto count = static_cast<std::uint32_t>(labelScratch_.size()) - first;
  if (count > 0)
    labelRanges_.push_back({glm::dot(centre - cameraPosition_, cameraForward_), first, count});
}

void FrameBuilder::addJoystick(const PendingJoystick& pending) {
  const engine::FloatingJoystick& j = *pending.joystick;
  if (!j.pressed()) return;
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
  const float ring = std::max(1.5f, 0.025f * r);
  disc(j.origin(), r, QuadMode::Ellipse, r, r, Vec4(1.0f, 1.0f, 1.0f, 0.16f));
  disc(j.origin(), r + ring + 1.0f, QuadMode::Ring, r, ring, Vec4(1.0f, 1.0f, 1.0f, 0.55f));
  const float knob = 0.42f * r;
  disc(j.knob(), knob, QuadMode::Ellipse, knob, knob, Vec4(1.0f, 1.0f, 1.0f, 0.8f));
}

void FrameBuilder::sortTransparent() {
  const Vec3 eye = cameraPosition_, forward = cameraForward_;
  for (auto& batch : out_->transparent) {
    std::sort(batch.begin(), batch.end(), [&](const ShapeInstance& a, const ShapeInstance& b) {
      return glm::dot(Vec3(a.model[3]) - eye, forward) > glm::dot(Vec3(b.model[3]) - eye, forward);
    });
  }
}

void FrameBuilder::finishWorldLabels() {
  // Ties keep scene order, without the buffer that a stable sort would allocate.
  std::sort(labelRanges_.begin(), labelRanges_.end(), [](const LabelRange& a, const LabelRange& b) {
    return a.depth != b.depth ? a.depth > b.depth : a.first < b.first;
  });
  for (const LabelRange& range : labelRanges_) {
    if (range.depth <= 0.0f) continue;
    out_->worldQuads.insert(out_->worldQuads.end(), labelScratch_.begin() + range.first,
                            labelScratch_.begin() + range.first + range.count);
  }
}

}  // namespace render
