// The renderer's cost per frame under Mesa's software GL (an offscreen EGL context, 540 x 960
// like the window), on the factory with everything bought:
//   BM_GatherFrame    walking the world into instance batches, shadows and UI quads (no GL)
//   BM_SubmitFrame    the renderer's CPU time: gather plus the GL calls, until they return
//   BM_FinishedFrame  the same with glFinish, so Mesa's rasteriser has drawn the frame
//   BM_StartupToFirstFrame  the level loaded, the renderer made and the first frame drawn
// Counters: draw calls, instances, shadow casters, the models' vertices and quads of one frame.
//
// The scene is scenes/factory.json with every pay zone's purchase stored as made, every shelf
// opened, and the game started and run for three seconds, its models read from assets/;
// without that file (or with SF_RENDER_BENCH_BUILT=1) it is a factory built here at the same
// scale. SF_RENDER_BENCH_SCENE=FILE measures another version of the level instead (the one
// before a change, say). Where EGL cannot make a context the GL benchmarks are skipped.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/camera.h"
#include "engine/core/world.h"
#include "engine/engine_components.h"
#include "engine/renderer.h"
#include "engine/scenefile/load_world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/panel.h"
#include "engine/ui/text.h"
#include "game/game_components.h"
#include "render/font.h"
#include "render/frame_builder.h"
#include "render/model_library.h"
#include "render/offscreen_context.h"
#include "render/scene_renderer.h"
#include "tests/render/bought_level.h"

