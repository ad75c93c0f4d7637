#pragma once
// The run, one frame at a time, driven from outside: the desktop calls step() in a loop of
// its own, the browser from its animation-frame callback, the headless runner as fast as it
// may. A step polls the platform's input, steps the world and presents; finish() ends the run.
//
// Everything between polling and presenting lives here once: the frame's length (fixed, or
// the wall-clock time since the last frame with a cap), pausing, the order in which the
// platform's devices, the input timeline and the bot write the input, the run's statistics,
// when the run is over, and what is written at its end. So the same options and inputs give
// the same run on every platform.

#include <chrono>
#include <cstdint>
#include <optional>

#include "app/audio_openal.h"
#include "app/bot/autoplay.h"
#include "app/bot/run_stats.h"
#include "app/input_timeline.h"
#include "app/options.h"
#include "app/platform.h"
#include "app/session.h"
#include "app/trace.h"
#include "game/core/GameRewards.h"
#include "game/core/GameSounds.h"

namespace app {

class FrameLoop {
 public:
  /// Reads --input (throws std::runtime_error with one line on a bad file, or on a --trace
  /// that cannot be written), starts watching the run, makes the bot with --autoplay, shows the
  /// rewards where there is a platform to draw them, and with `options.audio` opens the sound
  /// device (one line on stderr when there is none: the run plays silently). While the platform
  /// is paused, so is the world's audio. `platform` is null for a headless run; it and the
  /// session must outlive the loop.
  FrameLoop(Session& session, const Options& options, Platform* platform);
  /// Lets go of the sound device: the world's audio service plays silently from then on.
  ~FrameLoop();
  FrameLoop(const FrameLoop&) = delete;
  FrameLoop& operator=(const FrameLoop&) = delete;

  /// One frame at wall-clock time `wallSeconds` (any clock counting seconds; unused when the
  /// frame time is fixed). Returns false once the run is over: the game was closed,
  /// --seconds have passed or the screenshot is written. Call finish() then, or at any time
  /// to stop.
  bool step(double wallSeconds);

  /// Ends the run once: quits the world, ends --trace, writes --dump and prints --summary.
  /// Returns the process exit status: 1 when the screenshot, the trace or the dump could not
  /// be written, else 0.
  int finish();

  /// Every frame runs --frame-dt: headless, and in a window while a screenshot is taken.
  bool fixedFrameTime() const { return fixedFrameTime_; }
  std::uint64_t frames() const { return frames_; }

 private:
  // The frame time: fixed, or the wall-clock time since the last frame. The first frame and
  // the first after a pause have no last frame and run --frame-dt.
  float frameTime(double wallSeconds);
  // Opens the sound device (or says in one line that there is none) and lets the game's
  // sounds listen to its events.
  void openAudio();

  engine::World& world_;
  const Options options_;
  Platform* platform_;
  const bool fixedFrameTime_;
  std::optional<InputTimeline> timeline_;
  RunStats stats_;
  std::optional<Autoplay> bot_;
  std::optional<TraceWriter> trace_;
  // The device first: the sounds' listener goes before it.
  std::unique_ptr<OpenAlAudio> audio_;
  std::optional<game::GameSounds> sounds_;
  // The reward's marks, for a world that is drawn (a window or a screenshot).
  std::optional<game::GameRewards> rewards_;
  std::optional<double> lastWall_;
  std::optional<double> startupMs_;
  std::chrono::steady_clock::time_point wallStart_;
  std::uint64_t frames_ = 0;
  bool running_ = true;
  bool finished_ = false;
  int status_ = 0;
};

}  // namespace app
