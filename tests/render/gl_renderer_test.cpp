// The GL path end to end on Mesa without a window: both dialects the renderer targets, drawn
// into an offscreen framebuffer and read back. Skipped where EGL cannot make a context.

#include "render/gl_renderer.h"

#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/camera.h"
#include "engine/flourish.h"
#include "engine/renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/panel.h"
#include "engine/ui/text.h"
#include "render/font.h"
#include "render/offscreen_context.h"
#include "render/scene_renderer.h"
#include "render/screenshot.h"

namespace render {
namespace {

using engine::Object;
using engine::RenderShape;
using engine::Vec3;
using engine::Vec4;

// The shape is 0.6 wide to 1 high, while the reference screen is 0.5625 to 1. The height decides
// the scale, 200 / 1920, and 3.75 pixels are left over on either side.
constexpr int kWidth = 120;
constexpr int kHeight = 200;

// The context is declared before the renderer, so the renderer is destroyed first, while the
// context it draws with still exists.
class GlRendererTest : public ::testing::TestWithParam<GlDialect> {
 protected:
  // A skip here also skips the test body, so the tests may use the context and renderer without
  // checking them. The context comes first because the renderer fetches its GL functions through
  // it.
  void SetUp() override {
    std::string error;
    context = OffscreenContext::create(GetParam(), kWidth, kHeight, error);
    if (!context) GTEST_SKIP() << "no offscreen GL here: " << error;
    renderer = std::make_unique<SceneRenderer>(&OffscreenContext::getProc, GetParam(), "");
  }

  // Baking the font takes a while, so only the tests that draw text ask for it.
  bool withFont() {
    // When no font is found the renderer without text stays in place and the caller decides
    // whether to skip. On success the renderer is replaced, so this belongs before the first draw.
    const std::string font = findUiFont();
    if (font.empty()) return false;
    renderer = std::make_unique<SceneRenderer>(&OffscreenContext::getProc, GetParam(), font);
    return true;
  }

  // A camera straight above the origin looking down, with +z up the picture.
  engine::Camera& cameraAbove(float height) {
    Object& eye = world.createObject("Camera");
    eye.setPosition(Vec3(0, height, 0));
    eye.setEulerAngles(Vec3(90, 0, 0));
    auto& c = eye.addComponent<engine::Camera>();
    // A pure blue background makes pixels that nothing has covered easy to tell from the colours
    // used for shapes and panels.
    c.background = Vec4(0, 0, 1, 1);
    return c;
  }

  engine::Renderer& shape(RenderShape s, const Vec3& at, const Vec3& size, const Vec4& color) {
    Object& o = world.createObject("Shape");
    o.setPosition(at);
    auto& r = o.addComponent<engine::Renderer>();
    r.shape = s;
    r.size = size;
    r.color = color;
    return r;
  }

  // Reads the pixels back right after drawing into an image of their own, so a later draw does not
  // change a picture already taken.
  Image draw() {
    renderer->draw(world, kWidth, kHeight);
    return readFramebuffer(context->gl(), kWidth, kHeight);
  }

  // Where a point of the default 1080 x 1920 reference screen lands in the picture.
  static engine::Vec2 referenceToWindow(const engine::Vec2& point) {
    // A default canvas gives the same fit as the canvases the tests create, side bars included.
    // Reference (540, 100) lands at about (60, 10.4).
    const engine::Canvas reference;
    return reference.fit(kWidth, kHeight).toWindow(point);
  }

  static Vec3 pixel(const Image& image, int x, int y) {
    // A point outside the picture fails the test, but the code goes on. The clamping below then
    // keeps the read inside the buffer.
    EXPECT_TRUE(x >= 0 && y >= 0 && x < image.width && y < image.height) << x << ", " << y;
    x = std::clamp(x, 0, image.width - 1);
    y = std::clamp(y, 0, image.height - 1);
    const std::uint8_t* p = &image.rgba[(static_cast<std::size_t>(y) * image.width + x) * 4];
    return Vec3(p[0], p[1], p[2]) / 255.0f;
  }