namespace {

using engine::Object;
using engine::RenderShape;
using engine::Vec3;
using engine::Vec4;

// The offscreen surface and every build or draw call below use this same size, so what is drawn
// fits the surface.
constexpr int kWidth = 540;
constexpr int kHeight = 960;

engine::Renderer& part(engine::World& w, Object* parent, RenderShape shape, const Vec3& at,
                       const Vec3& size, const Vec4& color, const char* texture = "") {
  Object& o = w.createObject("Part", parent);
  o.setLocalPosition(at);
  auto& r = o.addComponent<engine::Renderer>();
  r.shape = shape;
  r.size = size;
  r.color = color;
  r.texture = texture;
  return r;
}

// The size is in the parent's units, so a label under a scaled object must ask for a size that
// allows for the scale.
void label(engine::World& w, Object* parent, const Vec3& at, const std::string& text, float size) {
  Object& o = w.createObject("Label", parent);
  o.setLocalPosition(at);
  auto& t = o.addComponent<engine::Text>();
  t.setText(text);
  t.fontSize = size;
}

Object& character(engine::World& w, const Vec3& at, const Vec4& shirt, int carried) {
  Object& c = w.createObject("Character");
  c.setPosition(at);
  part(w, &c, RenderShape::Capsule, Vec3(0, 0.9f, 0), Vec3(0.7f, 1.8f, 0.7f), shirt);
  part(w, &c, RenderShape::Sphere, Vec3(0, 2.05f, 0), Vec3(0.55f), Vec4(0.98f, 0.8f, 0.65f, 1));
  for (int i = 0; i < carried; ++i) {
    part(w, &c, RenderShape::Box, Vec3(0, 0.9f + 0.14f * i, -0.55f), Vec3(0.5f, 0.12f, 0.4f),
         Vec4(0.55f, 0.33f, 0.18f, 1));
  }
  return c;
}

// A factory at the full level's scale with everything bought: 4 trucks and their stacks, 10
// machines with belts, gears and full input and output rows, 12 stocked shelves, 2 desks
// with money piles, customers, workers, the player, 30 pay zones with their labels, the HUD.
void buildFactory(engine::World& w) {
  Object& eye = w.createObject("Main Camera");
  eye.setTag("MainCamera");
  eye.setPosition(Vec3(0, 16, -12));
  eye.setEulerAngles(Vec3(52, 0, 0));
  eye.addComponent<engine::Camera>().fieldOfView = 60;
  Object& hall = w.createObject("Factory");
  part(w, &hall, RenderShape::Box, Vec3(0, -0.1f, 10), Vec3(40, 0.2f, 60),
       Vec4(0.42f, 0.58f, 0.55f, 1), "floor")
      .castShadow = false;
  for (const float x : {-20.0f, 20.0f})
    part(w, &hall, RenderShape::Box, Vec3(x, 1.5f, 10), Vec3(0.4f, 3, 60),
         Vec4(0.8f, 0.8f, 0.75f, 1));
  part(w, &hall, RenderShape::Box, Vec3(0, 1.5f, 40), Vec3(40, 3, 0.4f),
       Vec4(0.8f, 0.8f, 0.75f, 1));
  for (int t = 0; t < 4; ++t) {
    Object& truck = w.createObject("Truck", &hall);
    truck.setLocalPosition(Vec3(-16 + 10.5f * t, 0, -14));
    part(w, &truck, RenderShape::Box, Vec3(0, 1.4f, 0), Vec3(2.4f, 2.2f, 4.5f),
         Vec4(0.9f, 0.9f, 0.92f, 1));
    part(w, &truck, RenderShape::Box, Vec3(0, 1.1f, 3), Vec3(2.4f, 1.6f, 1.5f),
         Vec4(0.85f, 0.2f, 0.2f, 1));
    for (int k = 0; k < 4; ++k) {
      Object& wheel = w.createObject("Wheel", &truck);
      wheel.setLocalPosition(Vec3(k % 2 ? 1.2f : -1.2f, 0.45f, k < 2 ? -1.5f : 2.5f));
      wheel.setLocalEulerAngles(Vec3(0, 0, 90));
      part(w, &wheel, RenderShape::Cylinder, Vec3(0), Vec3(0.9f, 0.4f, 0.9f),
           Vec4(0.15f, 0.15f, 0.15f, 1));
    }
    for (int s = 0; s < 48; ++s) {
      part(w, &truck, RenderShape::Box,
           Vec3(-1.5f + 0.6f * (s % 6), 0.06f + 0.13f * (s / 24), 5 + 0.5f * (s / 6 % 4)),
           Vec3(0.5f, 0.12f, 0.4f), Vec4(0.55f, 0.33f + 0.1f * t, 0.18f, 1));
    }
  }
  for (int m = 0; m < 10; ++m) {
    Object& machine = w.createObject("Machine", &hall);
    machine.setLocalPosition(Vec3(m < 5 ? -10 : 6, 0, -2 + 6.0f * (m % 5)));
    part(w, &machine, RenderShape::Box, Vec3(0, 0.9f, 0), Vec3(2.4f, 1.8f, 2),
         Vec4(0.93f, 0.55f, 0.16f, 1));
    for (const float side : {-1.0f, 1.0f}) {
      part(w, &machine, RenderShape::Box, Vec3(side * 2.8f, 0.35f, 0), Vec3(3, 0.3f, 0.9f),
           Vec4(0.35f, 0.36f, 0.4f, 1), "belt");
      Object& gear = w.createObject("Gear", &machine);
      gear.setLocalPosition(Vec3(side * 0.6f, 2.0f, -1.05f));
      gear.setLocalEulerAngles(Vec3(90, 0, 0));
      part(w, &gear, RenderShape::Cylinder, Vec3(0), Vec3(0.7f, 0.2f, 0.7f),
           Vec4(0.7f, 0.72f, 0.75f, 1));
    }
    part(w, &machine, RenderShape::Box, Vec3(0, 2.3f, 0), Vec3(1, 0.6f, 1),
         Vec4(0.3f, 0.3f, 0.35f, 1));
    part(w, &machine, RenderShape::Quad, Vec3(0, 3.1f, 0), Vec3(0.8f, 0.8f, 1), Vec4(1), "warning");
    for (int s = 0; s < 20; ++s) {
      part(w, &machine, RenderShape::Box,
           Vec3((s < 10 ? -4.5f : 4.5f) + 0.0f, 0.06f + 0.13f * (s % 10), 1.6f),
           Vec3(0.5f, 0.12f, 0.4f), Vec4(0.3f + 0.05f * m, 0.4f, 0.5f, 1));
    }
    part(w, &machine, RenderShape::Plane, Vec3(-4.5f, 0.02f, 1.6f), Vec3(1.6f, 1, 1.6f),
         Vec4(1, 1, 1, 0.4f));
    label(w, &machine, Vec3(-4.5f, 2.2f, 1.6f), std::to_string(m % 10).append("/10"), 0.6f);
  }
  for (int s = 0; s < 12; ++s) {
    Object& shelf = w.createObject("Shelf", &hall);
    shelf.setLocalPosition(Vec3(-12 + 4.4f * (s % 6), 0, 24 + 6.0f * (s / 6)));
    part(w, &shelf, RenderShape::Box, Vec3(0, 0.8f, 0), Vec3(3.6f, 1.6f, 1),
         Vec4(0.6f, 0.45f, 0.3f, 1));
    for (int k = 0; k < 10; ++k) {
      const Vec3 at(-1.5f + 0.33f * k, 1.7f, 0);
      part(w, &shelf, RenderShape::Box, at, Vec3(0.28f, 0.18f, 0.5f),
           Vec4(0.2f + 0.06f * (k % 6), 0.3f, 0.8f, 1));
      part(w, &shelf, RenderShape::Box, at - Vec3(0, 0.1f, 0), Vec3(0.3f, 0.04f, 0.52f),
           Vec4(0.95f, 0.95f, 0.95f, 1));
    }
    label(w, &shelf, Vec3(0, 2.6f, 0), "10/10", 0.6f);
  }
  for (int d = 0; d < 2; ++d) {
    Object& desk = w.createObject("Desk", &hall);
    desk.setLocalPosition(Vec3(12, 0, 24 + 6.0f * d));
    part(w, &desk, RenderShape::Box, Vec3(0, 0.6f, 0), Vec3(2.5f, 1.2f, 1.2f),
         Vec4(0.85f, 0.85f, 0.9f, 1));
    character(w, desk.position() + Vec3(0, 0, 1.4f), Vec4(0.9f, 0.3f, 0.5f, 1), 0);
    for (int b = 0; b < 20; ++b) {
      part(w, &desk, RenderShape::Box,
           Vec3(2.2f + 0.5f * (b % 2), 0.08f + 0.16f * (b / 2 % 5), -0.4f + 0.6f * (b / 10)),
           Vec3(0.45f, 0.15f, 0.25f), Vec4(0.35f, 0.75f, 0.35f, 1));
    }
  }
  for (int c = 0; c < 12; ++c)
    character(w, Vec3(-8 + 1.6f * c, 0, 18 + (c % 3)), Vec4(0.3f, 0.6f + 0.03f * c, 0.4f, 1), 1);
  for (int k = 0; k < 4; ++k)
    character(w, Vec3(-6 + 4.0f * k, 0, 6), Vec4(0.95f, 0.75f, 0.1f, 1), 8);
  character(w, Vec3(0, 0, 2), Vec4(0.2f, 0.45f, 0.9f, 1), 12).setTag("Player");
  for (int z = 0; z < 30; ++z) {
    Object& zone = w.createObject("PayZone", &hall);
    zone.setLocalPosition(Vec3(-17 + 3.6f * (z % 10), 0.02f, 14 + 9.0f * (z / 10)));
    part(w, &zone, RenderShape::Plane, Vec3(0), Vec3(2.4f, 1, 2.4f), Vec4(1, 1, 1, 0.45f));
    Object& canvas = w.createObject("BedelCanvas", &zone);
    canvas.setLocalPosition(Vec3(0, 1.2f, 0));
    canvas.setLocalScale(Vec3(0.01f));
    canvas.addComponent<engine::Canvas>().mode = engine::CanvasMode::World;
    label(w, &canvas, Vec3(0), std::string("$").append(std::to_string(250 + 50 * z)), 90);
  }
  Object& ui = w.createObject("UI");
  ui.addComponent<engine::Canvas>();
  Object& bar = w.createObject("MoneyBar", &ui);
  bar.setLocalPosition(Vec3(0, 840, 0));
  auto& panel = bar.addComponent<engine::Panel>();
  panel.size = engine::Vec2(420, 130);
  panel.color = Vec4(0.1f, 0.12f, 0.16f, 0.8f);
  part(w, &bar, RenderShape::Sphere, Vec3(-140, 0, 0), Vec3(90, 90, 1), Vec4(0.3f, 0.8f, 0.3f, 1));
  label(w, &bar, Vec3(40, 0, 0), "12340", 84);
}

std::filesystem::path levelPath() {
  if (const char* scene = std::getenv("SF_RENDER_BENCH_SCENE"); scene != nullptr && *scene != '\0')
    return scene;
  return std::filesystem::path(SF_SOURCE_DIR) / "scenes" / "factory.json";
}

struct Bench {
  std::unique_ptr<engine::World> world;
  std::string sceneName;
  std::unique_ptr<render::OffscreenContext> context;
  std::unique_ptr<render::SceneRenderer> renderer;
  std::string error;

