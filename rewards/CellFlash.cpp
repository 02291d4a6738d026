#include "rewards/CellFlash.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/Object.h"
#include "engine/UiImage.h"
#include "engine/UiPanel.h"
#include "engine/World.h"

namespace po {

namespace {

// Quick at first, gentle at the end.
float ease_out(float t) {
  const float u = 1 - t;
  return 1 - u * u * u;
}

unsigned char& alpha_of(engine::UiElement& e) {
  if (auto* panel = dynamic_cast<engine::UiPanel*>(&e))
    return panel->color.a;
  return static_cast<engine::UiImage&>(e).tint.a;
}

}  // namespace

void CellFlash::on_started() {
  pieces_.clear();
  std::function<void(engine::Object&)> walk = [&](engine::Object& o) {
    for (const auto& b : o.behaviours()) {
      auto* e = dynamic_cast<engine::UiElement*>(b.get());
      if (e && (dynamic_cast<engine::UiImage*>(e) || dynamic_cast<engine::UiPanel*>(e)))
        pieces_.push_back({e, e->rect, alpha_of(*e)});
    }
    for (engine::Object* c : o.children()) walk(*c);
  };
  walk(object());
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
  const float in = fade_in_seconds > 0 ? std::clamp(age_ / fade_in_seconds, 0.0f, 1.0f) : 1;
  const float out =
      fade_seconds > 0 ? std::clamp((seconds - age_) / fade_seconds, 0.0f, 1.0f) : (t < 1 ? 1 : 0);
  const float alpha = in * out;
  const engine::Vec2 centre = pieces_.front().rect.centre();
  for (const Piece& p : pieces_) {
    engine::UiRect r = p.rect;
    r.x = centre.x + (p.rect.x - centre.x) * spread;
    r.y = centre.y + (p.rect.y - centre.y) * spread;
    r.width = p.rect.width * size;
    r.height = p.rect.height * size;
    p.element->rect = r;
    alpha_of(*p.element) =
        static_cast<unsigned char>(std::lround(static_cast<float>(p.alpha) * alpha));
  }
}

}  // namespace po
