#pragma once

#include "engine/Behaviour.h"
#include "engine/UiGroup.h"

namespace po {

// The looks of a reveal's effect on a head cell: every piece of UI on its object and below
// fades in at once, eases from `grow_from` to `grow_to` of its size while its place moves
// away from the first piece's centre to `spread_to` times its distance (sparks fly out), and
// fades out over the last `fade_seconds` of `seconds`. Looks only: the effect's owner destroys
// it.
class CellFlash : public engine::Behaviour {
 public:
  void on_started() override;
  void on_frame() override;

  // Scene data.
  float seconds = 0.5f;
  float fade_in_seconds = 0.06f;
  float fade_seconds = 0.3f;
  float grow_from = 1.15f;
  float grow_to = 1.0f;
  float spread_to = 1.0f;

 private:
  void pose();

  // Its images and panels as the scene made them.
  engine::UiGroup pieces_;
  float age_ = 0;
};

}  // namespace po
