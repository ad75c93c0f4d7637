// The program's frame driven step by step: when a timeline's events reach the world.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "app/input_timeline.h"
#include "engine/core/world.h"

namespace {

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
      {0.0, 0.02f, 0},           {0.1, 0.02f, 5},          {0.5, 0.02f, 25},
      {0.1 + 1e-4, 0.02f, 6},    {0.11, 0.02f, 6},         {0.1, 1.0f / 60.0f, 6},
      {1.0, 1.0f / 60.0f, 60},   {0.3, 0.1f, 3},           {3600.0, 0.02f, 180000},
      {3600.001, 0.02f, 180001},
  };
  for (const Case& c : cases) {
    const long frames = static_cast<long>(c.t / c.frameDt) + 10;
    EXPECT_EQ(frameApplyingJoystickAt(c.t, c.frameDt, frames), c.frame)
        << "t " << c.t << " at frames of " << c.frameDt << " s";
  }
}

}  // namespace
