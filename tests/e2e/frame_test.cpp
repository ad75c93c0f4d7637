// The program's frame driven step by step, as a platform drives it: when a timeline's events
// reach the world, how long a frame is, pausing, and how a run ends.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/frame_loop.h"
#include "app/input_timeline.h"
#include "app/platform.h"
#include "app/session.h"
#include "engine/core/world.h"

namespace {

namespace fs = std::filesystem;

const std::string kScene = SF_SOURCE_DIR "/tests/data/scenes/render_check.json";

// The frame (counted from 0, the frame that starts at game time 0) in which a joystick event
// at `t` first shows in the world's input, at a fixed frame time; -1 when it never does.
long frameApplyingJoystickAt(double t, float frameDt, long frames) {
  std::ostringstream text;
  text.precision(17);
  text << "[{\"t\": " << t << ", \"joystick\": [0, 1]}]";
  app::InputTimeline timeline = app::InputTimeline::parse(text.str(), "timeline.json");
  engine::World world;
  for (long frame = 0; frame < frames; ++frame) {
    timeline.apply(world, world.time());
    if (world.input().vertical == 1.0f) return frame;
    world.frame(frameDt);
  }
  return -1;
}

// The world sums its frame times in floating point, so after five frames of 0.02 s its clock
// reads a hair under 0.1: an event at 0.1 still belongs to that frame, not the next one. An
// event that falls between two frames waits for the later one.
TEST(InputTimelineTest, AnEventAppliesInTheFirstFrameWhoseTimeHasReachedIt) {
  struct Case {
    double t;
    float frameDt;
    long frame;
  };
  const Case cases[] = {
      {0.0, 0.02f, 0},           {0.1, 0.02f, 5},  {0.5, 0.02f, 25},
      {0.1 + 1e-4, 0.02f, 6},    {0.11, 0.02f, 6}, {0.1, 1.0f / 60.0f, 6},
      {1.0, 1.0f / 60.0f, 60},   {0.3, 0.1f, 3},   {3600.0, 0.02f, 180000},
      {3600.001, 0.02f, 180001},
  };
  for (const Case& c : cases) {
    const long frames = static_cast<long>(c.t / c.frameDt) + 10;
    EXPECT_EQ(frameApplyingJoystickAt(c.t, c.frameDt, frames), c.frame)
        << "t " << c.t << " at frames of " << c.frameDt << " s";
  }
}

// A platform played by the test: it is paused or closed when told, pushes the joystick the way
// the desktop's keys do (written when they change), and records what the frame loop asked.
struct ScriptedPlatform : app::Platform {
  bool open = true;
  bool pausedNow = false;
  bool screenshotFails = false;
  float keyVertical = 0.0f;
  float keyWritten = 0.0f;
  int polls = 0;
  int idles = 0;
  std::vector<float> frameTimes;  // the world's frame time as each frame was presented
  std::vector<std::string> screenshots;

