/*
 * Keeps one AttractMode object across scene loads and hands it dress_demo as the callback that
 * labels a demo's scene.
 */
#include "scenes/AttractKit.h"

#include "engine/Object.h"
#include "engine/World.h"
#include "platform/Localisation.h"
#include "scenes/Palette.h"
#include "scenes/SceneKit.h"
#include "scenes/Scenes.h"
#include "shell/AttractMode.h"

namespace po::scenes {

namespace {

// Centred above the orbit, where the play scene's start hint would be.
constexpr engine::Vec2 kLabelAt{270, 320};

void dress_demo(engine::World& world) {
  make_ui_text(world, nullptr, "DemoLabel",
               {.text = localised(world, "Demo"),
                .rect = {kLabelAt.x, kLabelAt.y, 400, 70},
                .font_size = 52,
                .color = kTitleGold,
                .bold = true,
                .order = 20,
                .outline = 3});
  // Placed from kLabelAt like the label above it, so moving that point moves both; the hint's
  // centre is at y 368.
  make_ui_text(world, nullptr, "DemoHint",
               {.text = localised(world, "Press any key"),
                .rect = {kLabelAt.x, kLabelAt.y + 48, 400, 30},
                .font_size = 22,
                .color = kCream,
                .order = 20,
                .outline = 2});
}

}  // namespace

void make_attract_mode(engine::World& world) {
  // Looked up before anything is created, so a return to the start scene reuses the surviving
  // object; its idle_seconds then stays as first set.
  if (auto* existing = world.find_first<AttractMode>()) {
    existing->start_scene_building(world);
    return;
  }
  // Absent options or an idle time of zero or less create nothing, and the next call checks again.
  const auto* options = world.services().find<SceneOptions>();
  if (!options || options->attract_seconds <= 0)
    return;
  engine::Object& o = world.create_object("AttractMode");
  o.keep_across_loads();
  auto& attract = o.add<AttractMode>();
  attract.idle_seconds = options->attract_seconds;
  attract.dress_demo = dress_demo;
}

}  // namespace po::scenes
