/*
 * Ties each scene index to the function that builds that scene, so that the world can build a
 * scene when its index is loaded.
 */
#include "scenes/Scenes.h"

#include "engine/World.h"
#include "scenes/HeadsScene.h"
#include "scenes/ResultScene.h"
#include "scenes/SettingsScene.h"
#include "scenes/ShopScene.h"
#include "scenes/StatsScene.h"
#include "scenes/WheelScene.h"

namespace po::scenes {

void register_scenes(engine::World& world) {
  // Only the function is handed over here; nothing is built yet. A new scene needs its index and
  // its builder paired here.
  world.register_scene(kStartScene, build_start_scene);
  world.register_scene(kPlayScene, build_play_scene);
  world.register_scene(kResultScene, build_result_scene);
  world.register_scene(kShopScene, build_shop_scene);
  world.register_scene(kHeadsScene, build_heads_scene);
  world.register_scene(kSettingsScene, build_settings_scene);
  world.register_scene(kWheelScene, build_wheel_scene);
  world.register_scene(kStatsScene, build_stats_scene);
}

}  // namespace po::scenes
