#include "shell/OnOffSwitch.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/Object.h"
#include "engine/UiImage.h"
#include "engine/World.h"
#include "platform/Platform.h"

namespace po {

namespace {

constexpr float kPopSeconds = 0.25f;
constexpr float kPopSwell = 0.22f;

}  // namespace

void OnOffSwitch::on_started() {
  image_ = object().get<engine::UiImage>();
  if (image_)
    rest_ = image_->rect;
  const std::string stored = po::prefs(world()).get_string(prefs);
  if (stored == "off")
    show(false);
  else if (stored == "on")
    show(true);
}

void OnOffSwitch::on_frame() {
  if (pop_ <= 0 || !image_)
    return;
  pop_ = std::max(0.0f, pop_ - static_cast<float>(world().delta_time()));
  // The image swells and settles about its centre, back to exactly where the scene put it;
  // the button's own rectangle, where it takes presses, never moves.
  const float scale =
      pop_ > 0 ? 1 + kPopSwell * std::sin(std::numbers::pi_v<float> * (1 - pop_ / kPopSeconds)) : 1;
  image_->rect = rest_;
  image_->rect.width *= scale;
  image_->rect.height *= scale;
}

void OnOffSwitch::Ssw() {
  PreferenceStore& store = po::prefs(world());
  const std::string stored = store.get_string(prefs);
  bool on = false;
  if (stored == "on")
    on = false;
  else if (stored == "off")
    on = true;
  else
    return;
  store.set_string(prefs, on ? "on" : "off");
  switched(on);
  show(on);
  pop_ = kPopSeconds;
  world().emit("switch", {{"name", prefs}, {"on", on}});
}

void OnOffSwitch::show(bool on) {
  if (image_)
    image_->sprite = on ? onSprite : offSprite;
}

}  // namespace po
