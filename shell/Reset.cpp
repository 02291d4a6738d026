/*
 * Polls the R key each frame and reloads the current scene.
 */
#include "shell/Reset.h"

#include "engine/Input.h"
#include "engine/World.h"

namespace po {

void Reset::on_frame() {
  if (world().input().key_went_down(engine::Key::R))
    world().load_scene(world().current_scene());
}

}  // namespace po
