#pragma once

#include <string>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/UiRect.h"

namespace engine {
class UiImage;
}

namespace po {

// The looks of a gift that can be taken, following the flag `parameter` of the Animator on its
// own object: while it is on, the gift box hops and wobbles side to side once a beat and
// sparkles twinkle about it in turn; off, the box rests dimmed and the sparkles are gone. Looks
// only, and drawn without randomness, so the menu looks the same at every start.
class GiftWobble : public engine::Behaviour {
 public:
  void on_created() override;
  void on_started() override;
  void on_became_active() override;
  void on_frame() override;

  bool wobbling() const { return on_; }

  // Scene data.
  std::string parameter = "ready";
  engine::UiImage* box = nullptr;  // the gift box, on a child object
  std::string sparkle_sprite = "sprites/ui/sparkle.svg";
  float beat_seconds = 2.2f;
  int order = 13;  // the sparkles', above the box

 private:
  void subscribe();
  void follow(bool on);
  void pose();

  struct Twinkle {
    engine::UiImage* image;
    engine::Vec2 offset;  // from the box's centre, logical pixels
    float side;
    float delay;  // seconds into the beat
  };

  std::vector<Twinkle> twinkles_;
  engine::UiRect box_rest_;
  bool subscribed_ = false;
  bool on_ = false;
  float age_ = 0;
};

}  // namespace po
