#pragma once
// A GL context with no window (EGL on Mesa's surfaceless platform), drawing into a
// framebuffer of its own: for tests and benchmarks on machines without a display.

#include <memory>
#include <string>

#include "render/gl_api.h"
#include "render/shader_source.h"

namespace render {

class OffscreenContext {
 public:
  /// A current context for `dialect` (OpenGL 3.3 core, or OpenGL ES 3.0) with a bound
  /// `width` x `height` RGBA8 + depth framebuffer. Null, with the reason in `error`, when
  /// the system cannot make one.
  static std::unique_ptr<OffscreenContext> create(GlDialect dialect, int width, int height,
                                                  std::string& error);
  ~OffscreenContext();
  OffscreenContext(const OffscreenContext&) = delete;
  OffscreenContext& operator=(const OffscreenContext&) = delete;

  /// Looks GL functions up in this context's driver.
  static void* getProc(const char* name);
  const GlApi& gl() const { return gl_; }
  int width() const { return width_; }
  int height() const { return height_; }
  /// The driver's GL_RENDERER string ("llvmpipe (LLVM 15.0.6, 256 bits)").
  std::string rendererName() const;

 private:
  OffscreenContext() = default;

  void* display_ = nullptr;
  void* context_ = nullptr;
  GlApi gl_;
  unsigned framebuffer_ = 0;
  unsigned color_ = 0;
  unsigned depth_ = 0;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace render
