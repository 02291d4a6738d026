#pragma once

namespace engine {
class World;
}

namespace po::scenes {

// The after-run scene (kResultScene): the time the run reached, the best time, and the ways on:
// "Restart" for a fresh run, "Menu" (and the back key) for the start scene.
void build_result_scene(engine::World& world);

}  // namespace po::scenes
