#pragma once

namespace engine {
class World;
}

namespace po::scenes {

// The heads collection (scene 4): the 27 heads on three pages, one per tier, the tier on sale
// under each page with its random reveal, and the current head above them.
void build_heads_scene(engine::World& world);

}  // namespace po::scenes
