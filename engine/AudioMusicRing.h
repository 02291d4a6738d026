#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace engine {

// The music's samples on their way from the decoder's thread to the sound device's callback:
// one writer (the decoder), one reader (the callback), no lock on either side, so a slow disk or
// a seek back to the loop start can never hold up the callback, and the callback never waits for
// the decoder. Samples are interleaved stereo floats at the mix rate.
//
// Tracks are told apart by generation: the game's thread asks for a new one with every track it
// starts or stops (ask()); the decoder marks where the samples of that generation begin
// (begin()) and where they end (end()). Until the generation asked for has begun, the reader
// drops whatever older samples it finds and plays silence, so a replaced track stops at once.
//
// Positions count frames since the ring was made; 48 bits of them last longer than any game.
class MusicRing {
 public:
  static constexpr std::size_t kFrames = 16384;  // about 0.37 s at 44.1 kHz
  static_assert((kFrames & (kFrames - 1)) == 0, "a power of two, so positions wrap by a mask");

  // Where the reader is with a generation, for the game's thread.
  struct Heard {
    bool begun = false;        // its first samples are marked (there may be none, or none yet)
    std::uint64_t frames = 0;  // its frames the reader has taken so far
    bool ended = false;        // the decoder said it has no more and the reader took them all
  };

  // --- The game's thread.

  // Opens a new generation and returns it: from now on, only its samples are heard.
  std::uint32_t ask() {
    const std::uint32_t gen = (wanted_.load(std::memory_order_relaxed) + 1) & kGenMask;
    wanted_.store(gen, std::memory_order_release);
    return gen;
  }
  Heard heard(std::uint32_t gen) const {
    Heard h;
    const std::uint64_t begin = begun_.load(std::memory_order_acquire);
    h.begun = gen_of(begin) == gen;
    if (!h.begun)
      return h;
    const std::uint64_t taken = taken_.load(std::memory_order_acquire);
    if (gen_of(taken) == gen)
      h.frames = pos_of(taken);
    const std::uint64_t end = ended_.load(std::memory_order_acquire);
    h.ended = gen_of(end) == gen && read_.load(std::memory_order_acquire) >= pos_of(end);
    return h;
  }

  // --- The decoder's thread.

  // The generation the game's thread asked for last.
  std::uint32_t wanted() const { return wanted_.load(std::memory_order_acquire); }
  // Samples written from now on belong to `gen`.
  void begin(std::uint32_t gen) {
    begun_.store(pack(gen, write_.load(std::memory_order_relaxed)), std::memory_order_release);
  }
  // The generation begun last has no more samples.
  void end() {
    const std::uint32_t gen = gen_of(begun_.load(std::memory_order_relaxed));
    ended_.store(pack(gen, write_.load(std::memory_order_relaxed)), std::memory_order_release);
  }
  // How many frames may be written now.
  std::size_t space() const {
    return kFrames - static_cast<std::size_t>(write_.load(std::memory_order_relaxed) -
                                              read_.load(std::memory_order_acquire));
  }
  // Writes `frames` frames (at most space()).
  void write(const float* samples, std::size_t frames) {
    std::uint64_t w = write_.load(std::memory_order_relaxed);
    for (std::size_t i = 0; i < frames; ++i, ++w) {
      const std::size_t at = 2 * static_cast<std::size_t>(w & (kFrames - 1));
      buffer_[at] = samples[2 * i];
      buffer_[at + 1] = samples[2 * i + 1];
    }
    write_.store(w, std::memory_order_release);
  }

  // --- The sound device's callback.

  // Adds up to `frames` frames of the generation asked for, times `gain`, into `out`; returns
  // how many it added (fewer when the decoder is behind or the track has ended).
  std::size_t mix_into(float* out, std::size_t frames, float gain) {
    // The order of these loads matters: every sample below `w` was written before the marker
    // that was read after it.
    const std::uint64_t w = write_.load(std::memory_order_acquire);
    const std::uint32_t want = wanted_.load(std::memory_order_acquire);
    const std::uint64_t begin = begun_.load(std::memory_order_acquire);
    std::uint64_t r = read_.load(std::memory_order_relaxed);
    if (gen_of(begin) != want) {
      // What is in the ring belongs to a track that was replaced or stopped.
      read_.store(w, std::memory_order_release);
      return 0;
    }
    if (taken_gen_ != want) {
      taken_gen_ = want;
      taken_frames_ = 0;
    }
    r = std::max(r, pos_of(begin));
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(w - r, frames));
    for (std::size_t i = 0; i < n; ++i, ++r) {
      const std::size_t at = 2 * static_cast<std::size_t>(r & (kFrames - 1));
      out[2 * i] += buffer_[at] * gain;
      out[2 * i + 1] += buffer_[at + 1] * gain;
    }
    read_.store(r, std::memory_order_release);
    taken_frames_ += n;
    taken_.store(pack(want, taken_frames_), std::memory_order_release);
    return n;
  }

 private:
  static constexpr std::uint32_t kGenMask = 0xFFFF;
  static constexpr std::uint64_t kPosMask = (std::uint64_t{1} << 48) - 1;
  static std::uint64_t pack(std::uint32_t gen, std::uint64_t pos) {
    return (std::uint64_t{gen} << 48) | (pos & kPosMask);
  }
  static std::uint32_t gen_of(std::uint64_t packed) {
    return static_cast<std::uint32_t>(packed >> 48);
  }
  static std::uint64_t pos_of(std::uint64_t packed) { return packed & kPosMask; }

  std::array<float, 2 * kFrames> buffer_{};
  std::atomic<std::uint64_t> write_{0};  // written by the decoder only
  std::atomic<std::uint64_t> read_{0};   // written by the callback only
  // Generation 0 is "nothing": the ring starts silent.
  std::atomic<std::uint32_t> wanted_{0};
  std::atomic<std::uint64_t> begun_{0};  // (generation, position of its first frame)
  std::atomic<std::uint64_t> ended_{0};  // (generation, position after its last frame)
  std::atomic<std::uint64_t> taken_{0};  // (generation, frames of it the reader took)
  // The callback's own: the generation it counts frames for, and its count.
  std::uint32_t taken_gen_ = 0;
  std::uint64_t taken_frames_ = 0;
};

}  // namespace engine