  bool poll(engine::World&) override {
    ++polls;
    return open;
  }
  bool paused() const override { return pausedNow; }
  void idle(engine::World&) override { ++idles; }
  void fillInput(engine::World& world, bool) override {
    if (keyVertical != keyWritten) world.input().vertical = keyWritten = keyVertical;
  }
  bool present(engine::World& world, const std::string& screenshot) override {
    frameTimes.push_back(world.deltaTime());
    if (!screenshot.empty()) screenshots.push_back(screenshot);
    return screenshot.empty() || !screenshotFails;
  }
};

app::Options optionsFor(const std::string& scene) {
  app::Options options;
  options.scene = scene;
  options.fresh = true;  // in memory: nothing read or saved
  options.frameDt = 0.02f;
  return options;
}

// A run's end, as finish() leaves it: the exit status and the summary printed on stdout.
struct Ended {
  int status = 0;
  nlohmann::json summary;
};

Ended finish(app::FrameLoop& loop) {
  testing::internal::CaptureStdout();
  Ended ended;
  ended.status = loop.finish();
  const std::string out = testing::internal::GetCapturedStdout();
  if (!out.empty()) ended.summary = nlohmann::json::parse(out);
  return ended;
}

// The desktop and the browser measure a frame by the wall clock, capped so nothing jumps
// ahead after a stall; while paused no frame runs, and the first frame after a pause (like
// the very first) runs the fixed frame time, since the time away is not game time.
TEST(FrameLoopTest, AWindowsFrameLastsTheWallTimeSinceTheLastUpToACapAndPausesStopTheGame) {
  app::Session session(optionsFor(kScene));
  ScriptedPlatform platform;
  app::FrameLoop loop(session, optionsFor(kScene), &platform);
  EXPECT_FALSE(loop.fixedFrameTime());
  for (const double wall : {10.0, 10.016, 10.05, 12.0}) ASSERT_TRUE(loop.step(wall));
  platform.pausedNow = true;
  ASSERT_TRUE(loop.step(12.1));
  ASSERT_TRUE(loop.step(30.0));
  platform.pausedNow = false;
  ASSERT_TRUE(loop.step(40.0));
  ASSERT_TRUE(loop.step(40.01));

  const std::vector<float> expected = {0.02f, 0.016f, 0.034f, 0.1f, 0.02f, 0.01f};
  ASSERT_EQ(platform.frameTimes.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_NEAR(platform.frameTimes[i], expected[i], 1e-5f) << "frame " << i;
  EXPECT_EQ(platform.idles, 2);
  EXPECT_EQ(loop.frames(), 6u);

  platform.open = false;
  EXPECT_FALSE(loop.step(40.02)) << "a closed window ends the run before another frame";
  EXPECT_EQ(loop.frames(), 6u);
  EXPECT_EQ(finish(loop).status, 0);
}

// The platform's devices write the input first, then the timeline: a timeline's joystick
// holds until the keys change.
TEST(FrameLoopTest, ATimelineOverridesThePlatformsInput) {
  const fs::path timeline = fs::temp_directory_path() / "frame_loop_timeline.json";
  std::ofstream(timeline) << R"([{"t": 0.04, "joystick": [0, -1]}])";
  app::Options options = optionsFor(kScene);
  options.input = timeline.string();
  app::Session session(options);
  ScriptedPlatform platform;
  platform.keyVertical = 1.0f;
  app::FrameLoop loop(session, options, &platform);
  std::vector<float> seen;
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(loop.step(0.02 * i));
    seen.push_back(session.world().input().vertical);
  }
  EXPECT_EQ(seen, (std::vector<float>{1.0f, 1.0f, -1.0f, -1.0f}));
  fs::remove(timeline);
}

// A screenshot run keeps the fixed frame time whatever the wall clock or the focus says,
// asks for the picture on the --frames-th frame and ends there.
TEST(FrameLoopTest, AScreenshotRunHasAFixedFrameTimeAndEndsWithThePicture) {
  app::Options options = optionsFor(kScene);
  options.screenshot = "picture.png";
  options.frames = 3;
  app::Session session(options);
  ScriptedPlatform platform;
  platform.pausedNow = true;
  app::FrameLoop loop(session, options, &platform);
  EXPECT_TRUE(loop.fixedFrameTime());
  EXPECT_TRUE(loop.step(0.0));
  EXPECT_TRUE(loop.step(5.0));
  EXPECT_FALSE(loop.step(5.0));
  EXPECT_FALSE(loop.step(6.0)) << "an ended run steps no more";
  EXPECT_EQ(platform.frameTimes, (std::vector<float>(3, 0.02f)));
  EXPECT_EQ(platform.screenshots, (std::vector<std::string>{"picture.png"}));
  EXPECT_EQ(platform.idles, 0);
  const Ended ended = finish(loop);
  EXPECT_EQ(ended.status, 0);
}

// Every runner ends a run the same way: the summary is printed whatever else failed, with the
// start-up time; a screenshot or a dump that cannot be written makes the status 1.
TEST(FrameLoopTest, OneEndOfRunForEveryRunner) {
  const fs::path unwritable = fs::path("/nonexistent-dir") / "out";
  struct Case {
    const char* what;
    bool window;
    bool screenshotFails;
    bool dumpFails;
    int status;
  };
  const Case cases[] = {
      {"headless", false, false, false, 0},
      {"headless, the dump fails", false, false, true, 1},
      {"window", true, false, false, 0},
      {"window, the screenshot fails", true, true, false, 1},
      {"window, the dump fails after the screenshot", true, false, true, 1},
      {"window, both fail", true, true, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    app::Options options = optionsFor(kScene);
    options.seconds = 0.1;
    options.summary = "json";
    options.screenshot = c.window ? "picture.png" : "";
    options.frames = 5;
    const fs::path dump = fs::temp_directory_path() / "frame_loop_dump.json";
    options.dump = c.dumpFails ? unwritable.string() : dump.string();
    app::Session session(options);
    ScriptedPlatform platform;
    platform.screenshotFails = c.screenshotFails;
    app::FrameLoop loop(session, options, c.window ? &platform : nullptr);
    int steps = 0;
    while (loop.step(0.0)) ++steps;
    EXPECT_EQ(steps + 1, 5) << "0.1 s of 0.02 s frames";
    const Ended ended = finish(loop);
    EXPECT_EQ(ended.status, c.status);
    ASSERT_TRUE(ended.summary.is_object());
    EXPECT_EQ(ended.summary["frames"], 5);
    EXPECT_GT(ended.summary["startup_ms"].get<double>(), 0.0);
    if (!c.dumpFails) {
      EXPECT_GT(fs::file_size(dump), 0u);
    }
    fs::remove(dump);
  }
}

}  // namespace
