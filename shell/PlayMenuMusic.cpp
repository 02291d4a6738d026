/*
 * Looks up the tagged music object at start and plays its source unless that source is already
 * playing as music.
 */
#include "shell/PlayMenuMusic.h"

#include "engine/AudioSource.h"
#include "engine/Object.h"
#include "engine/World.h"
#include "state/TagsEnum.h"

namespace po {

void PlayMenuMusic::on_started() {
  engine::Object* menu = world().find_with_tag(name_of(TagsEnum::MenuMusic));
  if (menu == nullptr)
    return;
  auto* source = menu->get<engine::AudioSource>();
  if (source != nullptr && !source->music_playing())
    source->play();
}

}  // namespace po
