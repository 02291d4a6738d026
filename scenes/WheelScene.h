#pragma once

namespace engine {
class World;
}

namespace po::scenes {

// The wheel of fortune (kWheelScene): the wallet's bar, the wheel (its disc with the ten prizes
// turning under a fixed pointer, the rim whose lights chase while a spin is on offer), the spin
// button or, once the free spin is used, the time to the next one; after a stop the reward
// popup, then the re-spin button while a spin advertisement is ready; and the way back, "Back"
// and the back key, both gone while the wheel turns.
void build_wheel_scene(engine::World& world);

}  // namespace po::scenes
