/*
 * Turns a FrameData into GL calls. The constructor links the programs and makes the buffers,
 * vertex arrays, textures and shadow framebuffer; draw() then uploads new model data, fills the
 * sun's shadow map and draws the scene, the labels and the UI, while drawIds() draws the same
 * instances with running numbers. Batch i of a frame is drawn with shapes_[i], so the order in
 * which shapes_ is filled matters. A program must be made current, and pulledUniform_ pointed at
 * it, before drawShape() is called. The context has to be current for construction, drawing and
 * destruction alike.
 */
#include "render/gl_renderer.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "render/model_library.h"
#include "render/procedural_texture.h"
#include "render/shaders.h"
#include "render/shape_mesh.h"

namespace render {
namespace {

// With a buffer bound, GL takes the pointer argument of attribute and draw calls as a byte count
// into that buffer.
const void* offset(std::size_t bytes) { return reinterpret_cast<const void*>(bytes); }

// Entry i must be the shape whose enum value is i: shapeIndex() casts the enum to a batch number,
// and makeShapes() adds the meshes in this order.
constexpr std::array<engine::RenderShape, kShapeCount> kShapes{
    engine::RenderShape::Box,      engine::RenderShape::Sphere, engine::RenderShape::Capsule,
    engine::RenderShape::Cylinder, engine::RenderShape::Plane,  engine::RenderShape::Quad};

// A pass number picks one of a batch's instance buffers and the vertex array that reads it, so the
// arrays in ShapeBatch need an entry for each pass.
constexpr int kOpaquePass = 0;
constexpr int kTransparentPass = 1;
constexpr int kOutlinedPass = 2;
constexpr int kCasterPass = 3;
// The character's silhouette where the scene hides it, and how near to it the scene must
// stand before it counts as hiding it (the floor at its feet does not).
const engine::Vec4 kSilhouetteTint{0.45f, 0.8f, 1.0f, 0.6f};
constexpr float kSilhouetteSlack = 0.3f;
// The shadow lookup starts this many texels out along the surface's normal, and casters
// are pushed back in the map by this slope-scaled offset: together they keep lit surfaces
// from shadowing themselves.
constexpr float kNormalOffsetTexels = 1.5f;
constexpr float kCasterOffsetFactor = 2.0f;
constexpr float kCasterOffsetUnits = 4.0f;

}  // namespace

// Sampler units and lighting are set once here because a program keeps its uniform values between
// uses. The units are fixed: 0 the patterns and palette, 1 the font, 2 the shadow map, 3 the
// models' vertices. A null atlas is allowed. Throws when a shader fails to compile or link, or
// when the shadow framebuffer is incomplete.
GlRenderer::GlRenderer(const GlApi& gl, GlDialect dialect, const FontAtlas* atlas)
    : gl_(gl), dialect_(dialect) {
  scene_ = linkScene(shaders::kSceneFragment);
  silhouette_ = linkScene(shaders::kSilhouetteFragment);
  ids_ = linkScene(shaders::kIdFragment);
  caster_ = link(shaders::kCasterVertex, shaders::kCasterFragment, "uViewProjection");
  meshCaster_ = link(shaders::kMeshCasterVertex, shaders::kCasterFragment, "uViewProjection");
  quad_ = link(shaders::kQuadVertex, shaders::kQuadFragment, "uMatrix");

  const GLuint scene = scene_.program.id;
  gl_.UseProgram(scene);
  gl_.Uniform1i(gl_.GetUniformLocation(scene, "uTextures"), 0);
  gl_.Uniform1i(gl_.GetUniformLocation(scene, "uShadowMap"), 2);
  gl_.Uniform3fv(gl_.GetUniformLocation(scene, "uToSun"), 1, glm::value_ptr(lighting_.toSun));
  gl_.Uniform3fv(gl_.GetUniformLocation(scene, "uSky"), 1, glm::value_ptr(lighting_.sky));
  gl_.Uniform3fv(gl_.GetUniformLocation(scene, "uGround"), 1, glm::value_ptr(lighting_.ground));
  gl_.Uniform3fv(gl_.GetUniformLocation(scene, "uSun"), 1, glm::value_ptr(lighting_.sun));
  gl_.UseProgram(silhouette_.program.id);
  gl_.Uniform4fv(silhouette_.tint, 1, glm::value_ptr(kSilhouetteTint));
  // These are the programs drawShape() runs under, so each may be asked to read model vertices
  // from the texture on unit 3. caster_ and quad_ take their vertices from buffers.
  for (const GLuint id :
       {scene_.program.id, silhouette_.program.id, ids_.program.id, meshCaster_.id}) {
    gl_.UseProgram(id);
    gl_.Uniform1i(gl_.GetUniformLocation(id, "uVertices"), 3);
  }
  meshCasterPulled_ = gl_.GetUniformLocation(meshCaster_.id, "uPulled");
  gl_.UseProgram(quad_.id);
  gl_.Uniform1i(gl_.GetUniformLocation(quad_.id, "uFont"), 1);
  gl_.UseProgram(0);

  // The order fixes the indices in shapes_: the shapes take 0 to 5 and the size classes 6 to 21,
  // which is what modelBatch() returns for them.
  makeShapes();
  makeModelBatches();
  makeShadowMap();
  // Has to come before makeQuadStream(), which records quadIndices_ in each stream's vertex array.
  // Later growth refills the same buffer, so that record stays valid.
  reserveQuadIndices(1024);
  makeQuadStream(worldQuads_);
  makeQuadStream(screenQuads_);
  makeTextures(atlas);
}

// GL ignores the name 0 in delete calls, which lets one loop serve both kinds of batch: the size
// classes have no vertex or index buffer of their own and share countingIndices_, deleted once
// below.
GlRenderer::~GlRenderer() {
  for (ShapeBatch& s : shapes_) {
    gl_.DeleteVertexArrays(static_cast<GLsizei>(s.arrays.size()), s.arrays.data());
    gl_.DeleteBuffers(static_cast<GLsizei>(s.instances.size()), s.instances.data());
    gl_.DeleteBuffers(1, &s.vertices);
    gl_.DeleteBuffers(1, &s.indices);
  }
  for (QuadStream* q : {&worldQuads_, &screenQuads_}) {
    gl_.DeleteVertexArrays(1, &q->array);
    gl_.DeleteBuffers(1, &q->vertices);
  }
  const GLuint buffers[] = {casterVertices_, casterIndices_, quadIndices_};
  gl_.DeleteBuffers(3, buffers);
  gl_.DeleteVertexArrays(1, &casterArray_);
  gl_.DeleteFramebuffers(1, &shadowFramebuffer_);
  const GLuint textures[] = {patternTexture_, fontTexture_, shadowMap_, vertexTexture_};
  gl_.DeleteTextures(4, textures);
  gl_.DeleteBuffers(1, &countingIndices_);
  for (const Program* p :
       {&scene_.program, &silhouette_.program, &ids_.program, &caster_, &meshCaster_, &quad_}) {
    gl_.DeleteProgram(p->id);
  }
}

// Compiles one stage from the text shaderSource() builds for this dialect. The string must outlive
// the ShaderSource call, which copies it. On failure the shader is deleted and the driver's log
// thrown, so a returned name is a compiled shader that the caller must delete.
GLuint GlRenderer::compile(GLenum stage, std::string_view body) {
  const std::string source = shaderSource(dialect_, body);
  const GLchar* text = source.c_str();
  const GLuint shader = gl_.CreateShader(stage);
  gl_.ShaderSource(shader, 1, &text, nullptr);
  gl_.CompileShader(shader);
  GLint ok = GL_FALSE;
  gl_.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    // At most 4096 characters of the log are kept, the terminator included. GL reports the length
    // without the terminator, so the resize cuts off the unused zeros.
    std::string log(4096, '\0');
    GLsizei length = 0;
    gl_.GetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), &length, log.data());
    log.resize(static_cast<std::size_t>(length));
    gl_.DeleteShader(shader);
    throw std::runtime_error("shader does not compile: " + log);
  }
  return shader;
}

