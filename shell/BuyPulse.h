#pragma once

#include <string>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/UiRect.h"

namespace engine {
class UiElement;
class UiImage;
}  // namespace engine

namespace po {

// The "you can buy this" look of a buy button: while the flag `parameter` of the Animator on
// its own object is on, the button's plate and everything on it (price, coin) swell together
// at every beat and a halo behind it glows with the beat; off, they rest as the scene made
// them and the halo is dark. Looks only: whether the button can be pressed is not its business.
class BuyPulse : public engine::Behaviour {
 public:
  void on_created() override;
  void on_started() override;
  void on_became_active() override;
  void on_frame() override;

  bool beating() const { return beating_; }

  // Scene data.
  std::string parameter = "buy";
  float beat_seconds = 1.1f;
  float swell = 0.07f;
  // Behind the plate, on a child object; null: no halo. Its tint's opacity follows the beat.
  engine::UiImage* halo = nullptr;

 private:
  // A piece of UI as the scene made it, so every beat scales from the same base.
  struct Piece {
    engine::UiElement* element;
    engine::UiRect rect;
    float font_size;  // texts only
  };

  // Listens to the Animator on this object, once; it may be added after the pulse.
  void subscribe();
  void collect();
  void pose(float scale, float glow);

  std::vector<Piece> pieces_;
  bool subscribed_ = false;
  bool beating_ = false;
  float age_ = 0;
};

}  // namespace po
