#pragma once

namespace engine {
class World;
}

namespace po::scenes {

// The start scene's attract mode: once per launch, the surviving object whose AttractMode plays
// a demo run after the idle time the scene options give (none without them), and the "Demo"
// label and "Press any key" hint that dress the demo's play scene. Called as the start scene is
// built, it also tells the surviving object that a demo's scene is gone.
void make_attract_mode(engine::World& world);

}  // namespace po::scenes
