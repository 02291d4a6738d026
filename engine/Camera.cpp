/*
 * Converts points between the screen and the world, both ways through the same scale and the
 * camera object's world position.
 */
#include "engine/Camera.h"

#include "engine/Letterbox.h"
#include "engine/World.h"

namespace engine {

Camera* Camera::main(World& world) {
  return world.find_first<Camera>();
}

// With half_height 5 on the 960-pixel screen this is 480 / 5 = 96; half_height must not be zero.
float Camera::pixels_per_unit() const {
  return Letterbox::kLogicalHeight * 0.5f / half_height;
}

Vec2 Camera::screen_to_world(Vec2 screen) const {
  const float ppu = pixels_per_unit();
  const Vec2 centre = object().world_position();
  // Screen y grows downwards, so its sign flips: at 96 pixels per unit, y 0 lies 5 units above the
  // centre.
  return {centre.x + (screen.x - Letterbox::kLogicalWidth * 0.5f) / ppu,
          centre.y - (screen.y - Letterbox::kLogicalHeight * 0.5f) / ppu};
}

Vec2 Camera::world_to_screen(Vec2 world) const {
  const float ppu = pixels_per_unit();
  const Vec2 centre = object().world_position();
  return {Letterbox::kLogicalWidth * 0.5f + (world.x - centre.x) * ppu,
          Letterbox::kLogicalHeight * 0.5f - (world.y - centre.y) * ppu};
}

}  // namespace engine