// The uniform called matrixName is kept in viewProjection whatever the shader calls it. For quad_
// it is uMatrix, which drawQuads() fills with the camera's matrix for labels and a pixel
// projection for the UI.
GlRenderer::Program GlRenderer::link(std::string_view vertex, std::string_view fragment,
                                     const char* matrixName) {
  const GLuint vs = compile(GL_VERTEX_SHADER, vertex);
  const GLuint fs = compile(GL_FRAGMENT_SHADER, fragment);
  Program p;
  p.id = gl_.CreateProgram();
  gl_.AttachShader(p.id, vs);
  gl_.AttachShader(p.id, fs);
  gl_.LinkProgram(p.id);
  // An attached shader is only marked for deletion here and goes when its program does, so the
  // destructor has just the programs to delete.
  gl_.DeleteShader(vs);
  gl_.DeleteShader(fs);
  GLint ok = GL_FALSE;
  gl_.GetProgramiv(p.id, GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE) {
    std::string log(4096, '\0');
    GLsizei length = 0;
    gl_.GetProgramInfoLog(p.id, static_cast<GLsizei>(log.size()), &length, log.data());
    log.resize(static_cast<std::size_t>(length));
    throw std::runtime_error("shaders do not link: " + log);
  }
  p.viewProjection = gl_.GetUniformLocation(p.id, matrixName);
  return p;
}

GlRenderer::SceneProgram GlRenderer::linkScene(std::string_view fragment) {
  SceneProgram p;
  p.program = link(shaders::kSceneVertex, fragment, "uViewProjection");
  const GLuint id = p.program.id;
  // The scene programs share a vertex shader but not a fragment shader, so some of these uniforms
  // can be absent. Their location is then -1, and GL ignores writes to -1, which lets useScene()
  // set the same list for each program.
  p.sunMatrix = gl_.GetUniformLocation(id, "uSunMatrix");
  p.eye = gl_.GetUniformLocation(id, "uEye");
  p.pull = gl_.GetUniformLocation(id, "uPull");
  p.normalOffset = gl_.GetUniformLocation(id, "uNormalOffset");
  p.idBase = gl_.GetUniformLocation(id, "uIdBase");
  p.idCount = gl_.GetUniformLocation(id, "uIdCount");
  p.shadowTexel = gl_.GetUniformLocation(id, "uShadowTexel");
  p.tint = gl_.GetUniformLocation(id, "uTint");
  p.pulled = gl_.GetUniformLocation(id, "uPulled");
  return p;
}

