#pragma once

#include "engine/Behaviour.h"
#include "engine/Math.h"

namespace po {

// A fireball shot by a staff (StafScr). Until launched it sits still; once launched it flies
// straight at 5 units per second and is destroyed 10 units from where it left.
class FireBool : public engine::Behaviour {
 public:
  // Removal at range, then flight.
  void on_frame() override;

  // Shows the first child (the particle trail).
  void sb0();
  // Launches along `dir`, a unit vector in world space.
  void sb1(engine::Vec2 dir);

  // True: the fireball flies.
  bool fire = false;
  // Unit flight direction, world space.
  engine::Vec2 direction;
  // Launch point, world space. The world origin before launch: the play area lies within the
  // range of it, so an unlaunched fireball is never removed by the range rule.
  engine::Vec2 startpos;
};

}  // namespace po
