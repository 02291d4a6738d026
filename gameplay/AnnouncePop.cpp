#include "gameplay/AnnouncePop.h"

#include <algorithm>
#include <cmath>

#include "engine/Object.h"
#include "engine/World.h"

namespace po {

namespace {

// Ease-out with a soft overshoot: 0 at the start, about 1.1 two thirds in, 1 at the end.
float back_out(float t) {
  constexpr float kOvershoot = 1.9f;
  const float u = t - 1;
  return 1 + (kOvershoot + 1) * u * u * u + kOvershoot * u * u;
}

}  // namespace

void AnnouncePop::on_started() {
  pieces_.collect(object());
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

void AnnouncePop::apply(float scale, float alpha, float rise) {
  // Everything scales about the centre of the first piece, the announcement's backing.
  pieces_.scale(scale, scale, {0, -rise});
  pieces_.fade(alpha);
}

}  // namespace po
