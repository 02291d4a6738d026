/*
 * Plays its own object's AudioSource on each pointer press, wherever the pointer is.
 */
#include "shell/TupL.h"

#include "engine/AudioSource.h"
#include "engine/Object.h"
#include "engine/World.h"

namespace po {

void TupL::on_frame() {
  if (!world().input().pointer_went_down())
    return;
  if (auto* source = object().get<engine::AudioSource>())
    source->play();
}

}  // namespace po
