// One frame of a busy world: 2,000 objects in small trees, components ticking every frame and
// every physics step, 500 tweens that restart on completion and 50 looping sequences.
// Heap allocations are counted to show that the steady state makes none per tween.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>

#include "bench/allocation_counter.h"
#include "engine/core/world.h"
#include "engine/sequence.h"
#include "engine/tween.h"

namespace {

using engine::Component;
using engine::Object;
using engine::Sequence;
using engine::Vec3;
using engine::World;

constexpr float kFrame = 1.0f / 60.0f;
// Each root brings nine children, so the world holds 200 * (1 + 9) = 2,000 objects. Only a root's
// first three children can get a Bouncer, so kTweened is reached only while it is at most 3 *
// kRoots = 600.
constexpr int kRoots = 200;
constexpr int kChildrenPerRoot = 9;
constexpr int kTweened = 500;
constexpr int kLooping = 50;
constexpr int kFrameTickers = 40;
constexpr int kPhysicsTickers = 40;

struct Spinner : Component {
  static constexpr std::string_view kTypeName = "Spinner";
  template <class V>
  void fields(V&) {}
  void onFrame() override {
    // Scaling by the frame time gives 90 degrees a second at any frame length: a deltaTime of 1/60
    // adds 1.5 degrees. The sum is not wrapped at 360.
    angle += 90.0f * world().deltaTime();
    object().setLocalEulerAngles(Vec3(0, angle, 0));
  }
  float angle = 0.0f;
};

struct SlotCounter : Component {
  static constexpr std::string_view kTypeName = "SlotCounter";
  template <class V>
  void fields(V&) {}
  void onPhysics() override {
    // Counted afresh each step. The children buildWorld makes have none of their own, so here the
    // walk over nine slots ends at 0.
    occupied = 0;
    for (const Object* slot : object().children()) occupied += slot->childCount() == 1 ? 1 : 0;
  }
  int occupied = 0;
};

// Keeps one tween of its kind going on its object, turning back at each end.
struct Bouncer : Component {
  static constexpr std::string_view kTypeName = "Bouncer";
  template <class V>
  void fields(V&) {}
  void onStart() override { restart(); }
  void restart() {
    engine::Tweens& tweens = world().tweens();
    // The index picks both length and kind of tween: 7 runs 0.9 s and, as 7 % 5 is 2, jumps, while
    // 499 runs about 50.1 s. Different lengths keep the restarts from all falling in the same
    // frame.
    const float duration = 0.2f + 0.1f * static_cast<float>(kind);
    const Vec3 target = out ? Vec3(1, 0, 1) : Vec3(0);
    // Flipped after the target is chosen, so the first tween goes out to (1, 0, 1) and the next
    // returns to zero.
    out = !out;
    engine::Tween t;
    switch (kind % 5) {
      case 0: t = tweens.move(object(), object().parent()->position() + target, duration); break;
      case 1: t = tweens.localMove(object(), target, duration); break;
      case 2: t = tweens.localJump(object(), target, 1.0f, 1, duration); break;
      case 3: t = tweens.localRotate(object(), target * 90.0f, duration); break;
      default: t = tweens.scale(object(), Vec3(1) + target, duration); break;
    }
    // The callback holds a raw this, so the Bouncer must still exist when its tween completes.
    t.onComplete([this] { restart(); });
  }
  int kind = 0;
  bool out = true;
};

struct Looper : Component {
  static constexpr std::string_view kTypeName = "Looper";
  template <class V>
  void fields(V&) {}
  void onStart() override { startSequence(loop(0.1f + 0.01f * static_cast<float>(index))); }
  // A coroutine that never returns: it resumes after each wait, so index 49 adds a round about
  // every 0.59 s. Its frame keeps this, so the Looper must outlive the sequence.
  Sequence loop(float every) {
    for (;;) {
      co_await engine::wait(every);
      ++rounds;
    }
  }
  int index = 0;
  int rounds = 0;
};

void buildWorld(World& world, bool withServices) {
  int tweened = 0;
  int looping = 0;
  int frameTickers = 0;
  int physicsTickers = 0;
  for (int r = 0; r < kRoots; ++r) {
    Object& root = world.createObject("area" + std::to_string(r));
    root.setPosition(Vec3(static_cast<float>(r % 20) * 3.0f, 0, static_cast<float>(r / 20) * 3.0f));
    if (physicsTickers < kPhysicsTickers) {
      root.addComponent<SlotCounter>();
      ++physicsTickers;
    }
    for (int c = 0; c < kChildrenPerRoot; ++c) {
      Object& child = world.createObject("slot" + std::to_string(c), &root);
      child.setLocalPosition(Vec3(0, 0.3f * static_cast<float>(c), 0));
      if (withServices && tweened < kTweened && c < 3) {
        // The index is stored after addComponent returns, so onStart must run later than that call
        // to see it. Roots 0 to 165 take three each, and root 166 takes the last two.
        child.addComponent<Bouncer>().kind = tweened++;
      } else if (withServices && looping < kLooping && c == 3) {
        child.addComponent<Looper>().index = looping++;
      } else if (frameTickers < kFrameTickers && c == 4) {
        child.addComponent<Spinner>();
        ++frameTickers;
      }
    }
  }
}

void runFrames(benchmark::State& state, bool withServices) {
  World world;
  buildWorld(world, withServices);
  // Two seconds of game time run before the snapshot below, which keeps the allocations of
  // building and starting the world out of the count.
  for (int i = 0; i < 120; ++i) world.frame(kFrame);
  const std::uint64_t allocationsBefore = bench::allocations.load();
  for (auto _ : state) world.frame(kFrame);
  state.counters["objects"] = static_cast<double>(world.objectCount());
  state.counters["tweens"] = static_cast<double>(world.tweens().running());
  state.counters["sequences"] = static_cast<double>(world.sequences().running());
  state.counters["allocs/frame"] =
      benchmark::Counter(static_cast<double>(bench::allocations.load() - allocationsBefore),
                         benchmark::Counter::kAvgIterations);
}

void BM_Frame(benchmark::State& state) { runFrames(state, true); }
// Keeps the same objects, Spinners and SlotCounters but adds no Bouncer or Looper, so the gap to
// BM_Frame is the cost of those two.
void BM_FrameWithoutTweensOrSequences(benchmark::State& state) { runFrames(state, false); }

BENCHMARK(BM_Frame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameWithoutTweensOrSequences)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
