#pragma once

#include <vector>

#include "engine/Behaviour.h"
#include "engine/World.h"

namespace engine {
class Object;
}

namespace po {

// The snowflake's ice wall, across the play area above the orbit: a hazard that falls onto it
// rests on it, and when the wall melts away what it holds shatters with it, so the wall never
// drops a pile of hazards onto the head at once. Pickups drift through the ice; so does
// anything already below its top (a fireball shot from under it) or moving up through it.
//
// It holds by hand rather than by contact: everything that falls is a trigger, so no collider
// would hold it. After the play area's other work each frame, a falling object that has just
// sunk through the resting line is put back on it with its fall stopped.
class IceWall : public engine::Behaviour {
 public:
  void on_after_frame() override;

  // The wall fades over `seconds` to a faint trace; at the end what it holds shatters, and
  // from then on it holds nothing.
  void melt(float seconds);

  // Scene data. The hazard container, whose children are held; set by whoever raises the wall
  // (nothing is held without it).
  engine::Object* blMain = nullptr;
  // What each held object breaks into when the wall melts away; nothing shows when empty.
  engine::Template shatter;
  // Height of the resting line above the wall's centre: where a held object's centre stays.
  float rest_height = 0.45f;
  // How far below the resting line an object is still caught: farther than anything moves in
  // one frame (a shot arrow, 10 units a second, moves 0.17).
  float catch_depth = 0.35f;

  // Runtime state. Seconds of melting left and the whole melt (0 while the wall is whole);
  // true once melted.
  float melt_left = 0;
  float melt_length = 0;
  bool melted = false;
  // What rests on the wall as of the latest frame, in the container's order.
  std::vector<engine::ObjectHandle> held;

 private:
  void hold_what_falls();
  void shatter_what_it_holds();
};

}  // namespace po
