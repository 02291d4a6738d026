#include "scenes/Announcements.h"

#include <string>

#include "engine/AudioSource.h"
#include "engine/UiText.h"
#include "gameplay/AnnouncePop.h"
#include "gameplay/DestroyAnoncer.h"
#include "platform/Localisation.h"
#include "scenes/Palette.h"
#include "scenes/SceneKit.h"

namespace po::scenes {

namespace {

// Above the play scene's own UI, below the continue panel.
constexpr int kOrder = 60;
// The two never overlap: a run can beat its best and open a head in the same second.
constexpr float kRecordY = 250;
constexpr float kNewHeadY = 370;

// The banner's words, outlined to stand out from its art.
void label(engine::World& world, engine::Object& parent, UiTextDef def) {
  def.bold = true;
  def.order = kOrder + 3;
  def.outline = 2.5f;
  make_ui_text(world, &parent, "Label", def);
}

// The announcement's root: the banner art first (the pop scales about it), then its timing.
engine::Object& banner(engine::World& world, const char* name, const char* sprite, float y,
                       const char* jingle) {
  engine::Object& root = world.create_object(name);
  auto& sound = root.add<engine::AudioSource>();
  sound.clip = jingle;
  sound.play_on_start = true;
  add_ui_image(root, {.sprite = sprite, .rect = {270, y, 440, 120}, .order = kOrder + 1});
  root.add<DestroyAnoncer>();
  root.add<AnnouncePop>();
  return root;
}

}  // namespace

engine::Template record_announcement() {
  return [](engine::World& world) -> engine::Object& {
    engine::Object& root = banner(world, "AnonserRecord", "sprites/ui/banner_record.svg", kRecordY,
                                  "sounds/record.wav");
    make_ui_image(
        world, &root, "Glow",
        {.sprite = "sprites/ui/glow.svg", .rect = {270, kRecordY, 560, 240}, .order = kOrder});
    label(world, root,
          {.text = localised(world, "New record!"),
           .rect = {270, kRecordY - 6, 250, 60},
           .font_size = 30,
           .color = {255, 250, 235, 255},
           .outline_color = {90, 40, 0, 255}});
    return root;
  };
}

engine::Template new_head_announcement() {
  return [](engine::World& world) -> engine::Object& {
    engine::Object& root = banner(world, "AnonserNewHead", "sprites/ui/badge_head.svg", kNewHeadY,
                                  "sounds/new_head.wav");
    make_ui_image(
        world, &root, "Glow",
        {.sprite = "sprites/ui/glow.svg", .rect = {140, kNewHeadY - 2, 220, 220}, .order = kOrder});
    make_ui_image(world, &root, "AnonserHeadIcon",
                  {.sprite = "sprites/head_pumpkin.svg",
                   .rect = {110, kNewHeadY - 2, 76, 76},
                   .order = kOrder + 2});
    label(world, root,
          {.text = localised(world, "New head unlocked!"),
           .rect = {310, kNewHeadY - 2, 280, 60},
           .font_size = 24,
           .color = kWhite});
    return root;
  };
}

}  // namespace po::scenes
