#pragma once

#include "engine/World.h"

namespace po::scenes {

// The start scene's how-to-play panel: three pages ("Steer", "Dodge", "Collect") paged by the
// arrow buttons "HowToPrev" / "HowToNext", by drags and by swipes on the card, closed by
// "HowToClose". Returns the panel's root, inactive; the button that opens it ("HowToButton")
// belongs to the start scene and only needs to activate the root.
engine::Object& make_how_to_play(engine::World& world);

}  // namespace po::scenes
