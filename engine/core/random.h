#pragma once
// Seeded random numbers. The same seed gives the same sequence on every platform
// (PCG32, with Lemire's unbiased range reduction).

#include <cstdint>

namespace engine {

class Random {
 public:
  explicit Random(std::uint64_t seed = 1) { reseed(seed); }
  void reseed(std::uint64_t seed);
  std::uint32_t next();
  /// Integer in [a, b); a when b <= a.
  int range(int a, int b);
  /// Float in [a, b].
  float range(float a, float b);
  /// Float in [0, 1).
  float value();

 private:
  std::uint64_t state_ = 0;
  std::uint64_t inc_ = 0;
};

}  // namespace engine
