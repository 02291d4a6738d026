#pragma once

namespace engine {
class World;
}

namespace po::scenes {

// Scene indices the game's code names.
inline constexpr int kStartScene = 0;
inline constexpr int kPlayScene = 1;

// Registers every scene's builder with the world; the caller then loads kStartScene.
void register_scenes(engine::World& world);

void build_start_scene(engine::World& world);
void build_play_scene(engine::World& world);

}  // namespace po::scenes
