#include "shell/TextPop.h"

#include <algorithm>
#include <cmath>

#include "engine/Object.h"
#include "engine/UiText.h"
#include "engine/World.h"

namespace po {

void TextPop::on_started() {
  text_ = object().get<engine::UiText>();
  if (text_)
    font_size_ = text_->font_size;
}

void TextPop::on_frame() {
  if (!text_)
    return;
  // The words the scene starts with, whoever wrote them as the scene started, are no change.
  if (!primed_) {
    primed_ = true;
    shown_ = text_->text;
    return;
  }
  if (text_->text != shown_) {
    shown_ = text_->text;
    age_ = 0;
  } else if (!popping()) {
    return;
  } else {
    age_ += static_cast<float>(world().delta_time());
  }
  const float t = std::clamp(age_ / seconds, 0.0f, 1.0f);
  // Up fast, down slower: a jump, not a wobble.
  const float bump = t < 0.3f ? t / 0.3f : std::pow((1 - t) / 0.7f, 2.0f);
  text_->font_size = font_size_ * (1 + swell * bump);
}

}  // namespace po
