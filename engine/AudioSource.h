#pragma once

#include <string>

#include "engine/Behaviour.h"

namespace engine {

// A sound that belongs to an object: a button's press, a pickup's chime. It plays through the
// world's Audio service; a world without one (tests, tools) stays silent and nothing breaks.
class AudioSource : public Behaviour {
 public:
  // A loop ends with its object; the world's audio must still exist then (the world's objects
  // go before the systems and services they use).
  ~AudioSource() override;
  void on_started() override;

  // Plays `clip` at `volume`, looping when `loop` is set. Returns the channel, or -1 when
  // nothing plays (no Audio service, no device, missing clip).
  int play();
  // Stops this source's looping sound. A one-shot is left to end by itself: once it has ended
  // its channel may carry another object's sound.
  void stop();
  // How many times this source was asked to play, heard or not: a test without sound can still
  // tell that a press played its sound.
  int plays() const { return plays_; }

  // Scene data.
  std::string clip;  // relative to the asset root, e.g. "sounds/press.wav"
  float volume = 1;
  bool loop = false;
  bool play_on_start = false;

 private:
  // The channel of the looping sound this source started; -1 when none sounds.
  int loop_channel_ = -1;
  int plays_ = 0;
};

}  // namespace engine
