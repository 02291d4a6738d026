#include "shell/OnOffSound.h"

#include "engine/Audio.h"
#include "engine/World.h"

namespace po {

void OnOffSound::switched(bool on) {
  // Without an Audio service (tests, tools) only the text and the image change.
  if (auto* audio = world().services().find<engine::Audio>())
    audio->set_master_volume(on ? 1.0f : 0.0f);
}

}  // namespace po
