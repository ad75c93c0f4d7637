/*
 * Steps one 64-bit state and scrambles its old value into 32 bits; integer and float draws share
 * that state, so their order decides the results.
 */
#include "engine/core/random.h"

namespace engine {

void Random::reseed(std::uint64_t seed) {
  state_ = 0;
  // Must be odd for the state to pass through all 2^64 values.
  inc_ = (seed << 1u) | 1u;
  next();
  state_ += seed ^ 0x853c49e6748fea9bULL;
  next();
}

std::uint32_t Random::next() {
  const std::uint64_t old = state_;
  state_ = old * 6364136223846793005ULL + inc_;
  const auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
  const auto rot = static_cast<std::uint32_t>(old >> 59u);
  return (xorshifted >> rot) | (xorshifted << ((-rot) & 31u));
}

int Random::range(int a, int b) {
  if (b <= a) return a;
  const auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(b) - a);
  std::uint64_t m = static_cast<std::uint64_t>(next()) * span;
  auto low = static_cast<std::uint32_t>(m);
  if (low < span) {
    // 2^32 mod span: for span 6 it is 4, so low words 0 to 3 are redrawn to keep results equally
    // likely.
    const std::uint32_t threshold = (0u - span) % span;
    while (low < threshold) {
      m = static_cast<std::uint64_t>(next()) * span;
      low = static_cast<std::uint32_t>(m);
    }
  }
  return static_cast<int>(a + static_cast<std::int64_t>(m >> 32u));
}

float Random::value() { return static_cast<float>(next() >> 8u) * (1.0f / 16777216.0f); }

float Random::range(float a, float b) {
  // Scaling by 2^24 - 1, where value() uses 2^24, lets the largest draw reach b.
  return a + (b - a) * static_cast<float>(next() >> 8u) * (1.0f / 16777215.0f);
}

}  // namespace engine
