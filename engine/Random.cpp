#include "engine/Random.h"

#include <cassert>

namespace engine {

namespace {

std::uint64_t splitmix64(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

}  // namespace

void Random::reseed(std::uint64_t seed) {
  for (auto& word : s_) word = splitmix64(seed);
}

int Random::range(int a, int b) {
  assert(a <= b);
  const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(b) - a) + 1;
  return static_cast<int>(a + static_cast<std::int64_t>(next_u64() % span));
}

float Random::range(float a, float b) {
  return a + (b - a) * value();
}

}  // namespace engine
