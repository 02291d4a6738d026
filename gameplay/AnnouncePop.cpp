#include "gameplay/AnnouncePop.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/Object.h"
#include "engine/UiImage.h"
#include "engine/UiPanel.h"
#include "engine/UiText.h"
#include "engine/World.h"

namespace po {

namespace {

// Ease-out with a soft overshoot: 0 at the start, about 1.1 two thirds in, 1 at the end.
float back_out(float t) {
  constexpr float kOvershoot = 1.9f;
  const float u = t - 1;
  return 1 + (kOvershoot + 1) * u * u * u + kOvershoot * u * u;
}

unsigned char scaled(unsigned char alpha, float by) {
  return static_cast<unsigned char>(std::lround(static_cast<float>(alpha) * by));
}

}  // namespace

void AnnouncePop::on_started() {
  collect();
  age_ = 0;
  pose();
}

void AnnouncePop::on_became_active() {
  age_ = 0;
  pose();
}

void AnnouncePop::on_frame() {
  age_ += static_cast<float>(world().delta_time());
  pose();
}

void AnnouncePop::pose() {
  const float grow = std::clamp(age_ / grow_seconds, 0.0f, 1.0f);
  const float fade = std::clamp((age_ - fade_from) / fade_seconds, 0.0f, 1.0f);
  const float scale = 0.3f + 0.7f * back_out(grow);
  const float alpha = std::min(1.0f, grow * 2.5f) * (1 - fade);
  apply(scale, alpha, rise_pixels * fade * fade);
}

void AnnouncePop::collect() {
  pieces_.clear();
  std::function<void(engine::Object&)> walk = [&](engine::Object& o) {
    for (const auto& b : o.behaviours()) {
      auto* e = dynamic_cast<engine::UiElement*>(b.get());
      if (!e)
        continue;
      Piece p{e, e->rect, 0, 255, 255, 255};
      if (auto* text = dynamic_cast<engine::UiText*>(e)) {
        p.font_size = text->font_size;
        p.alpha = text->color.a;
        p.shadow_alpha = text->shadow_color.a;
        p.outline_alpha = text->outline_color.a;
      } else if (auto* image = dynamic_cast<engine::UiImage*>(e)) {
        p.alpha = image->tint.a;
      } else if (auto* panel = dynamic_cast<engine::UiPanel*>(e)) {
        p.alpha = panel->color.a;
        p.outline_alpha = panel->border_color.a;
      }
      pieces_.push_back(p);
    }
    for (auto* c : o.children()) walk(*c);
  };
  walk(object());
}

void AnnouncePop::apply(float scale, float alpha, float rise) {
  if (pieces_.empty())
    return;
  // Everything scales about the centre of the first piece, the announcement's backing.
  const engine::Vec2 centre = pieces_.front().rect.centre();
  for (const Piece& p : pieces_) {
    engine::UiRect r = p.rect;
    r.x = centre.x + (p.rect.x - centre.x) * scale;
    r.y = centre.y + (p.rect.y - centre.y) * scale - rise;
    r.width = p.rect.width * scale;
    r.height = p.rect.height * scale;
    p.element->rect = r;
    if (auto* text = dynamic_cast<engine::UiText*>(p.element)) {
      text->font_size = p.font_size * scale;
      text->color.a = scaled(p.alpha, alpha);
      text->shadow_color.a = scaled(p.shadow_alpha, alpha);
      text->outline_color.a = scaled(p.outline_alpha, alpha);
    } else if (auto* image = dynamic_cast<engine::UiImage*>(p.element)) {
      image->tint.a = scaled(p.alpha, alpha);
    } else if (auto* panel = dynamic_cast<engine::UiPanel*>(p.element)) {
      panel->color.a = scaled(p.alpha, alpha);
      panel->border_color.a = scaled(p.outline_alpha, alpha);
    }
  }
}

}  // namespace po
