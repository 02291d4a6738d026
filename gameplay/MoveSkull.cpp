/*
 * Draws the fall rate at creation and applies a still pending one at start.
 */
#include "gameplay/MoveSkull.h"

#include "engine/World.h"

namespace po {

void MoveSkull::on_created() {
  fall_rate_.draw(object(), world().random());
}

void MoveSkull::on_started() {
  fall_rate_.apply_pending(object());
}

}  // namespace po
