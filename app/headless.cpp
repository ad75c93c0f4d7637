#include "app/headless.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <fstream>
#include <iostream>
#include <optional>
#include <thread>

#include "app/autoplay.h"
#include "app/input_timeline.h"
#include "app/process_clock.h"
#include "app/run_stats.h"
#include "app/summary.h"
#include "app/trace.h"
#include "engine/scenefile/dump.h"

namespace app {
namespace {

std::atomic<bool> stopRequested{false};

void onStopSignal(int) { stopRequested = true; }

}  // namespace

int runHeadless(Session& session, const Options& options) {
  engine::World& world = session.world();
  std::optional<InputTimeline> timeline;
  if (!options.input.empty()) timeline = InputTimeline::read(options.input);
  RunStats stats(world);
  std::optional<Autoplay> bot;
  if (options.autoplay) bot.emplace(world);
  std::optional<TraceWriter> trace;
  if (!options.trace.empty()) {
    trace.emplace(world, options.trace, session.scenePath(), options.seed, options.frameDt);
  }

  std::signal(SIGINT, onStopSignal);
  std::signal(SIGTERM, onStopSignal);

  const auto wallStart = std::chrono::steady_clock::now();
  const bool realTime = !options.seconds.has_value();
  const double dt = options.frameDt;
  auto nextFrame = wallStart;
  std::optional<double> startupMs;
  while (!stopRequested) {
    if (options.seconds && world.time() + dt * 0.5 > *options.seconds) break;
    if (timeline) timeline->apply(world, world.time());
    if (bot) bot->update();
    world.frame(options.frameDt);
    if (!startupMs) startupMs = millisecondsSinceStart();
    stats.observe();
    if (trace) trace->observe(stats, bot ? &*bot : nullptr);
    if (realTime) {
      nextFrame += std::chrono::duration_cast<std::chrono::steady_clock::duration>(
          std::chrono::duration<double>(dt));
      std::this_thread::sleep_until(nextFrame);
    }
  }
  world.quit();

  const double wallSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  if (trace) trace->finish(stats, bot ? &*bot : nullptr);

  if (!options.dump.empty()) {
    std::ofstream out(options.dump, std::ios::binary);
    out << engine::scenefile::dump(world).dump(1) << "\n";
    if (!out) {
      std::cerr << "shoefactory: cannot write the dump to " << options.dump << "\n";
      return 1;
    }
  }
  if (options.summary == "json") {
    const nlohmann::json botCounters = bot ? bot->counters() : nlohmann::json();
    nlohmann::json summary = makeSummary(world, stats, wallSeconds, botCounters);
    // From the program's start to the end of the first simulated frame (navmesh bake included).
    if (startupMs) summary["startup_ms"] = *startupMs;
    std::cout << summary.dump() << std::endl;
  }
  return 0;
}

}  // namespace app
