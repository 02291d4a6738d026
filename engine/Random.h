#pragma once

#include <cstdint>

namespace engine {

// A small, fast, seedable generator (xoshiro256**) whose sequence is the same on every
// platform and standard library, unlike the distributions of <random>.
class Random {
 public:
  explicit Random(std::uint64_t seed = 1) { reseed(seed); }

  void reseed(std::uint64_t seed);
  // Inline, as value(): a burst of particles draws thousands in one frame.
  std::uint64_t next_u64() {
    const std::uint64_t result = rotl(s_[1] * 5, 7) * 9;
    const std::uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 45);
    return result;
  }
  // A whole number from a to b, both included.
  int range(int a, int b);
  // A float in [a, b).
  float range(float a, float b);
  // A float in [0, 1).
  float value() { return static_cast<float>(next_u64() >> 40) / static_cast<float>(1 << 24); }

 private:
  static std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

  std::uint64_t s_[4] = {};
};

}  // namespace engine
