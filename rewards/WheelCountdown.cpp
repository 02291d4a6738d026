#include "rewards/WheelCountdown.h"

#include <cmath>
#include <numbers>

#include "engine/Animator.h"
#include "engine/Object.h"
#include "engine/UiText.h"
#include "engine/World.h"
#include "platform/Localisation.h"
#include "rewards/WhellLogic.h"
#include "state/DateText.h"

namespace po {

namespace {

// The gold the ready text glows to.
constexpr engine::Color kGlow{255, 210, 90, 255};

}  // namespace

void WheelCountdown::on_started() {
  if (label) {
    rest_ = label->rect;
    colour_ = label->color;
  }
  refresh();
}

void WheelCountdown::on_frame() {
  age_ += static_cast<float>(world().delta_time());
  refresh();
}

void WheelCountdown::refresh() {
  // A re-spin an earlier launch left unfinished waits behind the same button.
  on_offer_ = WhellLogic::free_spin_on_offer(world()) ||
              (WhellLogic::respin_owed(world()) && !(wheel && wheel->respin_pending()));
  if (offer && (!told_ || offer->get_bool("on") != on_offer_)) {
    told_ = true;
    offer->set_bool("on", on_offer_);
  }
  if (!label)
    return;

  bool hidden = wheel && wheel->turning();
  for (const engine::Object* o : hide_while) hidden = hidden || (o && o->active());
  if (hidden) {
    label->text.clear();
    return;
  }
  if (on_offer_) {
    label->text = ready;
  } else {
    label->text =
        filled_in(waiting, {DateText::time_left(WhellLogic::free_spin_left(world()).count())});
  }

  if (!shimmer || !on_offer_) {
    label->rect = rest_;
    label->color = colour_;
    return;
  }
  // A gentle wave, 1.6 s long: the words lift two pixels and warm to gold, then settle.
  const float wave = 0.5f + 0.5f * std::sin(age_ * 2 * std::numbers::pi_v<float> / 1.6f);
  label->rect = rest_;
  label->rect.y = rest_.y - 2 * wave;
  label->color = engine::lerp(colour_, kGlow, wave);
}

}  // namespace po