  Bench() {
    const std::filesystem::path level = levelPath();
    const char* built = std::getenv("SF_RENDER_BENCH_BUILT");
    if (std::filesystem::exists(level) && (built == nullptr || std::string(built) != "1")) {
      world = fixtures::loadLevelAllBought(level.string());
      sceneName = "factory.json, all bought";
    } else {
      world = std::make_unique<engine::World>();
      buildFactory(*world);
      world->frame(1.0f / 60.0f);
      sceneName = "built factory, all bought";
    }
    context =
        render::OffscreenContext::create(render::GlDialect::Desktop33, kWidth, kHeight, error);
    if (context) {
      renderer = std::make_unique<render::SceneRenderer>(
          &render::OffscreenContext::getProc, render::GlDialect::Desktop33, render::findUiFont());
      sceneName += ", " + context->rendererName();
    }
  }
};

Bench& bench() {
  // Built on the first call and kept. The library may run a benchmark function several times while
  // it settles the iteration count, and this keeps the level from being loaded anew each time. No
  // benchmark steps the world afterwards, so all of them see the same scene.
  static Bench b;
  return b;
}

void report(benchmark::State& state, const render::FrameData& frame,
            const render::FrameStats* stats) {
  state.counters["instances"] = static_cast<double>(frame.instanceCount());
  state.counters["shadows"] = static_cast<double>(frame.casters.size());
  // The vertices the models' size classes run through the vertex shader, padding included.
  double modelVertices = 0.0;
  for (int b = 0; b < render::kModelBuckets; ++b) {
    const auto i = static_cast<std::size_t>(render::kShapeCount + b);
    if (i >= frame.opaque.size()) break;
    const std::size_t n = frame.opaque[i].size() + frame.transparent[i].size() +
                          frame.outlined[i].size() + frame.meshCasters[i].size();
    modelVertices += static_cast<double>(n) * render::modelBucketVertices(b);
  }
  state.counters["model_vertices"] = modelVertices;
  state.counters["quads"] =
      static_cast<double>((frame.worldQuads.size() + frame.screenQuads.size()) / 4);
  if (stats != nullptr) state.counters["draw_calls"] = stats->drawCalls;
  state.SetLabel(bench().sceneName);
}

void BM_GatherFrame(benchmark::State& state) {
  Bench& b = bench();
  const std::string font = render::findUiFont();
  const std::optional<render::Font> baked =
      font.empty() ? std::nullopt : std::optional<render::Font>(render::loadFont(font));
  render::FrameBuilder builder(baked ? &baked->face : nullptr);
  render::FrameData frame;
  for (auto _ : state) {
    builder.build(*b.world, kWidth, kHeight, frame);
    benchmark::DoNotOptimize(frame.opaque[0].data());
  }
  report(state, frame, nullptr);
}
BENCHMARK(BM_GatherFrame)->Unit(benchmark::kMillisecond);

void BM_SubmitFrame(benchmark::State& state) {
  Bench& b = bench();
  if (!b.renderer) {
    state.SkipWithError(("no offscreen GL: " + b.error).c_str());
    return;
  }
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    b.renderer->draw(*b.world, kWidth, kHeight);
    const auto end = std::chrono::steady_clock::now();
    b.context->gl().Finish();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
  report(state, b.renderer->lastFrame(), &b.renderer->stats());
}
BENCHMARK(BM_SubmitFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_FinishedFrame(benchmark::State& state) {
  Bench& b = bench();
  if (!b.renderer) {
    state.SkipWithError(("no offscreen GL: " + b.error).c_str());
    return;
  }
  for (auto _ : state) {
    b.renderer->draw(*b.world, kWidth, kHeight);
    b.context->gl().Finish();
  }
  report(state, b.renderer->lastFrame(), &b.renderer->stats());
}
BENCHMARK(BM_FinishedFrame)->Unit(benchmark::kMillisecond);

// From nothing to the first frame on the screen: the level read and built with its models,
// its first frame run (the navmesh bake), the renderer made (GL functions, shaders, meshes, the
// font's atlas) and the frame drawn and finished. The context itself is the platform's and made
// before.
void BM_StartupToFirstFrame(benchmark::State& state) {
  const std::filesystem::path level = levelPath();
  std::string error;
  auto context =
      render::OffscreenContext::create(render::GlDialect::Desktop33, kWidth, kHeight, error);
  if (!context || !std::filesystem::exists(level)) {
    state.SkipWithError(("no offscreen GL or no level: " + error).c_str());
    return;
  }
  const std::string font = render::findUiFont();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    engine::scenefile::WorldSetup setup;
    setup.models = std::make_shared<render::ModelLibrary>(render::assetsFolder());
    const std::unique_ptr<engine::World> world =
        engine::scenefile::loadWorld(level.string(), game::gameRegistry(), setup);
    world->frame(1.0f / 60.0f);
    render::SceneRenderer renderer(&render::OffscreenContext::getProc, render::GlDialect::Desktop33,
                                   font);
    renderer.draw(*world, kWidth, kHeight);
    context->gl().Finish();
    const auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
}
BENCHMARK(BM_StartupToFirstFrame)->UseManualTime()->Iterations(8)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