// A ShapeInstance per instance from `buffer`, for the bound vertex array: model (3-6), normal
// matrix (7-9), colour (10), uv transform (11), params (12).
void GlRenderer::bindInstanceAttributes(GLuint buffer) {
  gl_.BindBuffer(GL_ARRAY_BUFFER, buffer);
  constexpr GLsizei istride = sizeof(ShapeInstance);
  // The 160 bytes of a ShapeInstance are read as ten four-float attributes, since a matrix
  // attribute takes one location per column. Location 3 + k starts at byte 16 * k: the colour is k
  // = 7, so location 10 at byte 112. Reordering the struct's fields means changing the shader's
  // locations too.
  for (GLuint k = 0; k < 10; ++k) {
    gl_.EnableVertexAttribArray(3 + k);
    gl_.VertexAttribPointer(3 + k, 4, GL_FLOAT, GL_FALSE, istride,
                            offset(k * sizeof(engine::Vec4)));
    // Divisor 1 steps the attribute once per instance; the default of 0 would step it for each
    // vertex.
    gl_.VertexAttribDivisor(3 + k, 1);
  }
}

void GlRenderer::makeShapes() {
  for (int i = 0; i < kShapeCount; ++i) addMesh(buildShapeMesh(kShapes[i]));
}

// Makes one batch per size class, all sharing an index buffer that holds 0, 1, 2 and so on, of
// which a class draws the first indexCount. Class 0 draws 48 vertices and class 15 draws 21195,
// which fits 16-bit indices; with more than 18 classes the largest would no longer fit.
void GlRenderer::makeModelBatches() {
  // The vertex shader reads each vertex by its number, so the indices only count.
  std::vector<std::uint16_t> counting(
      static_cast<std::size_t>(modelBucketVertices(kModelBuckets - 1)));
  for (std::size_t i = 0; i < counting.size(); ++i) counting[i] = static_cast<std::uint16_t>(i);
  gl_.GenBuffers(1, &countingIndices_);
  gl_.BindVertexArray(0);
  gl_.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, countingIndices_);
  gl_.BufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(counting.size() * sizeof(std::uint16_t)), counting.data(),
                 GL_STATIC_DRAW);
  for (int b = 0; b < kModelBuckets; ++b) {
    ShapeBatch& s = shapes_.emplace_back();
    s.indexCount = modelBucketVertices(b);
    gl_.GenBuffers(static_cast<GLsizei>(s.instances.size()), s.instances.data());
    gl_.GenVertexArrays(static_cast<GLsizei>(s.arrays.size()), s.arrays.data());
    for (std::size_t pass = 0; pass < s.arrays.size(); ++pass) {
      gl_.BindVertexArray(s.arrays[pass]);
      // The element buffer binding is stored in the vertex array, so it is made again for each
      // one.
      gl_.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, countingIndices_);
      bindInstanceAttributes(s.instances[pass]);
    }
  }
  gl_.BindVertexArray(0);
  // Only the name is made here; syncModels() gives the texture its storage once there are vertices
  // to hold.
  gl_.GenTextures(1, &vertexTexture_);
}

// Brings the GPU's copy of the library up to date before a frame is drawn. The vertices are
// uploaded again when the packed array's length differs from the last upload, so a change that
// keeps the length is not noticed.
void GlRenderer::syncModels(const ModelLibrary& models) {
  if (models.packed().size() != packedFloats_) {
    // Two RGBA32F texels a vertex, in rows of kWidth texels.
    constexpr int kWidth = 2048;
    packedFloats_ = models.packed().size();
    const std::size_t texels = packedFloats_ / 4;
    // Rounds up to whole rows, because TexImage2D reads the full rectangle: 5000 texels need (5000
    // + 2047) / 2048 = 3 rows, and the 1144 texels left over in the last row stay zero.
    const int rows = static_cast<int>((texels + kWidth - 1) / kWidth);
    std::vector<float> pixels(static_cast<std::size_t>(rows) * kWidth * 4, 0.0f);
    std::copy(models.packed().begin(), models.packed().end(), pixels.begin());
    gl_.ActiveTexture(GL_TEXTURE3);
    gl_.BindTexture(GL_TEXTURE_2D, vertexTexture_);
    gl_.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, kWidth, rows, 0, GL_RGBA, GL_FLOAT, pixels.data());
    // The texture has no mipmaps, and the default minifying filter would need them to count it as
    // complete. Nearest also fits 32-bit float texels, which ES 3.0 does not filter.
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl_.ActiveTexture(GL_TEXTURE0);
  }
  // The palette is taken once, from the first library that has one. While it is empty the flag
  // stays unset, so the next frame looks again.
  if (paletteLoaded_ || models.palette().empty()) return;
  // Each palette cell becomes a block of texels, so that filtering and the first mipmaps
  // sample only the cell's own colour at its centre.
  std::vector<std::uint8_t> layer(static_cast<std::size_t>(kTextureSize) * kTextureSize * 4);
  const int w = models.paletteWidth(), h = models.paletteHeight();
  for (int y = 0; y < kTextureSize; ++y) {
    for (int x = 0; x < kTextureSize; ++x) {
      // Scales the texel's position down to a palette cell, four bytes a cell. As x is below
      // kTextureSize the column stays below w: in a palette 8 cells wide, a texel at half the
      // width of the top row gives cell 4, so byte 16.
      const std::size_t from =
          (static_cast<std::size_t>(y * h / kTextureSize) * w + x * w / kTextureSize) * 4;
      std::copy_n(models.palette().begin() + static_cast<std::ptrdiff_t>(from), 4,
                  layer.begin() + static_cast<std::ptrdiff_t>((y * kTextureSize + x) * 4));
    }
  }
  // The palette is one layer of the pattern array, so the whole array is uploaded again with it.
  uploadTextures(layer);
  paletteLoaded_ = true;
}

