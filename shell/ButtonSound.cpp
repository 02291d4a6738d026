/*
 * Keeps one click-sound object across scene loads and plays its source on request.
 */
#include "shell/ButtonSound.h"

#include "engine/AudioSource.h"
#include "engine/World.h"

namespace po {

void ButtonSound::on_created() {
  world().keep_single_instance(object());
}

void ButtonSound::PlaySound() {
  if (audioSource)
    audioSource->play();
}

}  // namespace po
