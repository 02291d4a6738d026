#include "gameplay/CountdownDial.h"

#include <algorithm>
#include <cmath>

#include "engine/Animator.h"
#include "engine/Object.h"
#include "engine/UiPanel.h"
#include "engine/UiText.h"
#include "engine/World.h"

namespace po {

void CountdownDial::on_created() {
  subscribe();
}

void CountdownDial::on_started() {
  subscribe();
  if (number)
    base_font_size_ = number->font_size;
  reset();
}

void CountdownDial::on_became_active() {
  reset();
}

void CountdownDial::subscribe() {
  auto* animator = object().get<engine::Animator>();
  if (subscribed_ || !animator)
    return;
  subscribed_ = true;
  // Both live on this object, so the listener never outlives the dial.
  animator->on_set.push_back([this, animator](std::string_view name) {
    if (name != parameter || !animator->get_bool(parameter) || removed() || !object().active())
      return;
    stop_all_sequences();
    start_sequence(count_down());
  });
}

void CountdownDial::reset() {
  stop_all_sequences();
  show(seconds, beat_seconds);
}

void CountdownDial::show(double remaining, double since_beat) {
  remaining = std::max(0.0, remaining);
  // 10 for the whole first second, ... 1 for the last, 0 once time is up. The small epsilon
  // keeps a sum of 1/60 s steps that lands a hair past a whole second on the right side.
  shown_ = static_cast<int>(std::ceil(remaining - 1e-6));
  if (number) {
    number->text = std::to_string(shown_);
    if (base_font_size_ <= 0)
      base_font_size_ = number->font_size;
    const float settle = std::clamp(static_cast<float>(since_beat) / beat_seconds, 0.0f, 1.0f);
    number->font_size = base_font_size_ * (1 + beat_swell * (1 - settle) * (1 - settle));
  }
  const double fraction = seconds > 0 ? remaining / seconds : 0;
  lit_ = static_cast<int>(std::ceil(fraction * static_cast<double>(ticks.size()) - 1e-6));
  for (std::size_t i = 0; i < ticks.size(); ++i) {
    if (ticks[i])
      ticks[i]->color = static_cast<int>(i) < lit_ ? lit_colour : dim_colour;
  }
}

engine::Sequence CountdownDial::count_down() {
  const double start = world().time();
  int last_shown = -1;
  double beat_at = start;
  for (;;) {
    const double remaining = seconds - (world().time() - start);
    const int whole = static_cast<int>(std::ceil(std::max(0.0, remaining) - 1e-6));
    if (whole != last_shown) {
      last_shown = whole;
      beat_at = world().time();
    }
    show(remaining, world().time() - beat_at);
    if (remaining <= 1e-6)
      co_return;
    co_await engine::next_frame();
  }
}

}  // namespace po
