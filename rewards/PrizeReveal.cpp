#include "rewards/PrizeReveal.h"

#include <cmath>
#include <numbers>
#include <string>

#include "engine/AudioSource.h"
#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/SpriteRenderer.h"
#include "engine/UiText.h"
#include "engine/World.h"
#include "rewards/WhellLogic.h"
#include "state/AddMoneyEfect.h"

namespace po {

void PrizeReveal::on_started() {
  on_became_active();
}

void PrizeReveal::on_became_active() {
  // Every showing is a new prize; one cut short by hiding this object ended its sequence.
  stop_all_sequences();
  rest_label();
  popup_seen_ = false;
  if (popup)
    popup->object().set_active(false);
  revealing_ = true;
  start_sequence(Reveal());
}

void PrizeReveal::on_frame() {
  // The keys that press a button skip the flash too: the layer has no button of its own.
  const engine::Input& input = world().input();
  if (revealing_ &&
      (input.key_went_down(engine::Key::Return) || input.key_went_down(engine::Key::Space) ||
       input.key_went_down(engine::Key::PadSouth)))
    open_popup();
  if (!popup)
    return;
  const bool open = popup->object().active();
  if (open)
    popup_seen_ = true;
  // Collected: the popup hid itself, so this showing is over.
  if (popup_seen_ && !open && !revealing_) {
    popup_seen_ = false;
    object().set_active(false);
  }
}

void PrizeReveal::open_popup() {
  if (!revealing_)
    return;
  stop_all_sequences();
  finish();
}

void PrizeReveal::finish() {
  revealing_ = false;
  rest_label();
  if (highlight)
    highlight->set_active(false);
  if (popup)
    popup->object().set_active(true);
}

engine::Sequence PrizeReveal::Reveal() {
  const int prize = popup ? popup->Coins() : 0;
  if (highlight) {
    highlight->set_local_rotation(WhellLogic::sector_middle(prize) - 90.0f);
    highlight->set_active(true);
  }
  swelling_ = nullptr;
  for (engine::UiText* label : labels) {
    if (label && label->text == std::to_string(prize))
      swelling_ = label;
  }
  if (swelling_)
    swelling_size_ = swelling_->font_size;
  if (chime)
    chime->play();

  auto* flash = highlight ? highlight->get<engine::SpriteRenderer>() : nullptr;
  const double start = world().time();
  for (double t = 0; t < kSeconds; t = world().time() - start) {
    // Three flashes, and the prize swells once and settles.
    const double x = t / kSeconds;
    if (flash) {
      const double blink = 0.5 + 0.5 * std::cos(2 * std::numbers::pi * 3 * x);
      flash->tint.a = static_cast<unsigned char>(std::lround(90 + 165 * blink));
    }
    if (swelling_) {
      const double swell = std::sin(std::numbers::pi * std::min(1.0, x * 1.6));
      swelling_->font_size = swelling_size_ * static_cast<float>(1 + 0.4 * swell);
    }
    co_await engine::next_frame();
  }
  finish();
}

void PrizeReveal::rest_label() {
  if (swelling_)
    swelling_->font_size = swelling_size_;
  swelling_ = nullptr;
}

}  // namespace po