  // The tolerance of 2.5 steps out of 255 per channel leaves room for rounding to 8 bits and small
  // differences between shader and CPU arithmetic.
  static void expectColour(const Vec3& got, const Vec3& want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 2.5f / 255) << what;
    EXPECT_NEAR(got.y, want.y, 2.5f / 255) << what;
    EXPECT_NEAR(got.z, want.z, 2.5f / 255) << what;
  }

  std::unique_ptr<OffscreenContext> context;
  std::unique_ptr<SceneRenderer> renderer;
  engine::World world;
  // Expected colours are worked out on the CPU from these default values. They match only while
  // the renderer lights the scene with the same defaults.
  Lighting lighting;
};

TEST_P(GlRendererTest, TheFloorShowsItsLitColourAndTheSkyTheCameraBackground) {
  cameraAbove(10);
  const Vec4 floor(0.42f, 0.58f, 0.55f, 1);
  // The box is centred at -0.1 and 0.2 thick, so its top is the plane y = 0 and the expected
  // colour uses the upward normal.
  shape(RenderShape::Box, Vec3(0, -0.1f, 0), Vec3(4, 0.2f, 4), floor);
  const Image image = draw();
  expectColour(pixel(image, kWidth / 2, kHeight / 2), lighting.shade(floor, Vec3(0, 1, 0)),
               "floor");
  expectColour(pixel(image, 1, 1), Vec3(0, 0, 1), "background");
}

TEST_P(GlRendererTest, ABoxSeenFromAboveShowsItsTopFaceNotItsInside) {
  cameraAbove(10);
  const Vec4 red(0.9f, 0.1f, 0.1f, 1);
  shape(RenderShape::Box, Vec3(0, 0.5f, 0), Vec3(2), red);
  const Image image = draw();
  // With the faces culled the wrong way the far, downward face would show.
  expectColour(pixel(image, kWidth / 2, kHeight / 2), lighting.shade(red, Vec3(0, 1, 0)),
               "top face");
}

TEST_P(GlRendererTest, TheScreenUiLandsWhereTheCanvasFitPutsIt) {
  cameraAbove(10);
  Object& ui = world.createObject("UI");
  ui.addComponent<engine::Canvas>();
  Object& bar = world.createObject("Bar", &ui);
  bar.setLocalPosition(Vec3(0, 860, 0));  // the top 200 of the 1920 reference pixels
  auto& panel = bar.addComponent<engine::Panel>();
  panel.size = engine::Vec2(1080, 200);
  panel.color = Vec4(1, 0, 0, 1);
  const Image image = draw();
  const engine::Vec2 inBar = referenceToWindow(engine::Vec2(540, 100));
  expectColour(pixel(image, static_cast<int>(inBar.x), static_cast<int>(inBar.y)), Vec3(1, 0, 0),
               "the bar at the top");
  // Row 190 is far below the bar, which ends near row 21. A picture read back upside down would
  // fail both checks.
  expectColour(pixel(image, kWidth / 2, kHeight - 10), Vec3(0, 0, 1), "the bottom is clear");
}

TEST_P(GlRendererTest, LabelsAreDrawnInTheirColour) {
  if (!withFont()) GTEST_SKIP() << "DejaVu Sans is not installed";
  cameraAbove(10);
  Object& ui = world.createObject("UI");
  ui.addComponent<engine::Canvas>();
  auto& text = world.createObject("Money", &ui).addComponent<engine::Text>();
  text.setText("88");
  text.fontSize = 900;
  text.color = Vec4(0, 1, 0, 1);
  const Image image = draw();
  int green = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x)
      green += glm::all(glm::lessThan(glm::abs(pixel(image, x, y) - Vec3(0, 1, 0)), Vec3(0.02f)));
  }
  // The lower limit shows that glyphs were really drawn. The upper one, half of the 24000 pixels,
  // would be passed if the glyph quads came out as solid blocks filling the picture.
  EXPECT_GT(green, 400);
  EXPECT_LT(green, kWidth * kHeight / 2);
}

