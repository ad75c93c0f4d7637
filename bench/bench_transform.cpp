// World transform queries on an object five levels below its root (root, four objects between,
// then the leaf), as physics and the game components ask them every step: once while nothing
// moved, and once right after the root moved. Also the physics test of whether the leaf moved.

#include <benchmark/benchmark.h>

#include <array>

#include "engine/core/world.h"
#include "engine/physics/detail/transform_chain.h"

namespace {

using engine::Object;
using engine::Quat;
using engine::Vec3;

constexpr int kDepth = 5;  // links from the leaf up to the root

struct Chain {
  engine::World world;
  std::array<Object*, kDepth + 1> objects{};

  Chain() {
    Object* parent = nullptr;
    for (int i = 0; i <= kDepth; ++i) {
      Object& o = world.createObject("level", parent);
      const auto f = static_cast<float>(i);
      o.setLocalPosition(Vec3(0.5f + f, 0.25f * f, -1.0f));
      o.setLocalEulerAngles(Vec3(5.0f * f, 30.0f + 7.0f * f, -3.0f * f));
      o.setLocalScale(Vec3(1.0f + 0.1f * f));
      objects[static_cast<std::size_t>(i)] = &o;
      parent = &o;
    }
  }
  Object& root() const { return *objects.front(); }
  Object& leaf() const { return *objects.back(); }
};

// Alternates between two places, so every set is a real change.
void moveRoot(Object& root, int& flip) {
  flip ^= 1;
  root.setLocalPosition(Vec3(flip != 0 ? 1.0f : 2.0f, 0.0f, 0.0f));
}

void BM_LeafRotationClean(benchmark::State& state) {
  Chain c;
  Object& leaf = c.leaf();
  for (auto _ : state) {
    Quat q = leaf.rotation();
    benchmark::DoNotOptimize(q);
  }
}
BENCHMARK(BM_LeafRotationClean);

void BM_LeafPositionClean(benchmark::State& state) {
  Chain c;
  Object& leaf = c.leaf();
  for (auto _ : state) {
    Vec3 p = leaf.position();
    benchmark::DoNotOptimize(p);
  }
}
BENCHMARK(BM_LeafPositionClean);

// What a volume's sync reads: rotation, position and scale together.
void BM_LeafPoseClean(benchmark::State& state) {
  Chain c;
  Object& leaf = c.leaf();
  for (auto _ : state) {
    Quat q = leaf.rotation();
    Vec3 p = leaf.position();
    Vec3 s = leaf.lossyScale();
    benchmark::DoNotOptimize(q);
    benchmark::DoNotOptimize(p);
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK(BM_LeafPoseClean);

void BM_LeafPoseAfterRootMoved(benchmark::State& state) {
  Chain c;
  Object& root = c.root();
  Object& leaf = c.leaf();
  int flip = 0;
  for (auto _ : state) {
    moveRoot(root, flip);
    Quat q = leaf.rotation();
    Vec3 p = leaf.position();
    benchmark::DoNotOptimize(q);
    benchmark::DoNotOptimize(p);
  }
}
BENCHMARK(BM_LeafPoseAfterRootMoved);

// The root turns instead: every level's rotation is new.
void BM_LeafPoseAfterRootTurned(benchmark::State& state) {
  Chain c;
  Object& root = c.root();
  Object& leaf = c.leaf();
  float angle = 0.0f;
  for (auto _ : state) {
    angle = angle > 300.0f ? 0.0f : angle + 1.0f;
    root.setLocalEulerAngles(Vec3(0.0f, angle, 0.0f));
    Quat q = leaf.rotation();
    Vec3 p = leaf.position();
    benchmark::DoNotOptimize(q);
    benchmark::DoNotOptimize(p);
  }
}
BENCHMARK(BM_LeafPoseAfterRootTurned);

// Physics asks this of every volume each step; nothing moved.
void BM_LeafChainSameClean(benchmark::State& state) {
  Chain c;
  Object& leaf = c.leaf();
  engine::TransformChain chain;
  chain.take(leaf);
  for (auto _ : state) {
    bool same = chain.same(leaf);
    benchmark::DoNotOptimize(same);
  }
}
BENCHMARK(BM_LeafChainSameClean);

// The root moved: the test fails, physics reads the pose and takes the chain again.
void BM_LeafChainAfterRootMoved(benchmark::State& state) {
  Chain c;
  Object& root = c.root();
  Object& leaf = c.leaf();
  engine::TransformChain chain;
  chain.take(leaf);
  int flip = 0;
  for (auto _ : state) {
    moveRoot(root, flip);
    if (!chain.same(leaf)) {
      Quat q = leaf.rotation();
      Vec3 p = leaf.position();
      benchmark::DoNotOptimize(q);
      benchmark::DoNotOptimize(p);
      chain.take(leaf);
    }
  }
}
BENCHMARK(BM_LeafChainAfterRootMoved);

}  // namespace

BENCHMARK_MAIN();
