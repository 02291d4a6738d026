#pragma once

#include "engine/Behaviour.h"

namespace engine {
class AudioSource;
}

namespace po {

// The one click sound that every scene's buttons share, on the object tagged `ButtonSound` that
// the start scene makes and that survives scene loads. A copy that comes with a later load of
// the start scene destroys itself when it is created.
class ButtonSound : public engine::Behaviour {
 public:
  void on_created() override;

  // Plays the click; silent without an audio source.
  void PlaySound();

  // Scene data: the click, on the same object.
  engine::AudioSource* audioSource = nullptr;
};

}  // namespace po
