/*
 * Each draw gathers the world into the shared frame_ with the builder, then hands that frame to
 * the GL renderer.
 */
#include "render/scene_renderer.h"

#include <stdexcept>

namespace render {

SceneRenderer::SceneRenderer(GetProcAddress getProc, GlDialect dialect,
                             const std::string& fontPath) {
  if (const std::string missing = api_.load(getProc); !missing.empty()) {
    throw std::runtime_error("the GL driver lacks " + missing);
  }
  // Comes before the two lines below, which take the face and atlas from font_, or null without a
  // font.
  if (!fontPath.empty()) font_ = loadFont(fontPath);
  builder_ = std::make_unique<FrameBuilder>(font_ ? &font_->face : nullptr);
  gl_ = std::make_unique<GlRenderer>(api_, dialect, font_ ? &font_->atlas : nullptr);
}

void SceneRenderer::draw(const engine::World& world, int width, int height) {
  builder_->build(world, width, height, frame_);
  gl_->draw(frame_);
}

void SceneRenderer::drawIds(const engine::World& world, int width, int height, bool backward) {
  // Overwrites the frame that lastFrame() returns, as draw() does.
  builder_->build(world, width, height, frame_);
  gl_->drawIds(frame_, backward);
}

}  // namespace render
