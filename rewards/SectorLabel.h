#pragma once

#include "engine/Behaviour.h"
#include "engine/Math.h"

namespace engine {
class Object;
class UiElement;
}  // namespace engine

namespace po {

// Keeps a prize label on its own sector of the wheel while the disc turns. The label stays
// upright, to be read at any angle, and rides round with the disc: it sits `radius` pixels from
// `centre` towards `angle` degrees of the disc's own picture (counter-clockwise from its right,
// as WhellLogic::sector_middle gives it), turned by the disc's rotation. Looks only.
class SectorLabel : public engine::Behaviour {
 public:
  void on_started() override;
  // After the wheel has turned this frame, so the picture always shows the label on its sector.
  void on_after_frame() override;

  // Where the label's middle is now, in logical screen pixels (y down).
  engine::Vec2 place_now() const;

  // Scene data, set in scene assembly.
  engine::Object* disc = nullptr;      // null: the label stays where the scene put it
  engine::UiElement* label = nullptr;  // the piece of UI moved; null: nothing moves
  engine::Vec2 centre;                 // the disc's middle on the screen
  float radius = 0;                    // pixels
  float angle = 0;                     // degrees on the disc's picture

 private:
  void place();
};

}  // namespace po
