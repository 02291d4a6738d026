#pragma once

#include "engine/Behaviour.h"
#include "state/SceneIndex.h"

namespace po {

// The play button. Every press counts on the advertising controller; the first three presses
// since launch go to `sceneId`, every later one to the play scene through the controller. The
// count lives as long as the app and is never reset.
class GoPlayScn : public engine::Behaviour {
 public:
  // Bound to the button's click in scene assembly. Without the controller (the start scene was
  // never loaded) it logs and loads `sceneId`.
  void Go();

  // Scene data: the scene of the first three presses; the play button carries kPlayScene.
  int sceneId = kPlayScene;
};

}  // namespace po