// Builds the array texture: the patterns in layers 0 to kTexturePatternCount - 1, then the palette
// as the last layer. The palette must hold kTextureSize * kTextureSize RGBA texels, since
// TexImage3D reads that many whatever the vector's length. A second call replaces the storage made
// by the first.
void GlRenderer::uploadTextures(const std::vector<std::uint8_t>& palette) {
  gl_.ActiveTexture(GL_TEXTURE0);
  gl_.BindTexture(GL_TEXTURE_2D_ARRAY, patternTexture_);
  std::vector<std::uint8_t> block;
  for (int layer = 0; layer < kTexturePatternCount; ++layer) {
    const std::vector<std::uint8_t> pixels = texturePixels(static_cast<TexturePattern>(layer));
    block.insert(block.end(), pixels.begin(), pixels.end());
  }
  block.insert(block.end(), palette.begin(), palette.end());
  gl_.TexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA8, kTextureSize, kTextureSize,
                 kTexturePatternCount + 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, block.data());
  gl_.TexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_REPEAT);
  gl_.TexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_REPEAT);
  gl_.TexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  gl_.TexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // Must follow the upload, as the levels are computed from level 0. Each layer is reduced by
  // itself, so the patterns do not bleed into each other or into the palette.
  gl_.GenerateMipmap(GL_TEXTURE_2D_ARRAY);
}

// Appends a batch with vertices and indices of its own. Its vertex arrays, one per pass, share
// those and differ only in the instance buffer they read. The indices are 16-bit, so a mesh can
// address at most 65536 vertices.
void GlRenderer::addMesh(const MeshData& mesh) {
  ShapeBatch& s = shapes_.emplace_back();
  s.indexCount = static_cast<GLsizei>(mesh.indices.size());
  s.doubleSided = mesh.doubleSided;
  gl_.GenBuffers(1, &s.vertices);
  gl_.GenBuffers(1, &s.indices);
  gl_.GenBuffers(static_cast<GLsizei>(s.instances.size()), s.instances.data());
  gl_.GenVertexArrays(static_cast<GLsizei>(s.arrays.size()), s.arrays.data());
  gl_.BindBuffer(GL_ARRAY_BUFFER, s.vertices);
  gl_.BufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(MeshVertex)),
                 mesh.vertices.data(), GL_STATIC_DRAW);
  for (std::size_t pass = 0; pass < s.arrays.size(); ++pass) {
    gl_.BindVertexArray(s.arrays[pass]);
    gl_.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.indices);
    // The indices are stored once in the buffer; later passes only need the binding. The upload
    // waits until a vertex array is bound because the element buffer target belongs to it.
    if (pass == 0) {
      gl_.BufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(std::uint16_t)),
                     mesh.indices.data(), GL_STATIC_DRAW);
    }
    // An attribute pointer remembers the array buffer bound when it is set, and
    // bindInstanceAttributes() leaves the instance buffer bound, so the vertex buffer is bound
    // again on each turn of the loop.
    gl_.BindBuffer(GL_ARRAY_BUFFER, s.vertices);
    constexpr GLsizei vstride = sizeof(MeshVertex);
    gl_.EnableVertexAttribArray(0);
    gl_.VertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, vstride,
                            offset(offsetof(MeshVertex, position)));
    gl_.EnableVertexAttribArray(1);
    gl_.VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, vstride,
                            offset(offsetof(MeshVertex, normal)));
    gl_.EnableVertexAttribArray(2);
    gl_.VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, vstride, offset(offsetof(MeshVertex, uv)));
    bindInstanceAttributes(s.instances[pass]);
  }
  gl_.BindVertexArray(0);
}

// Builds the coarse caster shapes kept on the CPU, the buffers that drawShadowMap() streams them
// through, and a framebuffer with the depth texture as its one attachment.
void GlRenderer::makeShadowMap() {
  for (int i = 0; i < kShapeCount; ++i) casterShapes_[i] = buildCasterShape(kShapes[i]);
  gl_.GenBuffers(1, &casterVertices_);
  gl_.GenBuffers(1, &casterIndices_);
  gl_.GenVertexArrays(1, &casterArray_);
  gl_.BindVertexArray(casterArray_);
  gl_.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, casterIndices_);
  gl_.BindBuffer(GL_ARRAY_BUFFER, casterVertices_);
  gl_.EnableVertexAttribArray(0);
  gl_.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(engine::Vec3), offset(0));
  gl_.BindVertexArray(0);

  // A depth texture read with comparison: each lookup filters four texels' tests.
  gl_.GenTextures(1, &shadowMap_);
  gl_.ActiveTexture(GL_TEXTURE2);
  gl_.BindTexture(GL_TEXTURE_2D, shadowMap_);
  gl_.TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowMapTexels, kShadowMapTexels, 0,
                 GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // A lookup compares a reference depth with the stored one and passes where the reference is no
  // farther from the sun than the nearest caster; linear filtering then blends the results of the
  // tests, not the depths.
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  gl_.ActiveTexture(GL_TEXTURE0);

  // The caller's framebuffer need not be 0, so its name is read here and put back below.
  GLint bound = 0;
  gl_.GetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
  gl_.GenFramebuffers(1, &shadowFramebuffer_);
  gl_.BindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer_);
  gl_.FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowMap_, 0);
  const GLenum none = GL_NONE;
  // With no colour attachment there is nothing to write or read, so both are set to none. This is
  // state of the shadow framebuffer and does not affect the caller's.
  gl_.DrawBuffers(1, &none);
  gl_.ReadBuffer(GL_NONE);
  const GLenum status = gl_.CheckFramebufferStatus(GL_FRAMEBUFFER);
  // Put back before the status is checked, so a throw also leaves the caller's framebuffer bound.
  gl_.BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(bound));
  if (status != GL_FRAMEBUFFER_COMPLETE)
    throw std::runtime_error("the shadow map's framebuffer is incomplete");
}

