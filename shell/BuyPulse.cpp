#include "shell/BuyPulse.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/Animator.h"
#include "engine/Object.h"
#include "engine/UiButton.h"
#include "engine/UiImage.h"
#include "engine/UiText.h"
#include "engine/World.h"

namespace po {

namespace {

constexpr float kPi = 3.14159265f;

}  // namespace

void BuyPulse::on_created() {
  subscribe();
}

void BuyPulse::on_started() {
  subscribe();
  collect();
  // The Animator may have been set before this started (the shop refreshes as it starts).
  const auto* animator = object().get<engine::Animator>();
  beating_ = animator && animator->get_bool(parameter);
  age_ = 0;
  pose(1, beating_ ? 0.5f : 0);
}

void BuyPulse::on_became_active() {
  age_ = 0;
  pose(1, beating_ ? 0.5f : 0);
}

void BuyPulse::on_frame() {
  if (!beating_)
    return;
  age_ += static_cast<float>(world().delta_time());
  // A swell in the first third of each beat, then rest until the next: it reads as a heartbeat
  // that says "press me" without ever hiding the price.
  const float phase = std::fmod(age_, beat_seconds) / beat_seconds;
  const float beat = std::sin(kPi * std::min(1.0f, phase * 3));
  pose(1 + swell * beat, 0.45f + 0.55f * beat);
}

void BuyPulse::subscribe() {
  auto* animator = object().get<engine::Animator>();
  if (subscribed_ || !animator)
    return;
  subscribed_ = true;
  // Both live on this object, so the listener never outlives the pulse.
  animator->on_set.push_back([this, animator](std::string_view name) {
    if (name != parameter || removed())
      return;
    const bool on = animator->get_bool(parameter);
    if (on == beating_)
      return;  // a refresh that changes nothing keeps the beat where it is
    beating_ = on;
    age_ = 0;
    pose(1, beating_ ? 0.45f : 0);
  });
}

void BuyPulse::collect() {
  pieces_.clear();
  std::function<void(engine::Object&)> walk = [&](engine::Object& o) {
    for (const auto& b : o.behaviours()) {
      auto* e = dynamic_cast<engine::UiElement*>(b.get());
      // The button's own rectangle is where it can be pressed: that never moves.
      if (!e || dynamic_cast<engine::UiButton*>(e) || e == halo)
        continue;
      const auto* text = dynamic_cast<engine::UiText*>(e);
      pieces_.push_back({e, e->rect, text ? text->font_size : 0});
    }
    for (auto* c : o.children()) walk(*c);
  };
  walk(object());
}

void BuyPulse::pose(float scale, float glow) {
  if (halo)
    halo->tint.a = static_cast<unsigned char>(std::lround(255 * std::clamp(glow, 0.0f, 1.0f)));
  if (pieces_.empty())
    return;
  // Everything swells about the centre of the first piece, the button's plate.
  const engine::Vec2 centre = pieces_.front().rect.centre();
  for (const Piece& p : pieces_) {
    engine::UiRect r = p.rect;
    r.x = centre.x + (p.rect.x - centre.x) * scale;
    r.y = centre.y + (p.rect.y - centre.y) * scale;
    r.width = p.rect.width * scale;
    r.height = p.rect.height * scale;
    p.element->rect = r;
    if (auto* text = dynamic_cast<engine::UiText*>(p.element))
      text->font_size = p.font_size * scale;
  }
}

}  // namespace po
