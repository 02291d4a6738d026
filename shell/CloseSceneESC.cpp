#include "shell/CloseSceneESC.h"

#include "engine/Input.h"
#include "engine/UiModal.h"
#include "engine/World.h"
#include "platform/Application.h"
#include "platform/Platform.h"

namespace po {

void CloseSceneESC::on_frame() {
  const engine::Input& input = world().input();
  if (!input.key_went_down(engine::Key::Escape) && !input.key_went_down(engine::Key::PadEast))
    return;
  // An open panel or screen takes the key first: backing out of it stays in the scene.
  if (engine::UiModal::close_top(world()))
    return;
  if (_sceneId != kQuitGame) {
    if (before_leaving)
      before_leaving();
    world().load_scene(_sceneId);
    return;
  }
  if (auto* app = world().services().find<Application>())
    app->Quit();
  else
    debug_log(world()).write(
        "CloseSceneESC: Escape asks to quit, but there is no Application; ignored");
}

}  // namespace po
