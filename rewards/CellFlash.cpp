#include "rewards/CellFlash.h"

#include <algorithm>
#include <cmath>

#include "engine/Object.h"
#include "engine/UiImage.h"
#include "engine/UiPanel.h"
#include "engine/World.h"
#include "platform/Settings.h"

namespace po {

namespace {

// Quick at first, gentle at the end.
float ease_out(float t) {
  const float u = 1 - t;
  return 1 - u * u * u;
}

}  // namespace

void CellFlash::on_started() {
  pieces_.collect(object(), [](const engine::UiElement& e) {
    return dynamic_cast<const engine::UiImage*>(&e) || dynamic_cast<const engine::UiPanel*>(&e);
  });
  age_ = 0;
  pose();
}

void CellFlash::on_frame() {
  age_ += static_cast<float>(world().delta_time());
  pose();
}

void CellFlash::pose() {
  if (pieces_.empty())
    return;
  const float t = std::clamp(age_ / seconds, 0.0f, 1.0f);
  const float eased = ease_out(t);
  const float size = grow_from + (grow_to - grow_from) * eased;
  const float spread = 1 + (spread_to - 1) * eased;
  // Reduced flashing: the effect fades in over a quarter second rather than popping, and never
  // comes out at full brightness.
  const float strength = flash_strength(world());
  const float fade_in = strength < 1 ? std::max(fade_in_seconds, 0.25f) : fade_in_seconds;
  const float in = fade_in > 0 ? std::clamp(age_ / fade_in, 0.0f, 1.0f) : 1;
  const float out =
      fade_seconds > 0 ? std::clamp((seconds - age_) / fade_seconds, 0.0f, 1.0f) : (t < 1 ? 1 : 0);
  pieces_.scale(size, spread);
  pieces_.fade(in * out * (0.4f + 0.6f * strength));
}

}  // namespace po
