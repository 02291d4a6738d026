/*
 * Sums the playing clips and the music into one block of stereo floats. start() claims the first
 * free channel, and mix() then moves that channel's position on block by block. A null clip
 * pointer marks a channel free, so stop() and a clip's natural end both just clear it.
 */
#include "engine/AudioMixer.h"

#include <algorithm>

namespace engine {

int AudioMixer::start(const AudioClip& clip, float volume, bool loop) {
  // An empty clip would be a loop that never advances: nothing to play.
  if (clip.frames() == 0)
    return -1;
  for (int i = 0; i < kChannels; ++i) {
    Channel& c = channels_[static_cast<std::size_t>(i)];
    if (c.clip != nullptr)
      continue;
    c = Channel{.clip = &clip, .position = 0, .volume = volume, .loop = loop};
    return i;
  }
  return -1;
}

void AudioMixer::stop(int channel) {
  if (channel >= 0 && channel < kChannels)
    channels_[static_cast<std::size_t>(channel)].clip = nullptr;
}

void AudioMixer::stop_all() {
  for (Channel& c : channels_) c.clip = nullptr;
}

bool AudioMixer::playing(int channel) const {
  return channel >= 0 && channel < kChannels &&
         channels_[static_cast<std::size_t>(channel)].clip != nullptr;
}

void AudioMixer::mix(float* out, std::size_t frames) {
  std::fill(out, out + 2 * frames, 0.0f);
  // Read once, so clips and music in one block share the same master volume.
  const float master = master_.load(std::memory_order_relaxed);
  for (Channel& c : channels_) {
    if (c.clip == nullptr)
      continue;
    // Dividing by 32768 brings 16-bit samples to floats: -32768 becomes -1.0 at full volume.
    const float gain = c.volume * master / 32768.0f;
    const std::int16_t* samples = c.clip->samples.data();
    const bool stereo = c.clip->channels == 2;
    const std::size_t length = c.clip->frames();
    std::size_t done = 0;
    while (done < frames) {
      // Stops at the block's or the clip's end, whichever is nearer: a 100-frame loop fills 256
      // frames as 100, 100 and 56, leaving position at 56.
      const std::size_t n = std::min(frames - done, length - c.position);
      float* to = out + 2 * done;
      if (stereo) {
        const std::int16_t* from = samples + 2 * c.position;
        for (std::size_t i = 0; i < 2 * n; ++i) to[i] += static_cast<float>(from[i]) * gain;
      } else {
        const std::int16_t* from = samples + c.position;
        for (std::size_t i = 0; i < n; ++i) {
          const float v = static_cast<float>(from[i]) * gain;
          to[2 * i] += v;
          to[2 * i + 1] += v;
        }
      }
      done += n;
      c.position += n;
      if (c.position < length)
        continue;
      if (!c.loop) {
        c.clip = nullptr;
        break;
      }
      c.position = 0;
    }
  }
  // No 32768 here, as the ring already holds floats.
  ring_.mix_into(out, frames, music_.load(std::memory_order_relaxed) * master);
  // Two loud sounds at once are clipped rather than wrapped round.
  for (std::size_t i = 0; i < 2 * frames; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

}  // namespace engine