TEST_P(GlRendererTest, AFrameTakesOneDrawCallPerBatchHoweverManyObjects) {
  // Without a font the test still runs and merely expects one draw call less, for the label in the
  // scene.
  const int labels = withFont() ? 1 : 0;
  cameraAbove(30);
  for (int i = 0; i < 300; ++i) {
    // The shapes take turns, and i = 0, 7, 14 up to 294 makes 43 of them half transparent. This
    // fills batches of both kinds instead of just one.
    const auto s = static_cast<RenderShape>(i % kShapeCount);
    shape(s, Vec3(i % 20 - 10, 0.5f, i / 20 - 7), Vec3(0.5f),
          Vec4(1, 1, 1, i % 7 == 0 ? 0.5f : 1.0f));
  }
  Object& label = world.createObject("Price");
  label.addComponent<engine::Text>().setText("$250");
  Object& ui = world.createObject("UI");
  ui.addComponent<engine::Canvas>();
  auto& panel = world.createObject("Bar", &ui).addComponent<engine::Panel>();
  panel.size = engine::Vec2(300, 100);
  panel.color = Vec4(0, 0, 0, 1);
  draw();
  const FrameStats& stats = renderer->stats();
  const FrameData& frame = renderer->lastFrame();
  int batches = 0;
  for (int s = 0; s < kShapeCount; ++s)
    batches += !frame.opaque[s].empty() + !frame.transparent[s].empty();
  EXPECT_EQ(stats.drawCalls, batches + 1 /* shadows */ + labels + 1 /* screen */);
  // A fixed ceiling next to 300 objects: the number of calls depends on the kinds of batches and
  // not on how many objects there are.
  EXPECT_LE(stats.drawCalls, 15);
  EXPECT_EQ(stats.instances, 300u);
  // This number follows from how i % kShapeCount shares out the 300 objects, so adding a shape
  // changes it.
  EXPECT_EQ(stats.shadows, 200u);  // planes and quads cast none
}

// Where a world point shows in the picture.
engine::Vec2 onScreen(const engine::Camera& camera, const Vec3& p) {
  // A point the camera cannot project becomes (-1, -1), which pixel() reports as outside the
  // picture.
  return camera.worldToScreen(p, kWidth, kHeight).value_or(engine::Vec2(-1));
}

TEST_P(GlRendererTest, TheSunsShadowMapDarkensTheFloorBesideABoxAwayFromTheSun) {
  const engine::Camera& camera = cameraAbove(10);
  const Vec4 floor(0.8f, 0.8f, 0.8f, 1);
  // The floor casts nothing, so the shadow count below is that of the single box.
  shape(RenderShape::Box, Vec3(0, -0.1f, 0), Vec3(8, 0.2f, 8), floor).castShadow = false;
  shape(RenderShape::Box, Vec3(0, 1, 0), Vec3(1, 2, 1), Vec4(0.9f, 0.2f, 0.2f, 1));
  const Image image = draw();
  EXPECT_EQ(renderer->stats().shadows, 1u);
  // The sun stands up and to the -x, -z side: the box's shadow falls toward +x and +z.
  const Vec3 toSun = lighting.toSun;
  // Going from this floor point toward the sun by 1.2 / toSun.y arrives at (0, 1.2, 0), inside the
  // box, which reaches from 0 to 2. The point is thus surely shaded, and its mirror image below is
  // surely lit.
  const Vec3 inShadow = Vec3(-toSun.x, 0, -toSun.z) / toSun.y * 1.2f;
  const Vec3 sunSide = Vec3(toSun.x, 0, toSun.z) / toSun.y * 1.2f;
  const engine::Vec2 dark = onScreen(camera, inShadow), lit = onScreen(camera, sunSide);
  const Vec3 shaded = pixel(image, static_cast<int>(dark.x), static_cast<int>(dark.y));
  const Vec3 sunny = pixel(image, static_cast<int>(lit.x), static_cast<int>(lit.y));
  expectColour(sunny, lighting.shade(floor, Vec3(0, 1, 0)), "the floor on the sun's side");
  // In the shadow only the sky-and-ground light is left.
  const Vec3 ambient = Vec3(floor) * lighting.sky;
  expectColour(shaded, ambient, "the floor in the box's shadow");
  // Far out on the floor nothing shades it.
  const engine::Vec2 away = onScreen(camera, Vec3(-3.5f, 0, 3.5f));
  expectColour(pixel(image, static_cast<int>(away.x), static_cast<int>(away.y)),
               lighting.shade(floor, Vec3(0, 1, 0)), "the open floor");
}

