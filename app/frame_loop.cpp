/*
 * Runs one frame at a time in a fixed order: poll, pause check, input, world, observers, present.
 * step() repeats until something clears running_, and finish() then quits the world and writes the
 * reports, with status_ carrying any write failure to the exit status. With a null platform the
 * polling, pausing and presenting drop out and the rest stays the same.
 */
#include "app/frame_loop.h"

#include <algorithm>
#include <fstream>
#include <iostream>

#include "app/bot/summary.h"
#include "app/process_clock.h"
#include "engine/scenefile/dump.h"

namespace app {
namespace {

// A frame never advances the game further than this, so nothing jumps ahead after a stall.
constexpr double kLongestFrame = 0.1;

}  // namespace

// The timeline is read among the initialisers, so a bad file throws before the bot, the trace or
// the sound device is made.
FrameLoop::FrameLoop(Session& session, const Options& options, Platform* platform)
    : world_(session.world()),
      options_(options),
      platform_(platform),
      fixedFrameTime_(platform == nullptr || !options.screenshot.empty()),
      timeline_(options.input.empty() ? std::nullopt
                                      : std::optional(InputTimeline::read(options.input))),
      stats_(world_),
      wallStart_(std::chrono::steady_clock::now()) {
  if (options_.autoplay) bot_.emplace(world_);
  if (platform_ != nullptr) rewards_.emplace(world_);
  if (!options_.trace.empty()) {
    trace_.emplace(world_, options_.trace, session.scenePath(), options_.seed, options_.frameDt);
  }
  if (options_.audio) openAudio();
}

// The world holds only a raw pointer to the device, so it is detached here, before audio_ is
// destroyed with the other members.
FrameLoop::~FrameLoop() {
  sounds_.reset();
  rewards_.reset();
  if (audio_) world_.service<engine::Audio>().setBackend(nullptr);
}

void FrameLoop::openAudio() {
  std::string why;
  audio_ = OpenAlAudio::open(defaultSoundDir(), why);
  if (!audio_) {
    std::cerr << "shoefactory: " << why << ": playing without sound\n";
    return;
  }
  if (audio_->failedSounds() > 0) {
    std::cerr << "shoefactory: " << audio_->failedSounds() << " sounds in " << defaultSoundDir()
              << " could not be read\n";
  }
  world_.service<engine::Audio>().setBackend(audio_.get());
  sounds_.emplace(world_);
}

float FrameLoop::frameTime(double wallSeconds) {
  if (fixedFrameTime_) return options_.frameDt;
  const std::optional<double> last = lastWall_;
  lastWall_ = wallSeconds;
  if (!last) return options_.frameDt;
  // A gap of 0.25 s advances the game 0.1 s, and a clock that steps back gives 0 rather than a
  // negative time.
  return static_cast<float>(std::clamp(wallSeconds - *last, 0.0, kLongestFrame));
}

bool FrameLoop::step(double wallSeconds) {
  if (!running_) return false;
  if (platform_ != nullptr) {
    if (!platform_->poll(world_)) {
      running_ = false;
      return false;
    }
    const bool paused = !fixedFrameTime_ && platform_->paused();
    world_.service<engine::Audio>().setPaused(paused);
    if (paused) {
      // The game does not advance, and its clock starts again on return.
      platform_->idle(world_);
      // Without this, the first frame back would count the pause as elapsed time, up to the cap.
      lastWall_.reset();
      return true;
    }
  }
  const float dt = frameTime(wallSeconds);

  // The platform's devices first; a timeline and then the bot overwrite what they set.
  if (platform_ != nullptr) platform_->fillInput(world_, !timeline_);
  if (timeline_) timeline_->apply(world_, world_.time());
  if (bot_) bot_->update();
  world_.frame(dt);
  if (rewards_) rewards_->update();
  if (!startupMs_) startupMs_ = millisecondsSinceStart();
  stats_.observe();
  if (trace_) trace_->observe(bot_ ? &*bot_ : nullptr);
  ++frames_;

  if (platform_ != nullptr) {
    // frames_ already includes this frame, so with options_.frames at 3 the third frame is the one
    // written.
    const bool shoot =
        !options_.screenshot.empty() && frames_ >= static_cast<std::uint64_t>(options_.frames);
    if (!platform_->present(world_, shoot ? options_.screenshot : std::string())) {
      std::cerr << "shoefactory: cannot write the screenshot to " << options_.screenshot << "\n";
      status_ = 1;
    }
    if (shoot) running_ = false;
  }
  // Half a frame of slack absorbs rounding in the summed time. With frames of 0.02 s and a limit
  // of 1 s, the run ends after frame 50 even if the clock reads slightly under 1.
  if (options_.seconds && world_.time() + dt * 0.5 > *options_.seconds) running_ = false;
  return running_;
}

int FrameLoop::finish() {
  // A second call returns the same status and writes nothing again.
  if (finished_) return status_;
  finished_ = true;
  running_ = false;
  // Comes before the trace's end, the dump and the summary, so all three see the world after it
  // has quit.
  world_.quit();
  const double wallSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart_).count();
  if (trace_ && !trace_->finish(bot_ ? &*bot_ : nullptr)) {
    std::cerr << "shoefactory: cannot write the trace to " << options_.trace << "\n";
    status_ = 1;
  }

  if (!options_.dump.empty()) {
    std::ofstream out(options_.dump, std::ios::binary);
    // A file that failed to open also fails this write, so the one check below covers both.
    out << engine::scenefile::dump(world_).dump(1) << "\n";
    if (!out) {
      std::cerr << "shoefactory: cannot write the dump to " << options_.dump << "\n";
      status_ = 1;
    }
  }
  if (options_.summary == "json") {
    const nlohmann::json botCounters = bot_ ? bot_->counters() : nlohmann::json();
    nlohmann::json summary = makeSummary(world_, stats_, wallSeconds, botCounters);
    // From the program's start to the end of the first frame (navmesh bake included).
    if (startupMs_) summary["startup_ms"] = *startupMs_;
    std::cout << summary.dump() << std::endl;
  }
  return status_;
}

}  // namespace app
