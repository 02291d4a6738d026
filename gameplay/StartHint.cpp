#include "gameplay/StartHint.h"

#include <algorithm>

#include "engine/Object.h"
#include "engine/UiText.h"
#include "engine/World.h"
#include "gameplay/RotatorCsr.h"

namespace po {

void StartHint::on_frame() {
  // It waits while the rotor waits for its first turn; a death (which blocks the rotor) also
  // clears it away.
  if (!rotatorCsr || (rotatorCsr->stop && !rotatorCsr->block))
    return;
  fade_ = std::max(0.0f, fade_ - static_cast<float>(world().delta_time()) / fade_seconds);
  if (auto* text = object().get<engine::UiText>()) {
    text->color.a = static_cast<std::uint8_t>(255 * fade_);
    text->shadow_color.a = static_cast<std::uint8_t>(160 * fade_);
  }
  if (fade_ == 0)
    object().set_active(false);
}

}  // namespace po
