#pragma once

namespace engine {
class World;
}

namespace po::scenes {

// The start screen's way to the wheel of fortune: a round button with a small wheel on it at
// the left of the screen, and under it the time to the next free spin (H:MM:SS) or, once a spin
// is on offer, "Free spin!" glowing gently while the button beats with a halo.
void make_wheel_button(engine::World& world);

}  // namespace po::scenes
