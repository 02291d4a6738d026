#pragma once

#include "engine/Behaviour.h"
#include "state/SceneIndex.h"

namespace po {

// A button that goes to one scene.
class GoSelectScenes : public engine::Behaviour {
 public:
  // Bound to the button's click in scene assembly.
  void Go();

  // Scene data: the scene to load.
  int sceneId = kStartScene;
};

}  // namespace po
