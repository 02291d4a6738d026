#include "gameplay/BeatPulse.h"

#include <algorithm>
#include <cmath>

#include "engine/Animator.h"
#include "engine/Object.h"
#include "engine/UiElement.h"
#include "engine/World.h"

namespace po {

void BeatPulse::on_created() {
  subscribe();
}

void BeatPulse::on_started() {
  subscribe();
  // The UI as the scene made it: every beat scales from it.
  for (const auto& b : object().behaviours()) {
    if (auto* e = dynamic_cast<engine::UiElement*>(b.get()))
      pieces_.emplace_back(e, e->rect);
  }
  beating_ = false;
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
    beating_ = animator->get_bool(parameter);
    age_ = 0;
    if (!beating_)
      rest();
  });
}

void BeatPulse::on_became_active() {
  beating_ = false;
  rest();
}

void BeatPulse::on_frame() {
  if (!beating_)
    return;
  age_ += static_cast<float>(world().delta_time());
  // A quick swell in the first third of each beat, then rest until the next one.
  const float phase = std::fmod(age_, beat_seconds) / beat_seconds;
  const float scale = 1 + swell * std::sin(3.14159265f * std::min(1.0f, phase * 3));
  for (auto& [element, base] : pieces_) {
    element->rect.width = base.width * scale;
    element->rect.height = base.height * scale;
  }
}

void BeatPulse::rest() {
  for (auto& [element, base] : pieces_) element->rect = base;
}

}  // namespace po
