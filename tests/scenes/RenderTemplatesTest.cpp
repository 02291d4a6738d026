// Pictures of everything that falls, for looking at, not for checking: run with
// --gtest_also_run_disabled_tests --gtest_filter='*TemplatePictures*'. Writes into the temporary
// folder: hazards.png (every template, full size, at play size), hazards_colliders.png (the same
// at twice the size with the collider outlines over the art), hazards_play.png (a moment of
// the sixth wave over the play scene's backdrop and orbit) and hazards_heads.png (the 27 heads
// above the nine hazards and four pickups, all at play size over the play scene's sky, to tell
// at a glance a danger from a head and one stick-shaped hazard from another).
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/Assets.h"
#include "engine/Camera.h"
#include "engine/Collider.h"
#include "engine/LineRenderer.h"
#include "engine/ParticleSystem.h"
#include "engine/Renderer.h"
#include "engine/RigidBody.h"
#include "engine/SpriteRenderer.h"
#include "engine/World.h"
#include "scenes/EnemyTemplates.h"
#include "scenes/HeadCatalogue.h"
#include "scenes/SceneKit.h"
#include "tests/scenes/ColliderGeometry.h"

namespace po {
namespace {

using engine::Object;
using engine::Vec2;

// Keeps only what draws: the motion behaviours would turn and resize things between frames.
void keep_looks_only(Object& o) {
  for (const auto& b : o.behaviours()) {
    engine::Behaviour* raw = b.get();
    const bool looks =
        dynamic_cast<engine::SpriteRenderer*>(raw) || dynamic_cast<engine::ParticleSystem*>(raw) ||
        dynamic_cast<engine::Collider*>(raw) || dynamic_cast<engine::RigidBody*>(raw);
    if (!looks)
      o.remove(*raw);
  }
  for (Object* c : o.children()) keep_looks_only(*c);
}

void outline_colliders(engine::World& world, Object& o) {
  for (const auto& outline : test::world_outlines(o)) {
    Object& line_object = world.create_object("Outline");
    auto& line = line_object.add<engine::LineRenderer>();
    line.points = outline;
    line.points.push_back(outline.front());
    line.width = 0.012f;
    line.start_color = line.end_color = {255, 40, 220, 255};
    line.sorting_layer = scenes::kFront;
  }
  for (Object* c : o.children()) outline_colliders(world, *c);
}

class Picture {
 public:
  Picture(int width, int height) {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    sdl_ = SDL_CreateSoftwareRenderer(surface_);
    assets_ = std::make_unique<engine::Assets>(sdl_, std::string(PO_SOURCE_DIR) + "/assets");
    assets_->set_exact_sizes(true);
    renderer_ = std::make_unique<engine::Renderer>(sdl_, *assets_);
  }
  ~Picture() {
    renderer_.reset();
    assets_.reset();
    SDL_DestroyRenderer(sdl_);
    SDL_FreeSurface(surface_);
  }
  void save(engine::World& world, const std::string& name) {
    renderer_->render(world);
    const std::string path = (std::filesystem::temp_directory_path() / name).string();
    std::string error;
    EXPECT_TRUE(engine::Renderer::save_screenshot(sdl_, path, &error)) << error;
    std::printf("wrote %s\n", path.c_str());
  }

