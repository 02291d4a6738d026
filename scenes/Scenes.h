#pragma once

namespace engine {
class World;
}

namespace po::scenes {

// Scene indices the game's code names.
inline constexpr int kStartScene = 0;
inline constexpr int kPlayScene = 1;
inline constexpr int kResultScene = 2;

// How the app was asked to dress the scenes. The app provides one to the world's services;
// without it every option is off.
struct SceneOptions {
  // The frame rate in a corner of the play scene.
  bool show_fps = false;
  // The test aids: R reloads the current scene, and the start scene writes test values.
  bool test_aids = false;
};

// Registers every scene's builder with the world; the caller then loads kStartScene.
void register_scenes(engine::World& world);

void build_start_scene(engine::World& world);
void build_play_scene(engine::World& world);

}  // namespace po::scenes
