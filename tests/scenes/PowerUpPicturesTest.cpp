// Pictures of the pickups' and power-ups' looks in the real play scene, for looking at, not for
// checking: run with --gtest_also_run_disabled_tests --gtest_filter='*PowerUpPictures*'.
// Writes into the temporary folder: powerup_coin.png (a coin's burst), powerup_bomb.png (the
// bomb's explosions along its chain), powerup_star.png and powerup_star_thin.png (the glow, dense
// and in its last second), powerup_ice.png and powerup_ice_thin.png (the ice wall holding what
// fell on it, whole and melting), powerup_ice_shatter.png (what it held breaking as it goes).
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/Assets.h"
#include "engine/Physics.h"
#include "engine/Renderer.h"
#include "engine/UiSystem.h"
#include "engine/World.h"
#include "gameplay/SphereScr.h"
#include "scenes/EnemyTemplates.h"
#include "scenes/Scenes.h"
#include "state/PhysicsLayer.h"
#include "tests/support/GameWorld.h"

namespace po {
namespace {

// The play scene running, its head turning, drawn by the game's own renderer.
class Scene {
 public:
  Scene() {
    world().add_system(ui_);
    world().add_system(physics_);
    world().services().provide(physics_);
    game_.store.set_int("bomblvl", 20);
    game_.store.set_int("starlvl", 4);
    game_.store.set_int("snowlvl", 4);
    scenes::register_scenes(world());
    world().load_scene(scenes::kStartScene);
    world().step();
    world().load_scene(scenes::kPlayScene);
    world().step();
    sphere_ = world().find_first<SphereScr>();
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_ARGB8888);
    sdl_ = SDL_CreateSoftwareRenderer(surface_);
    assets_ = std::make_unique<engine::Assets>(sdl_, std::string(PO_SOURCE_DIR) + "/assets");
    renderer_ = std::make_unique<engine::Renderer>(sdl_, *assets_);
  }
  ~Scene() {
    renderer_.reset();
    assets_.reset();
    SDL_DestroyRenderer(sdl_);
    SDL_FreeSurface(surface_);
    world().clear();
    world().remove_system(physics_);
    world().remove_system(ui_);
  }

  engine::World& world() { return game_.world; }
  SphereScr& sphere() { return *sphere_; }
  void run(int frames) { game_.run(frames); }

  // A copy of template `index` (0 coin, 1 bomb, 2 star, 3 snowflake, 4.. hazards) under the
  // container at `at`, holding still.
  engine::Object& place(int index, engine::Vec2 at) {
    engine::Object& o = world().instantiate(scenes::enemy_templates()[static_cast<size_t>(index)],
                                            world().find("BlockMain"));
    o.set_layer(kFallingLayer);
    o.set_world_position(at);
    return o;
  }

  void save(const std::string& name) {
    renderer_->render(world());
    const std::string path = (std::filesystem::temp_directory_path() / name).string();
    std::string error;
    EXPECT_TRUE(engine::Renderer::save_screenshot(sdl_, path, &error)) << error;
    std::printf("wrote %s\n", path.c_str());
  }

 private:
  engine::Physics physics_;
  engine::UiSystem ui_;
  GameWorld game_;
  SphereScr* sphere_ = nullptr;
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* sdl_ = nullptr;
  std::unique_ptr<engine::Assets> assets_;
  std::unique_ptr<engine::Renderer> renderer_;
};

TEST(PowerUps, DISABLED_PowerUpPictures) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
  {
    Scene scene;
    scene.sphere().Detect(scene.place(0, {0.6f, 0.4f}));
    scene.run(8);
    scene.save("powerup_coin.png");
  }
  {
    Scene scene;
    scene.place(4, {-1.54f, 3.2f});
    scene.place(6, {0.77f, 2.2f});
    scene.place(7, {-0.77f, 1.2f});
    scene.sphere().Detect(scene.place(1, {0.9f, 0.6f}));
    scene.run(6);
    scene.save("powerup_bomb.png");
  }
  {
    Scene scene;
    scene.sphere().Detect(scene.place(2, {0.4f, 0.4f}));
    scene.run(60);
    scene.save("powerup_star.png");
    scene.run(80);
    scene.save("powerup_star_thin.png");
  }
  {
    Scene scene;
    scene.place(4, {-1.54f, 3.2f});
    scene.place(10, {0, 4.2f});
    scene.place(7, {1.54f, 2.6f});
    scene.sphere().Detect(scene.place(3, {0.4f, 0.4f}));
    scene.run(100);
    scene.save("powerup_ice.png");
    scene.run(50);
    scene.save("powerup_ice_thin.png");
    scene.run(124);
    scene.save("powerup_ice_shatter.png");
  }
  SDL_Quit();
}

}  // namespace
}  // namespace po
