#pragma once

#include "engine/Behaviour.h"
#include "engine/Sequence.h"
#include "engine/World.h"

namespace po {

// A staff that spins while it falls, now and then stops, aims along its own axis and shoots a
// fireball. The object needs two children marking the axis: child 0 at the firing end, child 1
// further back. The fireball waits one second at the firing end (turning with the staff, so
// the player sees where it will go) and then flies straight on its own.
class StafScr : public engine::Behaviour {
 public:
  void on_created() override;
  // Draws the spin direction and begins the firing sequence.
  void on_started() override;
  // Spins by a fresh 50..149 degrees per second each frame, while `rot`.
  void on_frame() override;

  // The firing sequence: repeats until the staff is destroyed or this behaviour removed.
  engine::Sequence S();

  // Spin direction, +1 or -1; drawn when the staff starts.
  int x = 1;
  // Scene data: the fireball recipe; its root carries FireBool and a RigidBody, its first
  // child a ParticleSystem.
  engine::Template bols;
  // True: the staff spins. False while a fireball is being aimed.
  bool rot = true;
};

}  // namespace po
