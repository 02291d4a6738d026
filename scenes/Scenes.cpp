#include "scenes/Scenes.h"

#include "engine/World.h"

namespace po::scenes {

void register_scenes(engine::World& world) {
  world.register_scene(kStartScene, build_start_scene);
  world.register_scene(kPlayScene, build_play_scene);
}

}  // namespace po::scenes
