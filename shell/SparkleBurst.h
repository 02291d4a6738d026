#pragma once

#include <string>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Math.h"

namespace engine {
class UiImage;
}

namespace po {

// A celebration drawn with the UI, so it shows above panels and cards: where its object stands
// in the world when it starts, a flash swells and fades while sparkles fly out, fall a little
// and fade. Its copies are short-lived; whoever creates one destroys it. Looks only: the
// sparkles draw from the cosmetic random source, so a celebration never changes a run.
class SparkleBurst : public engine::Behaviour {
 public:
  void on_started() override;
  void on_frame() override;

  // The screen point it bursts from (logical pixels), known once it has started.
  engine::Vec2 centre() const { return centre_; }
  std::size_t sparkles() const { return sparkles_.size(); }

  // Scene data.
  int count = 18;
  std::string sprite = "sprites/ui/sparkle.svg";
  std::string flash_sprite = "sprites/ui/glow.svg";
  float lifetime = 1.1f;  // seconds a sparkle lives
  float speed_min = 160;  // logical pixels a second
  float speed_max = 420;
  float gravity = 520;  // logical pixels a second², downwards
  float size_min = 18;  // logical pixels
  float size_max = 34;
  float flash_size = 220;  // the flash's largest side, logical pixels
  float flash_seconds = 0.45f;
  int order = 60;  // above the cards and their buttons

 private:
  struct Sparkle {
    engine::UiImage* image;
    engine::Vec2 velocity;
    float size;
    float delay;  // seconds before it shows, so the burst does not look stamped
  };

  void pose();

  std::vector<Sparkle> sparkles_;
  engine::UiImage* flash_ = nullptr;
  // How bright the flash comes out: lower with reduced flashing.
  float strength_ = 1;
  engine::Vec2 centre_;
  float age_ = 0;
};

}  // namespace po
