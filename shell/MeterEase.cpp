/*
 * Spots a new target by comparing the bar with the rectangle written here last, then slides to it
 * over later frames.
 */
#include "shell/MeterEase.h"

#include <algorithm>

#include "engine/Object.h"
#include "engine/UiElement.h"
#include "engine/World.h"

namespace po {

namespace {

bool same(const engine::UiRect& a, const engine::UiRect& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

float lerp(float a, float b, float t) {
  return a + (b - a) * t;
}

}  // namespace

void MeterEase::on_started() {
  bar_ = object().get<engine::UiElement>();
}

void MeterEase::on_frame() {
  if (!bar_)
    return;
  // Where the bar stands when the scene has started, whoever set it then, is no change.
  if (!primed_) {
    primed_ = true;
    from_ = target_ = written_ = bar_->rect;
    return;
  }
  if (!same(bar_->rect, written_)) {
    // A target set in mid-slide starts from the rectangle last shown; age_ 0 gives ease 0, so this
    // frame puts the bar back there.
    from_ = written_;
    target_ = bar_->rect;
    age_ = 0;
  } else if (age_ >= seconds) {
    return;
  } else {
    age_ += static_cast<float>(world().delta_time());
  }
  const float t = std::clamp(age_ / seconds, 0.0f, 1.0f);
  const float u = 1 - t;
  // Fast first, then settling: halfway through, u is 0.5 and ease is 0.875.
  const float ease = 1 - u * u * u;
  engine::UiRect r = target_;
  r.x = lerp(from_.x, target_.x, ease);
  r.y = lerp(from_.y, target_.y, ease);
  r.width = lerp(from_.width, target_.width, ease);
  r.height = lerp(from_.height, target_.height, ease);
  bar_->rect = r;
  written_ = r;
}

}  // namespace po
