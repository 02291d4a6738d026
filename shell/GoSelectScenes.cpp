/*
 * Loads the scene set in sceneId when its button is clicked.
 */
#include "shell/GoSelectScenes.h"

#include "engine/World.h"

namespace po {

void GoSelectScenes::Go() {
  world().load_scene(sceneId);
}

}  // namespace po
