#pragma once
// Draws a FrameData with OpenGL: opaque shapes instanced per shape, the ground shadows, the
// transparent shapes far to near, the labels in the scene, then the screen's UI on top. A
// frame takes two draw calls per shape at most, and one each for the shadows, the labels and
// the UI, however many objects it shows.
//
// Made and destroyed with its GL context current; it owns every GL object it makes. It
// draws into whatever framebuffer is bound (the window's, or an offscreen one).

#include <array>
#include <cstddef>
#include <cstdint>

#include "render/font.h"
#include "render/frame_data.h"
#include "render/gl_api.h"
#include "render/lighting.h"
#include "render/shader_source.h"

namespace render {

struct FrameStats {
  int drawCalls = 0;
  std::size_t instances = 0;
  std::size_t shadows = 0;
  std::size_t quads = 0;
};

class GlRenderer {
 public:
  /// Compiles the shaders for `dialect` and makes the meshes and textures; `atlas` is the
  /// label font's (null: labels draw nothing). Throws std::runtime_error with the driver's
  /// log when a shader does not build.
  GlRenderer(const GlApi& gl, GlDialect dialect, const FontAtlas* atlas);
  ~GlRenderer();
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  /// Clears the bound framebuffer and draws `frame` over its whole viewport.
  void draw(const FrameData& frame);
  /// What the last draw() did.
  const FrameStats& stats() const { return stats_; }
  const Lighting& lighting() const { return lighting_; }

 private:
  struct Program {
    GLuint id = 0;
    GLint viewProjection = -1;
  };
  struct ShapeBatch {
    GLuint vertices = 0;
    GLuint indices = 0;
    GLsizei indexCount = 0;
    bool doubleSided = false;
    // One instance buffer and array per pass: opaque, transparent.
    std::array<GLuint, 2> instances{};
    std::array<GLuint, 2> arrays{};
  };
  struct QuadStream {
    GLuint vertices = 0;
    GLuint array = 0;
  };

  GLuint compile(GLenum stage, std::string_view body);
  Program link(std::string_view vertex, std::string_view fragment, const char* matrixName);
  void makeShapes();
  void makeShadowQuad();
  void makeQuadStream(QuadStream& stream);
  void makeTextures(const FontAtlas* atlas);
  void reserveQuadIndices(std::size_t quads);
  void drawShapes(const std::array<std::vector<ShapeInstance>, kShapeCount>& batches, int pass,
                  const engine::Mat4& viewProjection);
  void drawQuads(QuadStream& stream, const std::vector<QuadVertex>& vertices,
                 const engine::Mat4& matrix);

  const GlApi& gl_;
  GlDialect dialect_;
  Lighting lighting_;
  Program scene_;
  Program shadow_;
  Program quad_;
  std::array<ShapeBatch, kShapeCount> shapes_;
  GLuint shadowCorners_ = 0;
  GLuint shadowIndices_ = 0;
  GLuint shadowInstances_ = 0;
  GLuint shadowArray_ = 0;
  QuadStream worldQuads_;
  QuadStream screenQuads_;
  GLuint quadIndices_ = 0;
  std::size_t quadIndexCapacity_ = 0;
  GLuint patternTexture_ = 0;
  GLuint fontTexture_ = 0;
  FrameStats stats_;
};

}  // namespace render
