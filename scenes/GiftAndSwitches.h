#pragma once

#include "engine/World.h"

namespace po::scenes {

// The start scene's timed gift and its two switches: the round gift button right of the orbit
// ("GiftButton", with "Ready" or the time left under it) and its reward popup, paid through the
// scene's wallet; in the top bar the sound switch ("SoundSwitch") and the vibration switch
// ("VibrationSwitch"). Build it after the wallet bar.
void make_gift_and_switches(engine::World& world);

}  // namespace po::scenes
