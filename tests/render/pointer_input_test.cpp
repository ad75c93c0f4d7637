/*
 * Checks how pointer events gathered between frames become the down, held and up flags of
 * engine::Input, and how window pixels map onto the canvas's reference screen. The pointer tests
 * feed press, move, release and cancel to a PointerInput, then apply it once per simulated frame
 * to the same Input and compare the flags. Events have no effect on the Input until that apply, so
 * the order of events and frames is what each test is about. The mapping tests build a small world
 * and compare the fit with numbers worked out by hand.
 */
#include "app/pointer_input.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "render/screen_mapping.h"

namespace {

using engine::Vec2;

struct Seen {
  bool down, held, up;
  float x;
};

// Stands for one game frame. Each call uses up a pending down or up, so calling it twice shows two
// frames, not the same one again.
Seen frame(app::PointerInput& pointer, engine::Input& input) {
  pointer.apply(input);
  return {input.pointerDown, input.pointerHeld, input.pointerUp, input.pointerX};
}

void expectSeen(const Seen& s, bool down, bool held, bool up) {
  EXPECT_EQ(s.down, down);
  EXPECT_EQ(s.held, held);
  EXPECT_EQ(s.up, up);
}

TEST(PointerInput, APressHeldOverFramesGivesOneDownAndOneUp) {
  app::PointerInput pointer;
  engine::Input input;
  pointer.press(Vec2(100, 200));
  expectSeen(frame(pointer, input), true, true, false);
  pointer.move(Vec2(150, 200));
  const Seen moved = frame(pointer, input);
  expectSeen(moved, false, true, false);
  EXPECT_EQ(moved.x, 150.0f);
  pointer.release(Vec2(160, 200));
  expectSeen(frame(pointer, input), false, false, true);
  // Nothing happened since the last frame, so the up flag must have lasted for just that one.
  expectSeen(frame(pointer, input), false, false, false);
}

// All three events arrive before the first apply. Flags taken from the final state alone would
// miss the tap, so the release has to wait a frame.
TEST(PointerInput, ATapBetweenTwoFramesIsPressedOnOneAndReleasedOnTheNext) {
  app::PointerInput pointer;
  engine::Input input;
  pointer.press(Vec2(540, 1500));
  pointer.move(Vec2(545, 1500));
  pointer.release(Vec2(550, 1500));
  const Seen first = frame(pointer, input);
  expectSeen(first, true, true, false);
  EXPECT_EQ(first.x, 540.0f);  // where it went down, so a button there sees the press
  const Seen second = frame(pointer, input);
  expectSeen(second, false, false, true);
  EXPECT_EQ(second.x, 550.0f);
  expectSeen(frame(pointer, input), false, false, false);
}

TEST(PointerInput, LosingFocusReleasesAndMovesWhileUpAreIgnored) {
  app::PointerInput pointer;
  engine::Input input;
  pointer.move(Vec2(10, 10));
  expectSeen(frame(pointer, input), false, false, false);
  pointer.press(Vec2(300, 300));
  // The result is dropped on purpose: this frame uses up the down, so that the cancel falls on a
  // pointer already held.
  frame(pointer, input);
  pointer.cancel();
  // held() changes at once, while the Input learns of the release on the next apply.
  EXPECT_FALSE(pointer.held());
  expectSeen(frame(pointer, input), false, false, true);
  pointer.release(Vec2(0, 0));  // a release after the cancel changes nothing
  expectSeen(frame(pointer, input), false, false, false);
}

// The scale is the smaller of width / 1080 and height / 1920, and the picture is centred. For
// 1920x1080 it is 0.5625, so the picture is 607.5 wide with bars of 656.25, and x 100 maps to (100
// - 656.25) / 0.5625 = -988.89.
TEST(ScreenMapping, WindowPixelsMapOntoTheSceneCanvasReferenceScreen) {
  engine::World world;
  auto& canvas = world.createObject("UI").addComponent<engine::Canvas>();
  canvas.referenceWidth = 1080;
  canvas.referenceHeight = 1920;
  struct Case {
    float w, h;
    Vec2 window;
    Vec2 screen;
  };
  const Case cases[] = {
      {540, 960, {270, 480}, {540, 960}},  // the default window: half size
      {540, 960, {0, 0}, {0, 0}},
      {1080, 1920, {1080, 1920}, {1080, 1920}},
      {1920, 1080, {960, 540}, {540, 960}},       // landscape: bars left and right
      {1920, 1080, {656.25f, 0}, {0, 0}},         // the reference screen's left edge
      {1920, 1080, {100, 540}, {-988.89f, 960}},  // in the bar: off the reference screen
      {540, 1200, {270, 120}, {540, 0}},          // taller than 16:9: bars above and below
  };
  for (const Case& c : cases) {
    const engine::ScreenFit fit = render::screenFit(world, c.w, c.h);
    const Vec2 s = fit.toScreen(c.window);
    EXPECT_NEAR(s.x, c.screen.x, 0.5f)
        << c.w << "x" << c.h << " at " << c.window.x << "," << c.window.y;
    EXPECT_NEAR(s.y, c.screen.y, 0.5f)
        << c.w << "x" << c.h << " at " << c.window.x << "," << c.window.y;
  }
}

TEST(ScreenMapping, UsesTheFirstActiveScreenCanvasElseTheDefaultReference) {
  engine::World world;
  EXPECT_EQ(render::primaryScreenCanvas(world), nullptr);
  EXPECT_NEAR(render::screenFit(world, 540, 960).scale, 0.5f, 1e-6f);
  engine::Object& hidden = world.createObject("Hidden");
  hidden.addComponent<engine::Canvas>().referenceWidth = 100;
  // Created first, so it would be chosen if inactive objects were not passed over. The World
  // canvas after it must be passed over too.
  hidden.setActive(false);
  world.createObject("Labels").addComponent<engine::Canvas>().mode = engine::CanvasMode::World;
  auto& small = world.createObject("Small").addComponent<engine::Canvas>();
  small.referenceWidth = 270;
  small.referenceHeight = 480;
  EXPECT_EQ(render::primaryScreenCanvas(world), &small);
  // 540 / 270 and 960 / 480 are both 2, so the scale shows that the chosen canvas's own reference
  // size was used.
  EXPECT_NEAR(render::screenFit(world, 540, 960).scale, 2.0f, 1e-6f);
}

}  // namespace
