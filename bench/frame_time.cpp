// frame_time: a frame's CPU time on the factory level, fully bought, at its own size and at
// ten times its size, as one JSON line per size. Built natively and for Node (the browser
// build's WebAssembly), so the two are compared on one machine in one run (docs/web.md).
// Usage: frame_time [FRAMES]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "bench/factory_level.h"

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::atoi(argv[1]) : 1000;
  for (const int copies : {1, 10}) {
    bench::FactoryLevel level(copies);
    engine::World& world = level.world();
    const float dt = level.step();
    // Process CPU time: the page's one thread, as the browser's frame would spend it.
    const std::clock_t cpu0 = std::clock();
    const auto wall0 = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) world.frame(dt);
    const double cpuMs = 1000.0 * static_cast<double>(std::clock() - cpu0) / CLOCKS_PER_SEC;
    const double wallMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall0).count();
    std::printf(
        "{\"copies\": %d, \"frames\": %d, \"cpu_ms_per_frame\": %.4f, "
        "\"wall_ms_per_frame\": %.4f, \"objects\": %zu}\n",
        copies, frames, cpuMs / frames, wallMs / frames, world.objectCount());
  }
  return 0;
}
