#include "gameplay/DestroObj.h"

#include "engine/World.h"

namespace po {

namespace {
// One unit below the bottom edge of the view, so an object is out of sight before it goes.
constexpr float kBottomY = -6;
}  // namespace

void DestroObj::on_frame() {
  if (object().world_position().y < kBottomY)
    world().destroy(object());
}

}  // namespace po