 private:
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* sdl_ = nullptr;
  std::unique_ptr<engine::Assets> assets_;
  std::unique_ptr<engine::Renderer> renderer_;
};

// Lays every template out in a grid, pulsing kinds at their full size, the bow's warning glint
// and a fireball's trail showing.
void lay_out_everything(engine::World& world, bool outlines) {
  scenes::make_sprite(
      world, nullptr, "Sky",
      {.sprite = "sprites/sky.svg", .size = {5.625f, 10}, .sorting_layer = scenes::kSky});
  const auto templates = scenes::enemy_templates();
  const Vec2 at[] = {
      {-1.95f, 4.0f}, {-0.65f, 4.0f}, {0.65f, 4.0f}, {1.95f, 4.0f},  // pickups
      {-1.8f, 2.35f}, {-0.6f, 2.35f}, {0.6f, 2.35f}, {1.85f, 2.0f},  // tombstone .. broom
      {-1.65f, 0.5f}, {-0.35f, 0.2f}, {0.8f, 0.2f},                  // cauldron .. sword
      {-1.1f, -1.9f}, {1.6f, -1.6f},                                 // bow, staff
  };
  std::vector<Object*> made;
  for (std::size_t i = 0; i < templates.size(); ++i) {
    Object& o = world.instantiate(templates[i]);
    o.set_local_position(at[i]);
    if (o.local_scale().x < 0.3f)
      o.set_local_scale({0.3f, 0.3f});
    keep_looks_only(o);
    made.push_back(&o);
  }
  Object& bow = *made[11];
  bow.children()[0]->children()[0]->set_active(true);
  Object& ball = world.instantiate(scenes::fireball_template());
  ball.set_local_position({0.6f, -3.6f});
  ball.children()[0]->set_active(true);
  keep_looks_only(ball);
  made.push_back(&ball);
  // Let the trail fill in.
  for (int i = 0; i < 40; ++i) world.step();
  if (outlines) {
    for (Object* o : made) outline_colliders(world, *o);
  }
}

TEST(EnemyTemplates, DISABLED_TemplatePictures) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
  {
    engine::World world;
    scenes::make_camera(world);
    lay_out_everything(world, false);
    Picture(540, 960).save(world, "hazards.png");
  }
  {
    engine::World world;
    scenes::make_camera(world);
    lay_out_everything(world, true);
    Picture(1080, 1920).save(world, "hazards_colliders.png");
  }
  {
    // The play scene's look: backdrop, orbit, and a few things falling in their lanes.
    engine::World world;
    scenes::make_camera(world);
    scenes::make_backdrop(world);
    scenes::make_orbit(world, {0, -1.25f});
    const auto templates = scenes::enemy_templates();
    struct Placed {
      int index;
      Vec2 at;
      float rotation;
    };
    const Placed placed[] = {{9, {-1.54f, 3.6f}, 30},  {4, {0.77f, 4.5f}, 0},
                             {7, {0, 1.6f}, -60},      {9, {1.54f, 0.4f}, 110},
                             {0, {-0.77f, 0.9f}, 0},   {8, {-1.2f, -0.6f}, 0},
                             {10, {0.77f, -2.4f}, 25}, {2, {1.54f, 2.6f}, 0},
                             {5, {-2.0f, 1.8f}, 10},   {12, {2.3f, -0.6f}, -15}};
    for (const Placed& p : placed) {
      Object& o = world.instantiate(templates[static_cast<std::size_t>(p.index)]);
      o.set_local_position(p.at);
      o.set_local_rotation(p.rotation);
      if (o.local_scale().x < 0.3f)
        o.set_local_scale({0.3f, 0.3f});
      keep_looks_only(o);
    }
    for (int i = 0; i < 2; ++i) world.step();
    Picture(540, 960).save(world, "hazards_play.png");
  }
  {
    // Heads in rows of seven at the head's play size, then the hazards upright and the pickups.
    engine::World world;
    scenes::make_camera(world);
    scenes::make_sprite(
        world, nullptr, "Sky",
        {.sprite = "sprites/sky.svg", .size = {5.625f, 10}, .sorting_layer = scenes::kSky});
    const std::vector<std::string> heads = scenes::head_sprites();
    for (std::size_t i = 0; i < heads.size(); ++i) {
      const float column = static_cast<float>(i % 7);
      const float row = static_cast<float>(i / 7);
      scenes::make_sprite(world, nullptr, "Head",
                          {.sprite = heads[i],
                           .position = {-2.4f + 0.8f * column, 4.4f - 0.85f * row},
                           .size = {0.8f, 0.8f}});
    }
    const auto templates = scenes::enemy_templates();
    const Vec2 at[] = {
        {-2.1f, -3.9f}, {-0.7f, -3.9f}, {0.7f, -3.9f}, {2.1f, -3.9f},  // pickups
        {-2.1f, 0.6f},  {-0.7f, 0.6f},  {0.7f, 0.6f},  {2.1f, 0.2f},   // tombstone .. broom
        {-2.0f, -1.4f}, {-0.7f, -1.5f}, {0.7f, -1.5f},                 // cauldron .. sword
        {-1.0f, -2.7f}, {2.1f, -1.6f},                                 // bow, staff
    };
    for (std::size_t i = 0; i < templates.size(); ++i) {
      Object& o = world.instantiate(templates[i]);
      o.set_local_position(at[i]);
      if (o.local_scale().x < 0.3f)
        o.set_local_scale({0.3f, 0.3f});
      keep_looks_only(o);
    }
    world.step();
    Picture(540, 960).save(world, "hazards_heads.png");
  }
  SDL_Quit();
}

}  // namespace
}  // namespace po
