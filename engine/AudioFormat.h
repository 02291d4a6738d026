#pragma once

namespace engine {

// What the game mixes and sends to the sound device: interleaved stereo 32-bit floats at
// 44.1 kHz. Clips are converted to it once, when they are read; music as it is decoded.
constexpr int kMixRate = 44100;
constexpr int kMixChannels = 2;

}  // namespace engine