// Records the layout of QuadVertex, 68 bytes a vertex at locations 0 to 4, with no divisor since
// quads are plain vertices and not instances. Both streams use the one index buffer, but each has
// its own vertices.
void GlRenderer::makeQuadStream(QuadStream& stream) {
  gl_.GenBuffers(1, &stream.vertices);
  gl_.GenVertexArrays(1, &stream.array);
  gl_.BindVertexArray(stream.array);
  gl_.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIndices_);
  gl_.BindBuffer(GL_ARRAY_BUFFER, stream.vertices);
  constexpr GLsizei stride = sizeof(QuadVertex);
  gl_.EnableVertexAttribArray(0);
  gl_.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, offset(offsetof(QuadVertex, position)));
  gl_.EnableVertexAttribArray(1);
  gl_.VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, offset(offsetof(QuadVertex, uv)));
  gl_.EnableVertexAttribArray(2);
  gl_.VertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, offset(offsetof(QuadVertex, color)));
  gl_.EnableVertexAttribArray(3);
  gl_.VertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, offset(offsetof(QuadVertex, params)));
  gl_.EnableVertexAttribArray(4);
  gl_.VertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, stride, offset(offsetof(QuadVertex, anchor)));
  gl_.BindVertexArray(0);
}

// Makes the shared index buffer large enough for this many quads; it grows and does not shrink.
// Capacity doubles from 1024, so a request for 3000 quads gives 4096, or 24576 indices, and
// rebuilds are rare as the UI grows.
void GlRenderer::reserveQuadIndices(std::size_t quads) {
  if (quads <= quadIndexCapacity_) return;
  std::size_t capacity = std::max<std::size_t>(quadIndexCapacity_, 1024);
  while (capacity < quads) capacity *= 2;
  std::vector<std::uint32_t> indices;
  indices.reserve(capacity * 6);
  for (std::uint32_t q = 0; q < capacity; ++q) {
    const std::uint32_t b = q * 4;
    // The four corners go round the quad, which is split along the diagonal from the first to the
    // third. Quad 1 has vertices 4 to 7 and gives the triangles 4, 5, 6 and 4, 6, 7.
    indices.insert(indices.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
  }
  if (quadIndices_ == 0) gl_.GenBuffers(1, &quadIndices_);
  // The element binding belongs to the vertex arrays; unbind them so this one is not touched.
  gl_.BindVertexArray(0);
  gl_.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIndices_);
  gl_.BufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
  gl_.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  quadIndexCapacity_ = capacity;
}

void GlRenderer::makeTextures(const FontAtlas* atlas) {
  gl_.GenTextures(1, &patternTexture_);
  // The palette's layer stays white until a model library brings its palette.
  uploadTextures(
      std::vector<std::uint8_t>(static_cast<std::size_t>(kTextureSize) * kTextureSize * 4, 255));

  gl_.GenTextures(1, &fontTexture_);
  gl_.ActiveTexture(GL_TEXTURE1);
  gl_.BindTexture(GL_TEXTURE_2D, fontTexture_);
  // The atlas has one byte a texel and no padding between rows. At the default alignment of 4, a
  // row 5 texels wide would be read as 8 bytes and the glyphs would shear. The default is put back
  // after the upload.
  gl_.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  const std::uint8_t empty = 0;
  // Without an atlas the font becomes a single zero texel, so the sampler on unit 1 still has a
  // complete texture to read.
  const bool hasAtlas = atlas != nullptr && !atlas->pixels.empty();
  gl_.TexImage2D(GL_TEXTURE_2D, 0, GL_R8, hasAtlas ? atlas->width : 1, hasAtlas ? atlas->height : 1,
                 0, GL_RED, GL_UNSIGNED_BYTE, hasAtlas ? atlas->pixels.data() : &empty);
  gl_.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl_.ActiveTexture(GL_TEXTURE0);
}

// Makes the program current and sets all its per-frame uniforms, so it is called again whenever
// another program has been in use. It also points pulledUniform_ at this program for drawShape().
// The id uniforms start at 0, and drawIds() then sets them for each batch.
void GlRenderer::useScene(const SceneProgram& p, const FrameData& frame, float pull) {
  // Texture coordinates [0, 1] and depth [0, 1] from the sun's clip space.
  const engine::Mat4 toTexture =
      glm::scale(glm::translate(engine::Mat4(1.0f), engine::Vec3(0.5f)), engine::Vec3(0.5f));
  // The scale applies before the translation, so a clip coordinate of -1 becomes -0.5 + 0.5 = 0
  // and 1 becomes 1.
  const engine::Mat4 sunMatrix = toTexture * frame.sun.viewProjection;
  gl_.UseProgram(p.program.id);
  gl_.UniformMatrix4fv(p.program.viewProjection, 1, GL_FALSE, glm::value_ptr(frame.viewProjection));
  gl_.UniformMatrix4fv(p.sunMatrix, 1, GL_FALSE, glm::value_ptr(sunMatrix));
  gl_.Uniform3fv(p.eye, 1, glm::value_ptr(frame.eye));
  gl_.Uniform1f(p.pull, pull);
  // The offset follows the map's resolution on the ground: texels of 0.02 units give 0.03 units.
  gl_.Uniform1f(p.normalOffset, kNormalOffsetTexels * frame.sun.texelSize);
  gl_.Uniform1f(p.shadowTexel, 1.0f / static_cast<float>(kShadowMapTexels));
  gl_.Uniform1i(p.idBase, 0);
  gl_.Uniform1i(p.idCount, 0);
  gl_.Uniform1i(p.pulled, 0);
  pulledUniform_ = p.pulled;
}

