/*
 * Brings up EGL on a surfaceless display, makes a context current with no surface, then builds a
 * framebuffer from a colour and a depth-stencil renderbuffer to stand in for the window. The steps
 * depend on each other in order: display, config, context, making it current, GL functions, GL
 * objects. Each failure puts a reason in `error` and returns null, and the destructor releases
 * what had been made by then. On success the context is left current with its framebuffer bound.
 */
#include "render/offscreen_context.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

namespace render {

void* OffscreenContext::getProc(const char* name) {
  return reinterpret_cast<void*>(eglGetProcAddress(name));
}

std::unique_ptr<OffscreenContext> OffscreenContext::create(GlDialect dialect, int width, int height,
                                                           std::string& error) {
  // An extension's entry point is looked up by name at run time, so its absence becomes an error
  // message rather than a link failure.
  const auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
      eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (getPlatformDisplay == nullptr) {
    error = "EGL has no eglGetPlatformDisplayEXT";
    return nullptr;
  }
  EGLDisplay display =
      getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  EGLint major = 0, minor = 0;
  if (display == EGL_NO_DISPLAY || eglInitialize(display, &major, &minor) != EGL_TRUE) {
    error = "no surfaceless EGL display (Mesa's libegl-mesa0 and libgl1-mesa-dri give one)";
    return nullptr;
  }
  // Held from here on, so each early return below runs the destructor on a partly filled object;
  // the null and zero defaults tell it what to skip.
  std::unique_ptr<OffscreenContext> c(new OffscreenContext());
  c->display_ = display;
  c->width_ = width;
  c->height_ = height;

  const bool desktop = dialect == GlDialect::Desktop33;
  // eglCreateContext makes a context for the API bound at that moment, so this has to come before
  // it.
  eglBindAPI(desktop ? EGL_OPENGL_API : EGL_OPENGL_ES_API);
  const EGLint configAttributes[] = {EGL_SURFACE_TYPE,
                                     EGL_PBUFFER_BIT,
                                     EGL_RENDERABLE_TYPE,
                                     desktop ? EGL_OPENGL_BIT : EGL_OPENGL_ES3_BIT,
                                     EGL_RED_SIZE,
                                     8,
                                     EGL_GREEN_SIZE,
                                     8,
                                     EGL_BLUE_SIZE,
                                     8,
                                     EGL_NONE};
  EGLConfig config = nullptr;
  EGLint configs = 0;
  if (eglChooseConfig(display, configAttributes, &config, 1, &configs) != EGL_TRUE || configs < 1) {
    error = "EGL offers no config for this API";
    return nullptr;
  }
  const EGLint desktopAttributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                      3,
                                      EGL_CONTEXT_MINOR_VERSION,
                                      3,
                                      EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                      EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                      EGL_NONE};
  const EGLint esAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0,
                                 EGL_NONE};
  c->context_ =
      eglCreateContext(display, config, EGL_NO_CONTEXT, desktop ? desktopAttributes : esAttributes);
  if (c->context_ == EGL_NO_CONTEXT) {
    error = desktop ? "EGL cannot make an OpenGL 3.3 core context"
                    : "EGL cannot make an OpenGL ES 3.0 context";
    return nullptr;
  }
  // With no surface there is no default framebuffer to draw on, which is why one is made below.
  if (eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, c->context_) != EGL_TRUE) {
    error = "EGL cannot make a context current without a surface";
    return nullptr;
  }
  // Nothing may be called through gl_ until this succeeds, and it needs the context made current
  // above.
  if (const std::string missing = c->gl_.load(&OffscreenContext::getProc); !missing.empty()) {
    error = "the GL driver lacks " + missing;
    return nullptr;
  }
  const GlApi& gl = c->gl_;
  gl.GenFramebuffers(1, &c->framebuffer_);
  gl.GenRenderbuffers(1, &c->color_);
  gl.GenRenderbuffers(1, &c->depth_);
  gl.BindRenderbuffer(GL_RENDERBUFFER, c->color_);
  gl.RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  gl.BindRenderbuffer(GL_RENDERBUFFER, c->depth_);
  gl.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
  gl.BindFramebuffer(GL_FRAMEBUFFER, c->framebuffer_);
  gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, c->color_);
  gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                             c->depth_);
  // A zero width or height ends here, since an attachment without area leaves the framebuffer
  // incomplete.
  if (gl.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    error = "the offscreen framebuffer is incomplete";
    return nullptr;
  }
  return c;
}

OffscreenContext::~OffscreenContext() {
  // framebuffer_ turns nonzero only after gl_ has loaded, so this test keeps a half-made object
  // from calling functions it never got.
  if (context_ != nullptr && framebuffer_ != 0) {
    gl_.BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl_.DeleteFramebuffers(1, &framebuffer_);
    const GLuint buffers[] = {color_, depth_};
    gl_.DeleteRenderbuffers(2, buffers);
  }
  // The display stays initialised: EGL hands the same one to every context of the process,
  // and terminating it would unload the driver only to load it again for the next.
  if (display_ != nullptr) {
    // Released first, because EGL puts off destroying a context while it is still current.
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (context_ != nullptr) eglDestroyContext(display_, context_);
  }
}

std::string OffscreenContext::rendererName() const {
  // GetString can give null, which a std::string must not be built from.
  const auto* name = reinterpret_cast<const char*>(gl_.GetString(GL_RENDERER));
  return name != nullptr ? name : "";
}

}  // namespace render
