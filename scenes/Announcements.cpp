#include "scenes/Announcements.h"

#include <cstddef>
#include <iterator>
#include <string>
#include <vector>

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
// The wave banner sits between the score and the record banner's art.
constexpr float kWaveY = 174;
constexpr double kWaveShownSeconds = 2.0;
constexpr char kRecordJingle[] = "sounds/record.wav";
constexpr char kNewHeadJingle[] = "sounds/new_head.wav";

// What each wave drops, named after how it looks; the last entry stands for every wave past the
// scripted ones, whose kinds are drawn at random.
struct WaveLook {
  const char* kind;
  const char* sprite;
};
constexpr WaveLook kWaveLooks[] = {
    {text_key("Tombstones"), "sprites/hazards/tombstone.svg"},
    {text_key("Lanterns"), "sprites/hazards/lantern.svg"},
    {text_key("Skulls"), "sprites/hazards/skull.svg"},
    {text_key("Brooms"), "sprites/hazards/broom.svg"},
    {text_key("Cauldrons"), "sprites/hazards/cauldron.svg"},
    {text_key("Pitchforks"), "sprites/hazards/pitchfork.svg"},
    {text_key("Swords"), "sprites/hazards/sword.svg"},
    {text_key("Bows"), "sprites/hazards/bow.svg"},
    {text_key("Fire staffs"), "sprites/hazards/staff.svg"},
    {text_key("Everything at once"), "sprites/hazards/skull.svg"},
};

// "Wave {n}" in the player's language, with the number put in.
std::string wave_title(engine::World& world, int number) {
  std::string text = localised(world, "Wave {n}");
  const std::size_t at = text.find("{n}");
  if (at != std::string::npos)
    text.replace(at, 3, std::to_string(number));
  return text;
}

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
    engine::Object& root =
        banner(world, "AnonserRecord", "sprites/ui/banner_record.svg", kRecordY, kRecordJingle);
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
    engine::Object& root =
        banner(world, "AnonserNewHead", "sprites/ui/badge_head.svg", kNewHeadY, kNewHeadJingle);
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

std::vector<const char*> announcement_jingles() {
  return {kRecordJingle, kNewHeadJingle};
}

std::vector<engine::Template> wave_announcements() {
  std::vector<engine::Template> banners;
  for (std::size_t i = 0; i < std::size(kWaveLooks); ++i) {
    banners.push_back([i](engine::World& world) -> engine::Object& {
      const WaveLook& look = kWaveLooks[i];
      engine::Object& root = world.create_object("AnonserWave");
      add_ui_image(root, {.sprite = "sprites/ui/banner_wave.svg",
                          .rect = {270, kWaveY, 400, 80},
                          .order = kOrder + 1});
      root.add<DestroyAnoncer>().shownSeconds = kWaveShownSeconds;
      auto& pop = root.add<AnnouncePop>();
      pop.fade_from = static_cast<float>(kWaveShownSeconds) - pop.fade_seconds;
      // The medallion at the banner's left end holds the kind's picture.
      make_ui_image(
          world, &root, "AnonserWaveIcon",
          {.sprite = look.sprite, .rect = {110, kWaveY - 2, 48, 48}, .order = kOrder + 2});
      label(world, root,
            {.text = wave_title(world, static_cast<int>(i) + 1),
             .rect = {295, kWaveY - 15, 300, 26},
             .font_size = 18,
             .color = kScoreGold,
             .outline_color = kInk});
      label(world, root,
            {.text = localised(world, look.kind),
             .rect = {295, kWaveY + 9, 300, 36},
             .font_size = 28,
             .color = kCream,
             .outline_color = kInk});
      return root;
    });
  }
  return banners;
}

}  // namespace po::scenes
