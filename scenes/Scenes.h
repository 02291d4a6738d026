#pragma once

#include "state/SceneIndex.h"

namespace engine {
class World;
}

namespace po::scenes {

// The scene indices, for callers above the scene assembly.
using po::kHeadsScene;
using po::kPlayScene;
using po::kResultScene;
using po::kSettingsScene;
using po::kShopScene;
using po::kStartScene;
using po::kStatsScene;
using po::kWheelScene;

// How the app was asked to dress the scenes. The app provides one to the world's services;
// without it every option is off.
struct SceneOptions {
  // The frame rate in a corner of the play scene.
  bool show_fps = false;
  // The test aids: R reloads the current scene, and the start scene writes test values.
  bool test_aids = false;
  // Seconds without input on the start scene before a demo run plays (0: never).
  double attract_seconds = 0;
};

// Registers every scene's builder with the world; the caller then loads kStartScene.
void register_scenes(engine::World& world);

void build_start_scene(engine::World& world);
void build_play_scene(engine::World& world);

}  // namespace po::scenes
