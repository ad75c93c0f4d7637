// The factory level with everything bought, as the camera shows it: no surface flickers
// between two pictures a hair apart (the second drawn in the opposite order, so surfaces that
// tie in depth swap), and the HUD keeps to the top of every phone's screen.

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/camera.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/panel.h"
#include "render/font.h"
#include "render/frame_builder.h"
#include "render/offscreen_context.h"
#include "render/scene_renderer.h"
#include "render/screenshot.h"
#include "tests/render/bought_level.h"

namespace render {
namespace {

using engine::Vec2;
using engine::Vec3;

const std::string kLevel =
    (std::filesystem::path(SF_SOURCE_DIR) / "scenes" / "factory.json").string();

engine::World& boughtLevel() {
  static engine::World* world = fixtures::loadLevelAllBought(kLevel).release();
  return *world;
}

// Which instance each pixel shows (0: none), read back from the id picture.
std::vector<std::uint32_t> ids(const Image& image) {
  std::vector<std::uint32_t> out(static_cast<std::size_t>(image.width) * image.height);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const std::uint8_t* p = &image.rgba[i * 4];
    out[i] = p[0] | (p[1] << 8) | (p[2] << 16);
  }
  return out;
}

// Pixels inside one surface in both pictures that show different surfaces: two faces that
// fight in depth. Pixels next to an edge in either picture may rightly change.
int flippedPixels(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b,
                  int width, int height) {
  auto uniform = [&](const std::vector<std::uint32_t>& v, int x, int y) {
    const std::uint32_t c = v[static_cast<std::size_t>(y) * width + x];
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        if (v[static_cast<std::size_t>(y + dy) * width + x + dx] != c) return false;
      }
    }
    return true;
  };
  int flipped = 0;
  for (int y = 1; y + 1 < height; ++y) {
    for (int x = 1; x + 1 < width; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * width + x;
      if (a[i] != b[i] && uniform(a, x, y) && uniform(b, x, y)) ++flipped;
    }
  }
  return flipped;
}

class LevelLookTest : public ::testing::TestWithParam<GlDialect> {};

TEST_P(LevelLookTest, NoSurfaceFlickersWhenTheCameraMovesAHair) {
  constexpr int kWidth = 540, kHeight = 960;
  std::string error;
  auto context = OffscreenContext::create(GetParam(), kWidth, kHeight, error);
  if (!context) GTEST_SKIP() << "no offscreen GL here: " << error;
  SceneRenderer renderer(&OffscreenContext::getProc, GetParam(), "");
  engine::World& world = boughtLevel();
  engine::Camera* camera = engine::mainCamera(world);
  ASSERT_NE(camera, nullptr);
  engine::Object& eye = camera->object();
  const Vec3 start = eye.position();
  // Looking at the middle of the hall, the trucks' yard, the machines and the shop's shelves
  // and desks, from the camera's height.
  const Vec3 back = -eye.forward() * (start.y / -eye.forward().y);
  for (const Vec3 target : {Vec3(0, 0, 0), Vec3(-7, 0, 27), Vec3(8, 0, 10), Vec3(-12, 0, -14),
                            Vec3(6, 0, -20), Vec3(-20, 0, -20)}) {
    eye.setPosition(target + back);
    renderer.drawIds(world, kWidth, kHeight);
    const auto before = ids(readFramebuffer(context->gl(), kWidth, kHeight));
    // A hair away, and everything drawn in the other order: where two surfaces tie in depth
    // the other one wins.
    eye.setPosition(target + back + Vec3(0.004f, 0.003f, -0.002f));
    renderer.drawIds(world, kWidth, kHeight, true);
    const auto after = ids(readFramebuffer(context->gl(), kWidth, kHeight));
    EXPECT_EQ(flippedPixels(before, after, kWidth, kHeight), 0)
        << "seen from " << eye.position().x << ", " << eye.position().z;
  }
  eye.setPosition(start);
}

