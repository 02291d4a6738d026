/*
 * Turns its object by speed times frame time, whatever the frame rate.
 */
#include "shell/MenuOrbit.h"

#include "engine/Object.h"
#include "engine/World.h"

namespace po {

void MenuOrbit::on_frame() {
  object().rotate(degrees_per_second * static_cast<float>(world().delta_time()));
}

}  // namespace po
