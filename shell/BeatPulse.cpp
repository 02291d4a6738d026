#include "shell/BeatPulse.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/Animator.h"
#include "engine/Object.h"
#include "engine/UiButton.h"
#include "engine/UiImage.h"
#include "engine/World.h"
#include "platform/Settings.h"

namespace po {

void BeatPulse::on_created() {
  subscribe();
}

void BeatPulse::on_started() {
  subscribe();
  // The UI as the scene made it: every beat scales from it.
  auto keep = [this](const engine::UiElement& e) {
    return !dynamic_cast<const engine::UiButton*>(&e) && &e != halo;
  };
  if (with_children)
    pieces_.collect(object(), keep);
  else
    pieces_.collect_own(object(), keep);
  // The Animator may have been set before this started (the shop refreshes as it starts).
  const auto* animator = object().get<engine::Animator>();
  beating_ = animator && animator->get_bool(parameter);
  age_ = 0;
  pose(1, beating_ ? 0.5f : 0);
}

void BeatPulse::on_became_active() {
  const auto* animator = object().get<engine::Animator>();
  beating_ = animator && animator->get_bool(parameter);
  age_ = 0;
  pose(1, beating_ ? 0.5f : 0);
}

void BeatPulse::on_frame() {
  if (!beating_)
    return;
  age_ += static_cast<float>(world().delta_time());
  // It reads as a heartbeat that says "press me" without ever hiding what is on the UI.
  const float phase = std::fmod(age_, beat_seconds) / beat_seconds;
  const float beat = std::sin(std::numbers::pi_v<float> * std::min(1.0f, phase * 3));
  // Reduced flashing: a gentler swell and a halo that barely brightens.
  const float strength = flash_strength(world());
  pose(1 + swell * beat * strength, (0.45f + 0.55f * beat) * strength);
}

void BeatPulse::subscribe() {
  auto* animator = object().get<engine::Animator>();
  if (subscribed_ || !animator)
    return;
  subscribed_ = true;
  // Both live on this object, so the listener never outlives the pulse.
  animator->on_set.push_back([this, animator](std::string_view name) {
    if (name != parameter || removed())
      return;
    follow(animator->get_bool(parameter));
  });
}

void BeatPulse::follow(bool on) {
  if (on == beating_)
    return;  // a refresh that changes nothing keeps the beat where it is
  beating_ = on;
  age_ = 0;
  pose(1, beating_ ? 0.45f : 0);
}

void BeatPulse::pose(float scale, float glow) const {
  if (halo)
    halo->tint.a = static_cast<unsigned char>(std::lround(255 * std::clamp(glow, 0.0f, 1.0f)));
  if (scale == 1)
    pieces_.rest();
  else
    pieces_.scale(scale, scale);
}

}  // namespace po