TEST_P(LevelLookTest, NothingOfTheSceneShowsThroughTheMoneyPlate) {
  constexpr int kWidth = 540, kHeight = 960;
  std::string error;
  auto context = OffscreenContext::create(GetParam(), kWidth, kHeight, error);
  if (!context) GTEST_SKIP() << "no offscreen GL here: " << error;
  SceneRenderer renderer(&OffscreenContext::getProc, GetParam(), findUiFont());
  engine::World& world = boughtLevel();
  const auto* plate = world.find("/UI/GamePanel")->getComponent<engine::Panel>();
  ASSERT_NE(plate, nullptr);
  engine::Camera* camera = engine::mainCamera(world);
  engine::Object& eye = camera->object();
  const Vec3 start = eye.position();
  // Over the pay zones by the trucks, whose prices stand up into the top of the picture.
  for (const float z : {0.0f, 8.0f, 16.0f}) {
    eye.setPosition(start + Vec3(0, 0, z));
    renderer.draw(world, kWidth, kHeight);
    const Image image = readFramebuffer(context->gl(), kWidth, kHeight);
    FrameBuilder builder;
    FrameData frame;
    builder.build(world, kWidth, kHeight, frame);
    // The plate's quad, found by its colour and size: its rows below the balance's glyphs
    // and its right end show nothing but the plate.
    Vec2 lo(1e9f), hi(-1e9f);
    for (std::size_t q = 0; q + 3 < frame.screenQuads.size(); q += 4) {
      const QuadVertex& v = frame.screenQuads[q];
      if (v.color != plate->color || std::abs(v.params.y - plate->size.x * 0.5f) > 0.01f) continue;
      for (int k = 0; k < 4; ++k) {
        lo = glm::min(lo, Vec2(frame.screenQuads[q + k].position));
        hi = glm::max(hi, Vec2(frame.screenQuads[q + k].position));
      }
    }
    ASSERT_LT(lo.x, hi.x);
    const Vec3 want = Vec3(plate->color);
    int off = 0, seen = 0;
    for (int y = static_cast<int>(hi.y) - 8; y < static_cast<int>(hi.y) - 4; ++y) {
      for (int x = static_cast<int>(lo.x) + 12; x < static_cast<int>(hi.x) - 12; ++x, ++seen) {
        const std::uint8_t* p = &image.rgba[(static_cast<std::size_t>(y) * kWidth + x) * 4];
        off += glm::length(Vec3(p[0], p[1], p[2]) / 255.0f - want) > 0.02f;
      }
    }
    EXPECT_GT(seen, 100);
    EXPECT_EQ(off, 0) << "looking at z " << eye.position().z;
  }
  eye.setPosition(start);
}

INSTANTIATE_TEST_SUITE_P(Dialects, LevelLookTest,
                         ::testing::Values(GlDialect::Desktop33, GlDialect::Es30),
                         [](const ::testing::TestParamInfo<GlDialect>& param) {
                           return param.param == GlDialect::Desktop33 ? "OpenGL33Core"
                                                                      : "OpenGLES30";
                         });

// The money plate's top edge in window pixels, found by its size and colour among the UI.
float moneyPlateTop(const FrameData& frame, const engine::Panel& plate) {
  float top = -1.0f;
  for (std::size_t q = 0; q + 3 < frame.screenQuads.size(); q += 4) {
    const QuadVertex& v = frame.screenQuads[q];
    if (v.color != plate.color || std::abs(v.params.y - plate.size.x * 0.5f) > 0.01f) continue;
    top = v.position.y;
    for (int k = 1; k < 4; ++k) top = std::min(top, frame.screenQuads[q + k].position.y);
  }
  return top;
}

TEST(LevelHud, TheMoneyPlateKeepsToTheTopOfEveryScreen) {
  engine::World& world = boughtLevel();
  const engine::Object* plateObject = world.find("/UI/GamePanel");
  ASSERT_NE(plateObject, nullptr);
  const auto* plate = plateObject->getComponent<engine::Panel>();
  ASSERT_NE(plate, nullptr);
  FrameBuilder builder;
  FrameData frame;
  struct Screen {
    const char* name;
    int width, height;
  };
  for (const Screen s : {Screen{"9:16", 1080, 1920}, Screen{"9:19.5", 1080, 2340},
                         Screen{"9:21", 1080, 2520}, Screen{"16:9", 1920, 1080}}) {
    builder.build(world, s.width, s.height, frame);
    const float top = moneyPlateTop(frame, *plate);
    ASSERT_GE(top, 0.0f) << s.name << ": the plate is drawn";
    // Clear of the status bar and the camera's notch, and not lower than that.
    EXPECT_GE(top, 0.025f * s.height) << s.name;
    EXPECT_LE(top, 0.06f * s.height) << s.name;
  }
}

}  // namespace
}  // namespace render
