#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/AudioMusicRing.h"

namespace engine {

// A sound effect as the mixer plays it: the whole clip, decoded once, at the mix rate as 16-bit
// samples, in mono (both sides hear it) or interleaved stereo. Kept as the file had it rather
// than as the mix's stereo floats: a quarter of the memory for the game's mono clips.
struct AudioClip {
  std::vector<std::int16_t> samples;
  int channels = 1;  // 1 or 2
  std::size_t frames() const { return samples.size() / static_cast<std::size_t>(channels); }
};

// The sums the sound device's callback does: a fixed number of channels, each playing one clip
// once or in a loop at its own volume, plus the music from its ring, all scaled by the master
// volume and clipped to full scale. mix() never waits and never allocates.
//
// Channels are started, stopped and asked about from the game's thread while the device is
// locked (as SDL_LockAudioDevice does), so the callback never sees half a change; the volumes
// and the music ring may be touched at any time.
class AudioMixer {
 public:
  // Enough for every effect of a busy moment; a sound that finds no free channel is dropped
  // rather than cutting another one short.
  static constexpr int kChannels = 16;

  // Starts `clip` (which must outlive its sound) on a free channel and returns the channel, or
  // -1 when every channel is busy. `volume` is 0..1.
  int start(const AudioClip& clip, float volume, bool loop);
  // Ends what plays on `channel`; a channel out of range is ignored.
  void stop(int channel);
  void stop_all();
  bool playing(int channel) const;

  void set_master_volume(float volume) { master_.store(volume, std::memory_order_relaxed); }
  // The music's own volume (the master volume applies on top).
  void set_music_volume(float volume) { music_.store(volume, std::memory_order_relaxed); }
  MusicRing& music() { return ring_; }
  const MusicRing& music() const { return ring_; }

  // Writes `frames` frames of the mix into `out` (2 × frames floats).
  void mix(float* out, std::size_t frames);

 private:
  struct Channel {
    const AudioClip* clip = nullptr;  // null: free
    std::size_t position = 0;         // the next frame of the clip
    float volume = 1;
    bool loop = false;
  };

  std::array<Channel, kChannels> channels_{};
  std::atomic<float> master_{1};
  std::atomic<float> music_{1};
  MusicRing ring_;
};

}  // namespace engine