// Draws each non-empty batch with the shape of the same index; the smaller of the two sizes keeps
// the index inside both lists. Outlined batches are drawn twice a frame, as silhouette and as
// themselves, so draw() counts their instances once instead.
void GlRenderer::drawShapes(const std::vector<std::vector<ShapeInstance>>& batches, int pass) {
  const std::size_t count = std::min(batches.size(), shapes_.size());
  for (std::size_t i = 0; i < count; ++i) {
    if (batches[i].empty()) continue;
    drawShape(batches[i], i, pass);
    if (pass != kOutlinedPass) stats_.instances += batches[i].size();
  }
}

// Uploads the instances to the pass's own buffer and draws them in one call, under whatever
// program and depth state the caller has set. Only culling is chosen here, by batch, and it is
// left that way afterwards.
void GlRenderer::drawShape(const std::vector<ShapeInstance>& instances, std::size_t mesh,
                           int pass) {
  ShapeBatch& s = shapes_[mesh];
  // Batches from kShapeCount up read their vertices from the texture on unit 3, starting at the
  // instance's first packed vertex; the shapes read theirs from attributes 0 to 2.
  gl_.Uniform1i(pulledUniform_, mesh >= static_cast<std::size_t>(kShapeCount) ? 1 : 0);
  if (s.doubleSided) {
    gl_.Disable(GL_CULL_FACE);
  } else {
    gl_.Enable(GL_CULL_FACE);
  }
  gl_.BindBuffer(GL_ARRAY_BUFFER, s.instances[pass]);
  // Gives the buffer new storage instead of writing into the old, so draws still waiting on the
  // earlier contents keep them. The outlined pass relies on this, as it fills the same buffer
  // twice in a frame.
  gl_.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(ShapeInstance)),
                 instances.data(), GL_STREAM_DRAW);
  gl_.BindVertexArray(s.arrays[pass]);
  gl_.DrawElementsInstanced(GL_TRIANGLES, s.indexCount, GL_UNSIGNED_SHORT, offset(0),
                            static_cast<GLsizei>(instances.size()));
  ++stats_.drawCalls;
}

// Draws the depth of all casters as the sun sees them. The framebuffer is put back at the end, but
// the viewport, depth, blend and culling state are not, so draw() sets what it needs after this.
void GlRenderer::drawShadowMap(const FrameData& frame) {
  GLint bound = 0;
  gl_.GetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
  gl_.BindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer_);
  gl_.Viewport(0, 0, kShadowMapTexels, kShadowMapTexels);
  // Clearing obeys the depth mask; with writes off, the last frame's shadows would stay in the
  // map.
  gl_.DepthMask(GL_TRUE);
  gl_.Clear(GL_DEPTH_BUFFER_BIT);
  gl_.Enable(GL_DEPTH_TEST);
  gl_.DepthFunc(GL_LESS);
  gl_.Disable(GL_CULL_FACE);
  gl_.Disable(GL_BLEND);
  gl_.Enable(GL_POLYGON_OFFSET_FILL);
  // The depth added is 2 times the polygon's depth slope plus 4 of the smallest depth steps, so a
  // face square to the sun moves by the 4 steps alone and a steep one by more.
  gl_.PolygonOffset(kCasterOffsetFactor, kCasterOffsetUnits);
  // The models' meshes, each in a call of its own.
  bool meshProgram = false;
  const std::size_t meshes = std::min(frame.meshCasters.size(), shapes_.size());
  // Starts past the shapes, whose lists stay empty here because they arrive through frame.casters.
  for (std::size_t i = kShapeCount; i < meshes; ++i) {
    if (frame.meshCasters[i].empty()) continue;
    // The program is set up at the first batch that has casters, so a frame without any skips it.
    if (!meshProgram) {
      gl_.UseProgram(meshCaster_.id);
      gl_.UniformMatrix4fv(meshCaster_.viewProjection, 1, GL_FALSE,
                           glm::value_ptr(frame.sun.viewProjection));
      // drawShape() writes its flag through this location, which has to belong to the program now
      // in use.
      pulledUniform_ = meshCasterPulled_;
      meshProgram = true;
    }
    drawShape(frame.meshCasters[i], i, kCasterPass);
    stats_.shadows += frame.meshCasters[i].size();
  }
  if (!frame.casters.empty()) {
    // The shapes' coarse corners placed in the world here and drawn in one call: llvmpipe
    // and phones alike pay per triangle and per instance, and a box needs only twelve.
    casterCorners_.clear();
    casterTriangles_.clear();
    for (const ShadowCaster& c : frame.casters) {
      const CasterShape& shape = casterShapes_[static_cast<std::size_t>(c.params.y)];
      // A shape's indices count from its own first corner, so they are moved past the corners
      // gathered before it: after 8 corners, index 3 becomes 11. The sum over all casters may pass
      // 65535, hence 32-bit indices.
      const auto first = static_cast<std::uint32_t>(casterCorners_.size());
      // Keeps a capsule's caps from being squashed flat when its width / height is 0.
      const float ratio = std::max(c.params.x, 0.001f);
      for (const engine::Vec4& corner : shape.corners) {
        engine::Vec3 p(corner);
        // Keeps a capsule's caps round when its height is scaled apart from its width. With ratio
        // 0.5 and w 1, a corner at y = 0.5 gives 0.25 + 0.25 and stays at the tip, while one at y
        // = 0 moves up to 0.25, where the cap meets the side. A w of -1 mirrors this, and a w of 0
        // leaves the corner alone.
        if (corner.w != 0.0f) p.y = p.y * ratio + corner.w * (0.5f - 0.5f * ratio);
        casterCorners_.emplace_back(c.model * engine::Vec4(p, 1.0f));
      }
      for (const std::uint16_t index : shape.indices) casterTriangles_.push_back(first + index);
    }
    gl_.UseProgram(caster_.id);
    gl_.UniformMatrix4fv(caster_.viewProjection, 1, GL_FALSE,
                         glm::value_ptr(frame.sun.viewProjection));
    // Binding the array also brings back casterIndices_ as the element buffer, which the second
    // upload below fills. The array buffer binding is not part of it and is made separately.
    gl_.BindVertexArray(casterArray_);
    gl_.BindBuffer(GL_ARRAY_BUFFER, casterVertices_);
    gl_.BufferData(GL_ARRAY_BUFFER,
                   static_cast<GLsizeiptr>(casterCorners_.size() * sizeof(engine::Vec3)),
                   casterCorners_.data(), GL_STREAM_DRAW);
    gl_.BufferData(GL_ELEMENT_ARRAY_BUFFER,
                   static_cast<GLsizeiptr>(casterTriangles_.size() * sizeof(std::uint32_t)),
                   casterTriangles_.data(), GL_STREAM_DRAW);
    gl_.DrawElements(GL_TRIANGLES, static_cast<GLsizei>(casterTriangles_.size()), GL_UNSIGNED_INT,
                     offset(0));
    ++stats_.drawCalls;
    stats_.shadows += frame.casters.size();
  }
  gl_.Disable(GL_POLYGON_OFFSET_FILL);
  gl_.BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(bound));
}

