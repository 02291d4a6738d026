#include "shell/fps.h"

#include <cmath>
#include <string>

#include "engine/FramePacer.h"
#include "engine/Object.h"
#include "engine/UiText.h"
#include "engine/World.h"

namespace po {

void fps::on_frame() {
  if (!set)
    return;
  set = false;
  start_sequence(Stop());
}

engine::Sequence fps::Stop() {
  // On a screen the frame lasts as long as the pacer measured; headless (no pacer), a frame is
  // one game step.
  const auto* pacer = world().services().find<engine::FramePacer>();
  const double measured = pacer ? pacer->last_frame_seconds() : 0;
  const float frame = static_cast<float>(measured > 0 ? measured : world().delta_time());
  deltaTime += (frame - deltaTime) * 0.1f;
  if (auto* text = object().get<engine::UiText>())
    text->text = std::to_string(static_cast<int>(std::ceil(1.0f / deltaTime)));
  co_await engine::wait_seconds(0.1);
  set = true;
}

}  // namespace po
