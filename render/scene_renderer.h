#pragma once
// The renderer as the platform sees it: made once its GL context is current, then asked to
// draw the world after every frame. It loads the GL functions itself, bakes the label font
// and owns the frame's buffers, so a steady frame allocates nothing.

#include <memory>
#include <optional>
#include <string>

#include "engine/core/world.h"
#include "render/font.h"
#include "render/frame_builder.h"
#include "render/frame_data.h"
#include "render/gl_api.h"
#include "render/gl_renderer.h"
#include "render/shader_source.h"

namespace render {

class SceneRenderer {
 public:
  /// Loads GL through `getProc` and builds everything for `dialect`; `fontPath` is the label
  /// font (empty: no labels). Throws std::runtime_error when GL lacks a function, a shader
  /// fails or the font cannot be read. The context must stay current while this lives.
  SceneRenderer(GetProcAddress getProc, GlDialect dialect, const std::string& fontPath);
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  /// Draws the world into the bound framebuffer of `width` x `height` pixels.
  void draw(const engine::World& world, int width, int height);
  /// Draws the world's shapes as GlRenderer::drawIds does (tests of what the camera sees).
  void drawIds(const engine::World& world, int width, int height, bool backward = false);

  const FrameStats& stats() const { return gl_->stats(); }
  /// What the last draw() gathered.
  const FrameData& lastFrame() const { return frame_; }
  const GlApi& gl() const { return api_; }
  bool hasFont() const { return font_.has_value(); }

 private:
  GlApi api_;
  std::optional<Font> font_;
  std::unique_ptr<FrameBuilder> builder_;
  std::unique_ptr<GlRenderer> gl_;
  FrameData frame_;
};

}  // namespace render