TEST_P(GlRendererTest, APadsRingIsPaidClockwiseFromItsFarEdge) {
  const engine::Camera& camera = cameraAbove(10);
  const Vec4 floor(0.8f, 0.8f, 0.8f, 1);
  shape(RenderShape::Box, Vec3(0, -0.1f, 0), Vec3(8, 0.2f, 8), floor).castShadow = false;
  // The samples are taken at exactly this distance from the centre, so the drawn band has to
  // include the radius itself.
  const float radius = 2.5f;
  world.service<engine::Flourishes>().gauges = {{Vec3(0, 0.05f, 0), radius, 0.5f}};
  const Image image = draw();
  const Vec3 lit = lighting.shade(floor, Vec3(0, 1, 0));
  auto at = [&](const Vec3& p) {
    const engine::Vec2 s = onScreen(camera, p);
    return pixel(image, static_cast<int>(s.x), static_cast<int>(s.y));
  };
  // A half paid: the arc runs from the far edge (+z) round the +x side to the near edge.
  const Vec3 paid = at(Vec3(radius, 0, 0));
  const Vec3 due = at(Vec3(-radius, 0, 0));
  // Green must clearly exceed red on the paid side. On the other side the two must be nearly equal
  // and darker than the floor, which tells a dark track from a faint arc.
  EXPECT_GT(paid.y, paid.x + 0.3f) << "the paid arc is green";
  EXPECT_LT(due.y, lit.y - 0.15f) << "the track still due is dark over the floor";
  EXPECT_LT(std::abs(due.y - due.x), 0.05f) << "and not green";
  expectColour(at(Vec3(0, 0, 0)), lit, "inside the ring the floor shows");
}

