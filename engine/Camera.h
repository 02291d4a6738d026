#pragma once

#include "engine/Behaviour.h"
#include "engine/Math.h"

namespace engine {

class World;

// The orthographic camera: its object's world position is the centre of the view, which is
// `half_height` world units from centre to top; the logical screen is 540×960 pixels.
class Camera : public Behaviour {
 public:
  // The first active camera of the world; null when there is none.
  static Camera* main(World& world);

  // Screen: logical pixels, origin top left, y down. World: units, y up.
  Vec2 screen_to_world(Vec2 screen) const;
  Vec2 world_to_screen(Vec2 world) const;
  float pixels_per_unit() const;

  // Scene data.
  float half_height = 5;
  Color background{11, 6, 32, 255};
};

}  // namespace engine
