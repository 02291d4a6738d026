#pragma once

#include <string>

#include "engine/Behaviour.h"

namespace engine {

// A sound that belongs to an object: a button's press, a pickup's chime, or, with `music` set,
// a music track. It plays through the world's Audio service; a world without one (tests, tools)
// stays silent and nothing breaks.
//
// A music source emits `music {track, playing}` when it starts its track and when it stops it,
// whether or not anything is heard, so a headless run tells what music a player would hear.
// The track is the clip's file name without its folder and extension ("music/menu.ogg": "menu").
class AudioSource : public Behaviour {
 public:
  // A loop ends with its object; the world's audio must still exist then (the world's objects
  // go before the systems and services they use).
  ~AudioSource() override;
  void on_started() override;
  // A music source looks in on the audio once a frame (see Audio::poll); other sources are
  // never called.
  void on_frame() override;

  // Plays `clip` at `volume`, looping when `loop` is set. Returns the channel, or -1 when
  // nothing plays (no Audio service, no device, missing clip, or music, which has no channel).
  // Music starts again from its beginning, replacing any other track.
  int play();
  // Stops this source's looping sound or its music. A one-shot is left to end by itself: once
  // it has ended its channel may carry another object's sound. Music that another source has
  // replaced since is left alone.
  void stop();
  // How many times this source was asked to play, heard or not: a test without sound can still
  // tell that a press played its sound.
  int plays() const { return plays_; }
  // Whether this source's music is the track playing (false for a sound effect).
  bool music_playing() const;

  // Scene data.
  std::string clip;  // relative to the asset root, e.g. "sounds/press.wav"
  float volume = 1;
  bool loop = false;
  bool play_on_start = false;
  bool music = false;  // streamed as the music track rather than played as an effect

 private:
  void emit_music(bool playing);

  // The channel of the looping sound this source started; -1 when none sounds.
  int loop_channel_ = -1;
  int plays_ = 0;
  // This source started the music and has not stopped it since (another source may have).
  bool started_music_ = false;
};

}  // namespace engine
