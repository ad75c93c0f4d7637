#include "app/headless.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

#include "app/frame_loop.h"

namespace app {
namespace {

std::atomic<bool> stopRequested{false};

// Only sets a flag, so the current frame finishes and the world still quits properly.
void onStopSignal(int) { stopRequested = true; }

}  // namespace

int runHeadless(Session& session, const Options& options) {
  FrameLoop loop(session, options, nullptr);
  std::signal(SIGINT, onStopSignal);
  std::signal(SIGTERM, onStopSignal);

  // Without a number of game seconds the game plays in real time: one frame per frame time.
  // So does a run that plays its sound, which is heard at the pace it is played.
  const bool realTime = !options.seconds.has_value() || options.audio;
  const auto frameTime = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(options.frameDt));
  auto nextFrame = std::chrono::steady_clock::now();
  while (!stopRequested && loop.step(0.0)) {
    if (realTime) {
      nextFrame += frameTime;
      std::this_thread::sleep_until(nextFrame);
    }
  }
  return loop.finish();
}

}  // namespace app
