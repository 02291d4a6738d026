#include "shell/fps.h"

#include <cmath>
#include <string>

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
  const float frame = static_cast<float>(world().delta_time());
  deltaTime += (frame - deltaTime) * 0.1f;
  if (auto* text = object().get<engine::UiText>())
    text->text = std::to_string(static_cast<int>(std::ceil(1.0f / deltaTime)));
  co_await engine::wait_seconds(0.1);
  set = true;
}

}  // namespace po
