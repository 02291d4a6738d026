#include "engine/Random.h"

#include <algorithm>
#include <cassert>
#include <iterator>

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
  ahead_first_ = ahead_end_ = 0;
}

void Random::work_out(std::size_t count) {
  const std::size_t ready = ahead_end_ - ahead_first_;
  assert(ready + count <= kMostAhead);
  if (ahead_.empty())
    ahead_.resize(2 * kMostAhead);
  // Twice the room kept ready: the numbers still to come move back to the front only once
  // that many more have been taken.
  if (ahead_end_ + count > ahead_.size()) {
    std::copy(ahead_.begin() + static_cast<std::ptrdiff_t>(ahead_first_),
              ahead_.begin() + static_cast<std::ptrdiff_t>(ahead_end_), ahead_.begin());
    ahead_first_ = 0;
    ahead_end_ = ready;
  }
  // On a copy of the state, which the numbers written cannot be taken to change.
  std::uint64_t s[4] = {s_[0], s_[1], s_[2], s_[3]};
  std::uint64_t* out = ahead_.data() + ahead_end_;
  for (std::size_t i = 0; i < count; ++i) out[i] = step(s);
  std::copy(std::begin(s), std::end(s), std::begin(s_));
  ahead_end_ += count;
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
