/*
 * Finds the canvas that defines the reference screen and fits it to a window, falling back to a
 * default-constructed Canvas.
 */
#include "render/screen_mapping.h"

namespace render {

const engine::Canvas* primaryScreenCanvas(const engine::World& world) {
  const engine::Canvas* found = nullptr;
  world.forEachObject([&found](const engine::Object& o) {
    // The walk goes on after a match, so this test is what keeps the first one.
    if (found != nullptr || !o.activeInHierarchy() || o.isTemplate() || o.destroyPending()) return;
    const auto* c = o.getComponent<engine::Canvas>();
    if (c != nullptr && c->mode == engine::CanvasMode::Screen) found = c;
  });
  return found;
}

engine::ScreenFit screenFit(const engine::World& world, float width, float height) {
  if (const engine::Canvas* c = primaryScreenCanvas(world)) return c->fit(width, height);
  const engine::Canvas reference;
  return reference.fit(width, height);
}

}  // namespace render