// Uploads the vertices and draws them in list order in a single call, so later quads blend over
// earlier ones. Four vertices make a quad and a remainder is not drawn: 9 vertices give 2 quads
// and 12 indices.
void GlRenderer::drawQuads(QuadStream& stream, const std::vector<QuadVertex>& vertices,
                           const engine::Mat4& matrix) {
  if (vertices.empty()) return;
  const std::size_t quads = vertices.size() / 4;
  // Growing the indices unbinds the current vertex array, so this has to come before the stream's
  // array is bound.
  reserveQuadIndices(quads);
  gl_.UseProgram(quad_.id);
  gl_.UniformMatrix4fv(quad_.viewProjection, 1, GL_FALSE, glm::value_ptr(matrix));
  gl_.BindBuffer(GL_ARRAY_BUFFER, stream.vertices);
  gl_.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(QuadVertex)),
                 vertices.data(), GL_STREAM_DRAW);
  gl_.BindVertexArray(stream.array);
  gl_.DrawElements(GL_TRIANGLES, static_cast<GLsizei>(quads * 6), GL_UNSIGNED_INT, offset(0));
  ++stats_.drawCalls;
  stats_.quads += quads;
}

// Draws a whole frame into the framebuffer bound on entry. The order matters: the shadow map
// before the surfaces that sample it, opaque surfaces before whatever is tested against their
// depth, and blended surfaces after what shows through them. Without a camera only the clear and
// the UI remain.
void GlRenderer::draw(const FrameData& frame) {
  stats_ = FrameStats{};
  if (frame.models != nullptr) syncModels(*frame.models);
  // Bound before the shadow pass, because the models' casters read their vertices from this unit
  // as well.
  gl_.ActiveTexture(GL_TEXTURE3);
  gl_.BindTexture(GL_TEXTURE_2D, vertexTexture_);
  gl_.ActiveTexture(GL_TEXTURE0);
  if (frame.hasCamera) drawShadowMap(frame);
  gl_.Viewport(0, 0, frame.width, frame.height);
  // Clearing obeys the colour and depth masks, so both are opened first in case an earlier user of
  // the context left them closed.
  gl_.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  gl_.DepthMask(GL_TRUE);
  gl_.ClearColor(frame.clearColor.x, frame.clearColor.y, frame.clearColor.z, 1.0f);
  gl_.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  gl_.ActiveTexture(GL_TEXTURE2);
  gl_.BindTexture(GL_TEXTURE_2D, shadowMap_);
  gl_.ActiveTexture(GL_TEXTURE1);
  gl_.BindTexture(GL_TEXTURE_2D, fontTexture_);
  gl_.ActiveTexture(GL_TEXTURE0);
  gl_.BindTexture(GL_TEXTURE_2D_ARRAY, patternTexture_);

  if (frame.hasCamera) {
    // The scene's axes are left-handed: outward faces wind clockwise on the screen.
    gl_.Enable(GL_DEPTH_TEST);
    // Equal depth passes, so of two surfaces at the same depth the one drawn later shows.
    gl_.DepthFunc(GL_LEQUAL);
    gl_.FrontFace(GL_CW);
    gl_.CullFace(GL_BACK);
    gl_.Disable(GL_BLEND);
    useScene(scene_, frame, 0.0f);
    drawShapes(frame.opaque, kOpaquePass);

    // The character where the scene hides it, before the character is in the depth buffer,
    // so that only the scene hides it and not its own parts; then the character itself.
    bool outlined = false;
    for (const auto& batch : frame.outlined) outlined = outlined || !batch.empty();
    if (outlined) {
      gl_.Enable(GL_BLEND);
      gl_.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      gl_.DepthMask(GL_FALSE);
      // The test is turned round: a fragment passes where the stored scene is nearer than the
      // character. The character is first drawn kSilhouetteSlack toward the eye, so a surface 0.1
      // units in front does not count as hiding it, while one a full unit in front does.
      gl_.DepthFunc(GL_GREATER);
      useScene(silhouette_, frame, kSilhouetteSlack);
      drawShapes(frame.outlined, kOutlinedPass);
      gl_.DepthFunc(GL_LEQUAL);
      gl_.DepthMask(GL_TRUE);
      gl_.Disable(GL_BLEND);
      // Returns to the lit program with no pull. The normal depth test then draws the character
      // wherever the scene does not cover it.
      useScene(scene_, frame, 0.0f);
      drawShapes(frame.outlined, kOutlinedPass);
      for (const auto& batch : frame.outlined) stats_.instances += batch.size();
    }

    gl_.Enable(GL_BLEND);
    gl_.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl_.DepthMask(GL_FALSE);
    // scene_ is still the current program, whether or not a character was drawn. These surfaces
    // are tested against depth but do not write it, so one does not cut out another behind it, and
    // their look depends on the far to near order.
    drawShapes(frame.transparent, kTransparentPass);
    // The last batch drawn decided the culling, so it is turned off here to let labels show
    // whichever way they wind.
    gl_.Disable(GL_CULL_FACE);
    // Labels often lie on the surface they label; the offset keeps them in front of it.
    gl_.Enable(GL_POLYGON_OFFSET_FILL);
    gl_.PolygonOffset(-2.0f, -4.0f);
    drawQuads(worldQuads_, frame.worldQuads, frame.viewProjection);
    gl_.Disable(GL_POLYGON_OFFSET_FILL);
  }

  // The UI is stacked by its order in the list alone. Its state is set in full here because a
  // frame without a camera skips the block above.
  gl_.Disable(GL_DEPTH_TEST);
  gl_.Disable(GL_CULL_FACE);
  gl_.Enable(GL_BLEND);
  gl_.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // Bottom and top are swapped so that y grows downward from the top-left: at a height of 960, y =
  // 0 lands at clip 1 and y = 960 at -1.
  const engine::Mat4 pixels =
      glm::ortho(0.0f, static_cast<float>(frame.width), static_cast<float>(frame.height), 0.0f);
  drawQuads(screenQuads_, frame.screenQuads, pixels);

  // With no vertex array bound, an element buffer the caller binds later cannot end up in one of
  // ours.
  gl_.BindVertexArray(0);
  gl_.UseProgram(0);
  gl_.DepthMask(GL_TRUE);
  gl_.Disable(GL_BLEND);
}

