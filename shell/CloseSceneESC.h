#pragma once

#include <functional>

#include "engine/Behaviour.h"
#include "state/SceneIndex.h"

namespace po {

// The back key: Escape (the phone's back key arrives as Escape) or the pad's east button leaves
// the scene for the one set in scene assembly. In the start scene there is nowhere to go back
// to, so the index kQuitGame asks the Application service to end the game instead (without
// that service, the key is logged and otherwise ignored).
class CloseSceneESC : public engine::Behaviour {
 public:
  static constexpr int kQuitGame = -1;

  explicit CloseSceneESC(int sceneId = kStartScene) : _sceneId(sceneId) {}

  void on_frame() override;

  void set_scene_id(int sceneId) { _sceneId = sceneId; }
  int scene_id() const { return _sceneId; }

  // Runs just before the key loads the scene: what leaving must settle first (set in scene
  // assembly; empty for most scenes).
  std::function<void()> before_leaving;

 private:
  // The scene to load, or kQuitGame; set in scene assembly.
  int _sceneId;
};

}  // namespace po
