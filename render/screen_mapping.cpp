/*
 * Picks the first active screen-mode canvas and lets it compute the window fit.
 */
#include "render/screen_mapping.h"

namespace render {

const engine::Canvas* primaryScreenCanvas(const engine::World& world) {
  for (const engine::Canvas& c : world.each<engine::Canvas>()) {
    if (c.object().activeInHierarchy() && c.mode == engine::CanvasMode::Screen) return &c;
  }
  return nullptr;
}

engine::ScreenFit screenFit(const engine::World& world, float width, float height) {
  if (const engine::Canvas* c = primaryScreenCanvas(world)) return c->fit(width, height);
  // With no such canvas, a default-constructed one supplies the reference size, so callers still
  // get a fit.
  const engine::Canvas reference;
  return reference.fit(width, height);
}

}  // namespace render
