/*
 * Draws a burst of UI images around a fixed screen point. Starting converts the object's world
 * position to pixels once and creates the flash and sparkles as its children. After that each
 * frame only advances the age, and pose recomputes position, size and opacity from that age alone,
 * so no motion accumulates between frames.
 */
#include "shell/SparkleBurst.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/Camera.h"
#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/Random.h"
#include "engine/UiImage.h"
#include "engine/World.h"
#include "platform/Settings.h"

namespace po {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Clamping first keeps the rounded value within 0 to 255, so the narrowing cast cannot wrap.
unsigned char opacity(float a) {
  return static_cast<unsigned char>(std::lround(255 * std::clamp(a, 0.0f, 1.0f)));
}

}  // namespace

void SparkleBurst::on_started() {
  // The copy was put in place in the world; the UI draws in screen pixels.
  const engine::Vec2 at = object().world_position();
  if (const engine::Camera* camera = engine::Camera::main(world())) {
    centre_ = camera->world_to_screen(at);
  } else {
    // Without a main camera, a view ten units high centred on the world's origin is assumed. World
    // y is subtracted because screen y points down.
    constexpr float kPixelsPerUnit = engine::Input::kScreenHeight / 10.0f;
    centre_ = {engine::Input::kScreenWidth * 0.5f + at.x * kPixelsPerUnit,
               engine::Input::kScreenHeight * 0.5f - at.y * kPixelsPerUnit};
  }

  strength_ = flash_strength(world());
  engine::Random& random = world().cosmetic_random();
  engine::Object& flash = world().create_object("Flash", &object());
  flash_ = &flash.add<engine::UiImage>();
  flash_->sprite = flash_sprite;
  flash_->order = order;
  for (int i = 0; i < count; ++i) {
    engine::Object& o = world().create_object("Sparkle", &object());
    auto& image = o.add<engine::UiImage>();
    image.sprite = sprite;
    image.order = order + 1;
    // Spread evenly over the upper half with a little jitter: a fountain that gravity brings
    // back down.
    const float share = (static_cast<float>(i) + 0.5f + random.range(-0.4f, 0.4f)) /
                        static_cast<float>(std::max(1, count));
    // A share of 0.5 gives -0.5 pi, straight up; shares near 0 and 1 fly out almost level to the
    // right and left.
    const float angle = -kPi * (0.04f + 0.92f * share);  // screen y points down
    const float speed = random.range(speed_min, speed_max);
    sparkles_.push_back({&image,
                         {std::cos(angle) * speed, std::sin(angle) * speed},
                         random.range(size_min, size_max),
                         random.range(0.0f, 0.08f)});
  }
  age_ = 0;
  // Places and tints the new images at once instead of leaving that to the first on_frame.
  pose();
}

void SparkleBurst::on_frame() {
  age_ += static_cast<float>(world().delta_time());
  pose();
}

void SparkleBurst::pose() {
  if (flash_) {
    const float t = std::clamp(age_ / flash_seconds, 0.0f, 1.0f);
    // Grows quickly, then eases: at t = 0.25 the side is already 0.35 + 0.65 * 0.5 = 0.675 of full
    // size.
    const float side = flash_size * (0.35f + 0.65f * std::sqrt(t));
    flash_->rect = {centre_.x, centre_.y, side, side};
    flash_->tint.a = opacity((1 - t * t) * strength_);
  }
  for (const Sparkle& s : sparkles_) {
    // Held at 0 during the sparkle's delay, when the alpha below hides it at the centre.
    const float t = std::max(0.0f, age_ - s.delay);
    const float life = std::clamp(t / lifetime, 0.0f, 1.0f);
    const engine::Vec2 p{centre_.x + s.velocity.x * t,
                         centre_.y + s.velocity.y * t + 0.5f * gravity * t * t};
    // They pop in at full size and shrink as they fade; a twinkle keeps them alive.
    const float twinkle = 0.85f + 0.15f * std::sin(t * 26 + s.size);
    const float side = s.size * (1 - 0.6f * life) * twinkle;
    s.image->rect = {p.x, p.y, side, side};
    s.image->tint.a = t <= 0 ? 0 : opacity(1 - life * life);
  }
}

}  // namespace po
