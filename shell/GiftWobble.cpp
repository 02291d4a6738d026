#include "shell/GiftWobble.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/Animator.h"
#include "engine/Object.h"
#include "engine/UiImage.h"
#include "engine/World.h"

namespace po {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// A waiting box is dimmed a little more than a grey button plate, so the plate reads first.
constexpr engine::Color kRestingTint{150, 140, 165, 255};
constexpr float kHopSeconds = 0.32f;
constexpr float kWobbleSeconds = 0.8f;
constexpr float kTwinkleSeconds = 0.55f;

unsigned char opacity(float a) {
  return static_cast<unsigned char>(std::lround(255 * std::clamp(a, 0.0f, 1.0f)));
}

}  // namespace

void GiftWobble::on_created() {
  subscribe();
}

void GiftWobble::on_started() {
  subscribe();
  if (box)
    box_rest_ = box->rect;
  // Three glints about the box's shoulders and its bow, each in its turn.
  struct Place {
    engine::Vec2 offset;
    float side;
    float delay;
  };
  constexpr Place kPlaces[] = {
      {{-31, -24}, 24, 0.30f}, {{30, -14}, 20, 0.62f}, {{8, -42}, 26, 0.95f}};
  for (const Place& p : kPlaces) {
    engine::Object& o = world().create_object("GiftSparkle", &object());
    auto& image = o.add<engine::UiImage>();
    image.sprite = sparkle_sprite;
    image.order = order;
    twinkles_.push_back({&image, p.offset, p.side, p.delay});
  }
  const auto* animator = object().get<engine::Animator>();
  on_ = animator && animator->get_bool(parameter);
  age_ = 0;
  pose();
}

void GiftWobble::on_became_active() {
  const auto* animator = object().get<engine::Animator>();
  on_ = animator && animator->get_bool(parameter);
  age_ = 0;
  pose();
}

void GiftWobble::on_frame() {
  if (!on_)
    return;
  age_ += static_cast<float>(world().delta_time());
  pose();
}

void GiftWobble::subscribe() {
  auto* animator = object().get<engine::Animator>();
  if (subscribed_ || !animator)
    return;
  subscribed_ = true;
  // Both live on this object, so the listener never outlives the looks.
  animator->on_set.push_back([this, animator](std::string_view name) {
    if (name != parameter || removed())
      return;
    follow(animator->get_bool(parameter));
  });
}

void GiftWobble::follow(bool on) {
  if (on == on_)
    return;
  on_ = on;
  age_ = 0;
  if (started())
    pose();
}

void GiftWobble::pose() {
  const float t = std::fmod(age_, beat_seconds);
  if (box) {
    engine::UiRect r = box_rest_;
    if (on_) {
      // A hop with a squash as it lands, then a sway that dies away: "open me".
      const float hop = t < kHopSeconds ? std::sin(kPi * t / kHopSeconds) : 0;
      const float w = t < kWobbleSeconds ? 1 - t / kWobbleSeconds : 0;
      const float sway = std::sin(2 * kPi * 2.5f * t / kWobbleSeconds) * w;
      const float squash = t >= kHopSeconds && t < kHopSeconds + 0.12f
                               ? std::sin(kPi * (t - kHopSeconds) / 0.12f)
                               : 0;
      r.x += 4.5f * sway;
      r.y -= 9 * hop;
      r.width *= 1 + 0.05f * std::abs(sway) + 0.10f * squash;
      r.height *= 1 - 0.09f * squash;
      r.y += 0.5f * (box_rest_.height - r.height);  // the box stands on its bottom
    }
    box->rect = r;
    box->tint = on_ ? engine::Color{} : kRestingTint;
  }
  for (const Twinkle& tw : twinkles_) {
    const float local = (t - tw.delay) / kTwinkleSeconds;
    const float glow = on_ && local > 0 && local < 1 ? std::sin(kPi * local) : 0;
    // A glint between its turns has no size, so nothing is drawn for it.
    const float side = glow > 0 ? tw.side * (0.3f + 0.7f * glow) : 0;
    const engine::Vec2 at{box_rest_.x + tw.offset.x, box_rest_.y + tw.offset.y};
    tw.image->rect = {at.x, at.y, side, side};
    tw.image->tint.a = opacity(glow);
  }
}

}  // namespace po
