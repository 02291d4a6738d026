#pragma once

#include <cstdint>

namespace engine {

// A small, fast, seedable generator (xoshiro256**) whose sequence is the same on every
// platform and standard library, unlike the distributions of <random>.
class Random {
 public:
  explicit Random(std::uint64_t seed = 1) { reseed(seed); }

  void reseed(std::uint64_t seed);
  std::uint64_t next_u64();
  // A whole number from a to b, both included.
  int range(int a, int b);
  // A float in [a, b).
  float range(float a, float b);
  // A float in [0, 1).
  float value();

 private:
  std::uint64_t s_[4] = {};
};

}  // namespace engine
