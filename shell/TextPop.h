#pragma once

#include <string>

#include "engine/Behaviour.h"

namespace engine {
class UiText;
}

namespace po {

// Words that jump when they change: whenever the text of the UiText on its object becomes
// something new (a level bought, "MAX" reached), it swells and settles back. Whoever writes
// the words needs to know nothing of it. Looks only.
class TextPop : public engine::Behaviour {
 public:
  void on_started() override;
  void on_frame() override;

  bool popping() const { return age_ < seconds; }

  // Scene data.
  float seconds = 0.4f;
  float swell = 0.45f;

 private:
  engine::UiText* text_ = nullptr;  // null until started
  std::string shown_;
  float font_size_ = 0;
  float age_ = 1e9f;
  bool primed_ = false;  // the first frame's words are taken as they are
};

}  // namespace po
