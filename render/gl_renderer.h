#pragma once
// Draws a FrameData with OpenGL: first the sun's shadow map (every shape that casts in one
// instanced call, the models' meshes in one more per size class), then opaque shapes and model
// meshes instanced per shape and per size class and lit through that map, the followed
// character as a flat silhouette wherever the scene hides it and then itself, the transparent
// ones far to near, the labels in the scene, and the screen's UI on top. A frame's draw calls
// are bounded by the batches, however many objects and different models it shows. Models'
// meshes are packed into a float texture the first time a frame names their library, and the
// palette becomes the texture array's kPaletteLayer.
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
#include "render/shape_mesh.h"

namespace render {

struct FrameStats {
  int drawCalls = 0;
  std::size_t instances = 0;
  /// Objects drawn into the sun's shadow map.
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
  /// Draws `frame`'s shapes (opaque, character and transparent alike, with depth) into the
  /// bound framebuffer with each instance in a colour of its own: red + 256 green + 65536
  /// blue is 1 + its place in the frame, counting the opaque batches, the character's and
  /// the transparent ones in shape order; 0 is nothing. With `backward` everything is drawn
  /// in the opposite order (same numbers): where two surfaces tie in depth the other one
  /// wins, so comparing the two pictures finds surfaces that fight. For tests.
  void drawIds(const FrameData& frame, bool backward = false);
  /// What the last draw() did.
  const FrameStats& stats() const { return stats_; }
  const Lighting& lighting() const { return lighting_; }

 private:
  struct Program {
    GLuint id = 0;
    GLint viewProjection = -1;
  };
  // The uniforms of the programs that share the scene's vertex shader.
  struct SceneProgram {
    Program program;
    GLint sunMatrix = -1;
    GLint eye = -1;
    GLint pull = -1;
    GLint normalOffset = -1;
    GLint idBase = -1;
    GLint idCount = -1;
    GLint shadowTexel = -1;
    GLint tint = -1;
    GLint pulled = -1;
  };
  struct ShapeBatch {
    GLuint vertices = 0;
    GLuint indices = 0;
    GLsizei indexCount = 0;
    bool doubleSided = false;
    std::array<GLuint, 4> instances{};
    std::array<GLuint, 4> arrays{};
  };
  struct QuadStream {
    GLuint vertices = 0;
    GLuint array = 0;
  };

  GLuint compile(GLenum stage, std::string_view body);
  Program link(std::string_view vertex, std::string_view fragment, const char* matrixName);
  SceneProgram linkScene(std::string_view fragment);
  void makeShapes();
  void bindInstanceAttributes(GLuint buffer);
  void addMesh(const MeshData& mesh);
  void makeModelBatches();
  void syncModels(const ModelLibrary& models);
  void makeShadowMap();
  void makeQuadStream(QuadStream& stream);
  void makeTextures(const FontAtlas* atlas);
  void uploadTextures(const std::vector<std::uint8_t>& palette);
  void reserveQuadIndices(std::size_t quads);
  void useScene(const SceneProgram& p, const FrameData& frame, float pull);
  void drawShapes(const std::vector<std::vector<ShapeInstance>>& batches, int pass);
  void drawShape(const std::vector<ShapeInstance>& instances, std::size_t mesh, int pass);
  void drawShadowMap(const FrameData& frame);
  void drawQuads(QuadStream& stream, const std::vector<QuadVertex>& vertices,
                 const engine::Mat4& matrix);

  const GlApi& gl_;
  GlDialect dialect_;
  Lighting lighting_;
  SceneProgram scene_;
  SceneProgram silhouette_;
  SceneProgram ids_;
  Program caster_;
  Program meshCaster_;
  Program quad_;
  // The shapes, then every model mesh uploaded so far, in the library's order; each with one
  // instance buffer and array per pass: opaque, transparent, the character, the shadow map.
  std::vector<ShapeBatch> shapes_;
  bool paletteLoaded_ = false;
  // The shapes' casters, placed in the world on the CPU each frame (buffers reused).
  std::array<CasterShape, kShapeCount> casterShapes_;
  std::vector<engine::Vec3> casterCorners_;
  std::vector<std::uint32_t> casterTriangles_;
  // Models: every mesh's packed triangles as a float texture, which the size classes' batches
  // (after the shapes in shapes_) read through the scene programs' uPulled path.
  GLuint vertexTexture_ = 0;
  GLuint countingIndices_ = 0;
  std::size_t packedFloats_ = 0;
  GLint meshCasterPulled_ = -1;
  // The bound program's uPulled.
  GLint pulledUniform_ = -1;
  GLuint casterVertices_ = 0;
  GLuint casterIndices_ = 0;
  GLuint casterArray_ = 0;
  GLuint shadowMap_ = 0;
  GLuint shadowFramebuffer_ = 0;
  QuadStream worldQuads_;
  QuadStream screenQuads_;
  GLuint quadIndices_ = 0;
  std::size_t quadIndexCapacity_ = 0;
  GLuint patternTexture_ = 0;
  GLuint fontTexture_ = 0;
  FrameStats stats_;
};

}  // namespace render
