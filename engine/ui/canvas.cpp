/*
 * Converts between a canvas's centred, y-up space and reference-screen pixels, and fits that
 * screen into a window.
 */
#include "engine/ui/canvas.h"

#include <algorithm>

namespace engine {

Vec2 Canvas::screenPoint(const Object& element) const {
  const Vec3 local = object().inverseTransformPoint(element.position());
  return screenFromCanvas(Vec2(local.x, local.y));
}

// On a 1080 x 1920 reference, (100, 200) becomes (640, 760). canvasFromScreen is the exact
// reverse, so change both together.
Vec2 Canvas::screenFromCanvas(const Vec2& p) const {
  return {referenceWidth * 0.5f + p.x, referenceHeight * 0.5f - p.y};
}

Vec2 Canvas::canvasFromScreen(const Vec2& s) const {
  return {s.x - referenceWidth * 0.5f, referenceHeight * 0.5f - s.y};
}

Vec2 Canvas::elementScale(const Object& element) const {
  const Vec3 mine = object().lossyScale();
  const Vec3 theirs = element.lossyScale();
  // A canvas flattened to 0 on an axis gives 0 there instead of dividing by it.
  return {mine.x != 0.0f ? theirs.x / mine.x : 0.0f, mine.y != 0.0f ? theirs.y / mine.y : 0.0f};
}

ScreenFit Canvas::fit(float windowWidth, float windowHeight) const {
  ScreenFit f;
  if (referenceWidth <= 0.0f || referenceHeight <= 0.0f) return f;
  // The smaller ratio wins: a 540 x 1200 window gives min(0.5, 0.625) = 0.5 and an offset of (0,
  // 120).
  f.scale = std::min(windowWidth / referenceWidth, windowHeight / referenceHeight);
  f.offset =
      Vec2(windowWidth - referenceWidth * f.scale, windowHeight - referenceHeight * f.scale) * 0.5f;
  return f;
}

Canvas* canvasOf(const Object& object) {
  for (const Object* o = &object; o != nullptr; o = o->parent()) {
    if (Canvas* c = o->getComponent<Canvas>()) return c;
  }
  return nullptr;
}

}  // namespace engine