TEST_P(GlRendererTest, ThePlayerShowsThroughAsASilhouetteWhereTheSceneHidesIt) {
  const engine::Camera& camera = cameraAbove(10);
  const Vec4 roofColour(0.3f, 0.3f, 0.3f, 1);
  // A roof over the middle of the floor hides what stands under it from the camera above.
  shape(RenderShape::Box, Vec3(-0.4f, 3, 0), Vec3(3, 0.2f, 8), roofColour).castShadow = false;
  Object& player = world.createObject("Player");
  player.setTag("Player");
  // The body's local (0, 1, 0) makes it stand at (-1, 1, 0), under the roof, which spans x from
  // -1.9 to 1.1. The renderer is on a child, so the silhouette has to reach the player's children.
  player.setPosition(Vec3(-1, 0, 0));
  auto& body = world.createObject("Body", &player).addComponent<engine::Renderer>();
  body.object().setLocalPosition(Vec3(0, 1, 0));
  body.shape = RenderShape::Capsule;
  body.size = Vec3(0.8f, 2, 0.8f);
  body.color = Vec4(0.2f, 0.45f, 0.95f, 1);
  // It has the size and colour of the player's body, so belonging to the player is the only thing
  // that can make the difference.
  shape(RenderShape::Capsule, Vec3(0.4f, 1, 0), Vec3(0.8f, 2, 0.8f), body.color);  // not the player
  // Out in the open the player is drawn as itself.
  Object& open = world.createObject("Open", &player);
  // Sets the world position, so the player's own -1 is not added. Seen from above, the roof's edge
  // hides the height y = 1 only out to about x = 1.43, so 1.8 is in the open.
  open.setPosition(Vec3(1.8f, 0.5f, 0));
  auto& crate = open.addComponent<engine::Renderer>();
  crate.color = Vec4(0.9f, 0.8f, 0.1f, 1);
  const Image image = draw();
  const Vec3 roof = lighting.shade(roofColour, Vec3(0, 1, 0));
  // Both points lie on the roof's top, at 3 + 0.1 = 3.1, where the lines of sight to the two
  // capsules pass through it.
  const engine::Vec2 hidden = onScreen(camera, Vec3(-1, 3.1f, 0));
  const engine::Vec2 other = onScreen(camera, Vec3(0.4f, 3.1f, 0));
  const engine::Vec2 crateAt = onScreen(camera, Vec3(1.8f, 1, 0));
  const Vec3 through = pixel(image, static_cast<int>(hidden.x), static_cast<int>(hidden.y));
  EXPECT_GT(glm::length(through - roof), 0.25f) << "the player's silhouette shows on the roof";
  EXPECT_GT(through.z, roof.z + 0.2f) << "in a light blue tint";
  expectColour(pixel(image, static_cast<int>(other.x), static_cast<int>(other.y)), roof,
               "another character under the roof stays hidden");
  expectColour(pixel(image, static_cast<int>(crateAt.x), static_cast<int>(crateAt.y)),
               lighting.shade(crate.color, Vec3(0, 1, 0)), "the player's part in the open");
}

TEST_P(GlRendererTest, AScreenshotIsThePictureTopRowFirst) {
  cameraAbove(10);
  Object& ui = world.createObject("UI");
  ui.addComponent<engine::Canvas>();
  Object& bar = world.createObject("Bar", &ui);
  bar.setLocalPosition(Vec3(0, 900, 0));
  auto& panel = bar.addComponent<engine::Panel>();
  panel.size = engine::Vec2(1080, 120);
  panel.color = Vec4(1, 1, 0, 1);
  const Image image = draw();
  // The process id keeps test processes running side by side from writing to the same file.
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("render_test_" + std::to_string(::getpid()) + ".png"))
                               .string();
  ASSERT_TRUE(writePng(path, image));
  int w = 0, h = 0, channels = 0;
  // Asking for 4 channels gives RGBA bytes whatever the file stores, so they can be compared one
  // to one with the image. PNG is lossless, so the match must be exact.
  unsigned char* loaded = stbi_load(path.c_str(), &w, &h, &channels, 4);
  std::filesystem::remove(path);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(w, kWidth);
  EXPECT_EQ(h, kHeight);
  EXPECT_TRUE(std::equal(image.rgba.begin(), image.rgba.end(), loaded));
  stbi_image_free(loaded);
  // The file agreeing with the image does not show which way up either is. The bar covers
  // reference rows 0 to 120, so yellow at row 30 settles it.
  const engine::Vec2 inBar = referenceToWindow(engine::Vec2(540, 30));
  expectColour(pixel(image, static_cast<int>(inBar.x), static_cast<int>(inBar.y)), Vec3(1, 1, 0),
               "the yellow bar is at the top");
  EXPECT_FALSE(writePng("/nonexistent/dir/shot.png", image));
}

// Runs each test once per dialect. The names returned below become part of the test names, where
// GoogleTest accepts only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Dialects, GlRendererTest,
                         ::testing::Values(GlDialect::Desktop33, GlDialect::Es30),
                         [](const ::testing::TestParamInfo<GlDialect>& param) {
                           return param.param == GlDialect::Desktop33 ? "OpenGL33Core"
                                                                      : "OpenGLES30";
                         });

}  // namespace
}  // namespace render
