#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace engine {

// A small, fast, seedable generator (xoshiro256**) whose sequence is the same on every
// platform and standard library, unlike the distributions of <random>.
//
// It can also work out some of its numbers ahead (draw_ahead), in quiet frames, for a burst of
// particles to read later instead of making them then: the numbers and their order are the same
// whether they were worked out ahead or at the draw.
class Random {
 public:
  explicit Random(std::uint64_t seed = 1) { reseed(seed); }

  // Starts the sequence of `seed` again; the numbers worked out ahead are forgotten.
  void reseed(std::uint64_t seed);
  // Inline, as value(): a burst of particles draws thousands in one frame.
  std::uint64_t next_u64() {
    if (ahead_first_ != ahead_end_)
      return ahead_[ahead_first_++];
    return step(s_);
  }
  // A whole number from a to b, both included.
  int range(int a, int b);
  // A float in [a, b).
  float range(float a, float b);
  // A float in [0, 1).
  float value() { return static_cast<float>(next_u64() >> 40) / static_cast<float>(1 << 24); }

  // The most numbers kept worked out ahead: a bomb at its strongest starts twelve blasts, of
  // 170 draws each.
  static constexpr std::size_t kMostAhead = 2048;
  // Works out up to `count` more of the numbers to come, keeping at most kMostAhead ready; once
  // for each `turn` (a frame), however many times it is asked then. A turn that follows a burst
  // (more than `count` taken at once since the turn before) leaves it to the next: the frame
  // that starts a burst has enough to do.
  void draw_ahead(std::size_t count, std::int64_t turn) {
    if (turn == ahead_turn_)
      return;
    ahead_turn_ = turn;
    const bool after_burst = std::exchange(taken_since_turn_, 0) > count;
    if (!after_burst && ahead_end_ - ahead_first_ < kMostAhead)
      work_out(std::min(count, kMostAhead - (ahead_end_ - ahead_first_)));
  }
  // How many numbers are ready.
  std::size_t ahead() const { return ahead_end_ - ahead_first_; }
  // The next `count` numbers (at most kMostAhead) at once, to be read from the pointer returned
  // before the next draw from this source: those worked out ahead, and the rest worked out now.
  const std::uint64_t* next_many(std::size_t count) {
    if (ahead_end_ - ahead_first_ < count)
      work_out(count - (ahead_end_ - ahead_first_));
    const std::uint64_t* taken = ahead_.data() + ahead_first_;
    ahead_first_ += count;
    taken_since_turn_ += count;
    return taken;
  }

 private:
  static std::uint64_t step(std::uint64_t (&s)[4]) {
    const std::uint64_t result = rotl(s[1] * 5, 7) * 9;
    const std::uint64_t t = s[1] << 17;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = rotl(s[3], 45);
    return result;
  }
  // Works out `count` more numbers after those ready (at most kMostAhead of them in all).
  void work_out(std::size_t count);
  static std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

  std::uint64_t s_[4] = {};
  // The numbers worked out ahead are ahead_[ahead_first_, ahead_end_), the next one first; the
  // state above is past them. Empty until the first draw_ahead().
  std::vector<std::uint64_t> ahead_;
  std::size_t ahead_first_ = 0;
  std::size_t ahead_end_ = 0;
  std::int64_t ahead_turn_ = -1;      // the turn of the last draw_ahead()
  std::size_t taken_since_turn_ = 0;  // by next_many() since then
};

}  // namespace engine