// Draws the opaque, outlined and transparent instances under ids_, with blending off and depth
// writes on for all, so a pixel keeps the nearest instance. Shadows, silhouette, labels and UI are
// left out. With backward the instances are drawn in the opposite order; as equal depth passes, a
// tie then goes to the other instance.
void GlRenderer::drawIds(const FrameData& frame, bool backward) {
  stats_ = FrameStats{};
  if (frame.models != nullptr) syncModels(*frame.models);
  gl_.ActiveTexture(GL_TEXTURE3);
  gl_.BindTexture(GL_TEXTURE_2D, vertexTexture_);
  gl_.ActiveTexture(GL_TEXTURE0);
  gl_.Viewport(0, 0, frame.width, frame.height);
  gl_.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  gl_.DepthMask(GL_TRUE);
  gl_.ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  gl_.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (frame.hasCamera) {
    gl_.Enable(GL_DEPTH_TEST);
    gl_.DepthFunc(GL_LEQUAL);
    gl_.FrontFace(GL_CW);
    gl_.CullFace(GL_BACK);
    gl_.Disable(GL_BLEND);
    useScene(ids_, frame, 0.0f);
    struct Batch {
      const std::vector<ShapeInstance>* instances;
      std::size_t mesh;
      int pass, base;
    };
    std::vector<Batch> batches;
    // Counts the instances in the batches already listed, so numbering runs on from one to the
    // next: batches of 5, 3 and 2 get the bases 0, 5 and 8. Empty batches take no number.
    int base = 0;
    for (const auto& [list, pass] :
         {std::pair{&frame.opaque, kOpaquePass}, std::pair{&frame.outlined, kOutlinedPass},
          std::pair{&frame.transparent, kTransparentPass}}) {
      for (std::size_t i = 0; i < std::min(list->size(), shapes_.size()); ++i) {
        if ((*list)[i].empty()) continue;
        batches.push_back({&(*list)[i], i, pass, base});
        base += static_cast<int>((*list)[i].size());
      }
    }
    // The bases are already assigned, so turning the order round does not renumber the batches.
    if (backward) std::reverse(batches.begin(), batches.end());
    std::vector<ShapeInstance> reversed;
    for (const Batch& b : batches) {
      gl_.Uniform1i(ids_.idBase, b.base);
      // In a reversed batch of 5, the first place holds instance 4, so the batch's size is passed
      // along with its base; 0 stands for forward order.
      gl_.Uniform1i(ids_.idCount, backward ? static_cast<int>(b.instances->size()) : 0);
      if (backward) {
        // drawShape() uploads the copy before it returns, so the one vector can be refilled for
        // the next batch.
        reversed.assign(b.instances->rbegin(), b.instances->rend());
        drawShape(reversed, b.mesh, b.pass);
      } else {
        drawShape(*b.instances, b.mesh, b.pass);
      }
    }
  }
  gl_.BindVertexArray(0);
  gl_.UseProgram(0);
  gl_.Disable(GL_DEPTH_TEST);
  gl_.Disable(GL_CULL_FACE);
}

}  // namespace render
