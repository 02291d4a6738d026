/*
 * Passes a button's click on to the world's shared click sound.
 */
#include "shell/PlayButtonSound.h"

#include "engine/World.h"
#include "shell/ButtonSound.h"

namespace po {

void PlayButtonSound::Play() {
  if (auto* sound = world().find_first<ButtonSound>())
    sound->PlaySound();
}

}  // namespace po
