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

engine::UiText& label(engine::World& world, engine::Object& parent, std::string text,
                      engine::UiRect rect, float size, engine::Color colour,
                      engine::Color outline) {
  engine::UiText& t =
      make_ui_text(world, &parent, "Label", std::move(text), rect, size, colour, true, kOrder + 3);
  t.outline = 2.5f;
  t.outline_color = outline;
  return t;
}

// The announcement's root: the banner art first (the pop scales about it), then its timing.
engine::Object& banner(engine::World& world, const char* name, const char* sprite, float y,
                       const char* jingle) {
  engine::Object& root = world.create_object(name);
  auto& sound = root.add<engine::AudioSource>();
  sound.clip = jingle;
  sound.play_on_start = true;
  add_ui_image(root, sprite, {270, y, 440, 120}, kOrder + 1);
  root.add<DestroyAnoncer>();
  root.add<AnnouncePop>();
  return root;
}

}  // namespace

engine::Template record_announcement() {
  return [](engine::World& world) -> engine::Object& {
    engine::Object& root = banner(world, "AnonserRecord", "sprites/ui/banner_record.svg", kRecordY,
                                  "sounds/record.wav");
    make_ui_image(world, &root, "Glow", "sprites/ui/glow.svg", {270, kRecordY, 560, 240}, kOrder);
    label(world, root, localised(world, "New record!"), {270, kRecordY - 6, 250, 60}, 30,
          {255, 250, 235, 255}, {90, 40, 0, 255});
    return root;
  };
}

engine::Template new_head_announcement() {
  return [](engine::World& world) -> engine::Object& {
    engine::Object& root = banner(world, "AnonserNewHead", "sprites/ui/badge_head.svg", kNewHeadY,
                                  "sounds/new_head.wav");
    make_ui_image(world, &root, "Glow", "sprites/ui/glow.svg", {140, kNewHeadY - 2, 220, 220},
                  kOrder);
    make_ui_image(world, &root, "AnonserHeadIcon", "sprites/head_pumpkin.svg",
                  {110, kNewHeadY - 2, 76, 76}, kOrder + 2);
    label(world, root, localised(world, "New head unlocked!"), {310, kNewHeadY - 2, 280, 60}, 24,
          kWhite, kInk);
    return root;
  };
}

}  // namespace po::scenes
