#include "scenes/ShopScene.h"

#include <string>
#include <utility>

#include "engine/Animator.h"
#include "engine/AudioSource.h"
#include "engine/Camera.h"
#include "engine/UiButton.h"
#include "engine/UiFocusRules.h"
#include "engine/UiImage.h"
#include "engine/UiPanel.h"
#include "engine/UiText.h"
#include "engine/World.h"
#include "platform/Localisation.h"
#include "scenes/Palette.h"
#include "scenes/SceneKit.h"
#include "scenes/Scenes.h"
#include "scenes/WalletKit.h"
#include "shell/BeatPulse.h"
#include "shell/CloseSceneESC.h"
#include "shell/MeterEase.h"
#include "shell/Reset.h"
#include "shell/SparkleBurst.h"
#include "shell/TextPop.h"
#include "state/ProkachLogic.h"

namespace po::scenes {

namespace {

constexpr float kCardWidth = 500;
constexpr float kCardHeight = 186;
// The text column right of the picture.
constexpr float kColumnLeft = 164;
constexpr float kColumnRight = 500;
constexpr float kColumnWidth = kColumnRight - kColumnLeft;
constexpr float kColumnCentre = (kColumnLeft + kColumnRight) * 0.5f;

// What tells one card from another.
struct PowerCardDef {
  std::string name;  // the card's object, and the buy button is "Buy" + name
  std::string title;
  std::string blurb;  // what the power-up does in a run, untranslated
  std::string picture;
  engine::Color glow;  // the halo behind the picture
  float y = 0;         // the card's centre on the screen
};

// The pieces of one card that the shop refreshes.
struct Card {
  engine::UiButton* button = nullptr;
  engine::UiText* level = nullptr;
  engine::Animator* anim = nullptr;
  engine::Object* gm = nullptr;
  ProkachLogic::Card extras;
};

// Text left-aligned in the column.
engine::UiText& column_text(engine::World& world, engine::Object& card, std::string name,
                            UiTextDef def) {
  engine::UiText& t = make_ui_text(world, &card, std::move(name), def);
  t.align = engine::UiText::Align::Left;
  // The column is as wide as the card allows: a longer translation shrinks instead of leaving it.
  t.fit_width = true;
  return t;
}

Card make_power_card(engine::World& world, engine::Object& canvas, const engine::Camera& camera,
                     const PowerCardDef& def) {
  const float y = def.y;
  engine::Object& card =
      make_card(world, &canvas, def.name,
                {.rect = {270, y, kCardWidth, kCardHeight}, .opacity = 230, .corner_radius = 28});
  // The celebration of a level bought bursts where the card stands in the world: from its
  // picture.
  const engine::Vec2 picture_at{92, y - 4};
  card.set_local_position(camera.screen_to_world(picture_at));

  // The picture: the pickup as it falls in a run, on a medallion in its own glow.
  engine::UiImage& glow = add_ui_image(world.create_object(def.name + "Glow", &card),
                                       {.sprite = "sprites/ui/glow.svg",
                                        .rect = {picture_at.x, picture_at.y, 176, 176},
                                        .order = 1});
  glow.tint = def.glow;
  make_ui_image(world, &card, def.name + "Medallion",
                {.sprite = "sprites/ui/shop_medallion.svg",
                 .rect = {picture_at.x, picture_at.y, 118, 118},
                 .order = 2});
  make_ui_image(world, &card, def.name + "Picture",
                {.sprite = def.picture, .rect = {picture_at.x, picture_at.y, 84, 84}, .order = 3});

  column_text(world, card, def.name + "Title",
              {.text = localised(world, def.title),
               .rect = {kColumnCentre, y - 62, kColumnWidth, 40},
               .font_size = 31,
               .color = kTitleGold,
               .bold = true,
               .order = 3,
               .outline = 2});
  Card out;
  out.level = &make_ui_text(world, &card, def.name + "Level",
                            {.rect = {kColumnCentre, y - 62, kColumnWidth, 40},
                             .font_size = 23,
                             .color = kCream,
                             .bold = true,
                             .order = 3});
  out.level->align = engine::UiText::Align::Right;
  out.level->object().add<TextPop>();  // a level bought jumps

  // How far the power-up has come, 1 to 20: a track and its gold fill.
  constexpr float kMeterHeight = 10;
  engine::Object& track = world.create_object(def.name + "Track", &card);
  auto& track_panel = track.add<engine::UiPanel>();
  track_panel.rect = {kColumnCentre, y - 30, kColumnWidth, kMeterHeight};
  track_panel.color = with_alpha(kInk, 220);
  track_panel.corner_radius = kMeterHeight * 0.5f;
  track_panel.border_color = with_alpha(kCardLine, 200);
  track_panel.border_width = 1.5f;
  track_panel.order = 3;
  engine::Object& fill = world.create_object(def.name + "Meter", &card);
  auto& fill_panel = fill.add<engine::UiPanel>();
  fill_panel.rect = track_panel.rect;
  fill_panel.color = kScoreGold;
  fill_panel.corner_radius = kMeterHeight * 0.5f;
  fill_panel.order = 4;
  fill.add<MeterEase>();  // and its meter grows to it
  out.extras.meter = &fill_panel;
  out.extras.meter_width = kColumnWidth;

  column_text(world, card, def.name + "Blurb",
              {.text = localised(world, def.blurb),
               .rect = {kColumnCentre, y - 2, kColumnWidth, 26},
               .font_size = 17,
               .color = kCream,
               .order = 3,
               .shadow = false});
  out.extras.gain = &column_text(world, card, def.name + "Gain",
                                 {.rect = {kColumnCentre, y + 27, kColumnWidth, 28},
                                  .font_size = 20,
                                  .color = kScoreGold,
                                  .bold = true,
                                  .order = 3,
                                  .outline = 1.5f});

  // The buy button, bottom right: its price (the first child) beside a coin.
  const engine::UiRect buy{428, y + 62, 140, 50};
  engine::Object& button = make_price_button(world, &card, "Buy" + def.name,
                                             {.rect = buy, .order = 10, .price_font_size = 24});
  engine::UiImage& halo = add_ui_image(world.create_object("Halo", &button),
                                       {.sprite = "sprites/ui/glow.svg",
                                        .rect = {buy.x, buy.y, buy.width + 120, buy.height + 84},
                                        .order = 9});
  out.button = button.get<engine::UiButton>();
  out.anim = &button.add<engine::Animator>();
  // The "you can buy this" look: the plate with its price and coin swell together.
  auto& pulse = button.add<BeatPulse>();
  pulse.parameter = "buy";
  pulse.beat_seconds = 1.1f;
  pulse.swell = 0.07f;
  pulse.with_children = true;
  pulse.halo = &halo;

  // Beside it while the balance is short: a notice, nothing to press (coins come from runs).
  out.gm = &make_cannot_pay(world, &card, {.rect = {258, y + 62, 178, 34}, .order = 12});
  out.gm->set_name(def.name + "Gm");

  // In its place at the top level: a gold badge with three stars and no words; the level
  // label above already reads "MAX".
  engine::Object& maxed = world.create_object(def.name + "Max", &card);
  auto& badge = maxed.add<engine::UiPanel>();
  badge.rect = buy;
  badge.color = kTitleGold;
  badge.corner_radius = buy.height * 0.5f;
  badge.border_color = kAmber;
  badge.border_width = 3;
  badge.order = 10;
  constexpr int kStars = 3;
  constexpr float kStarSide = 32;
  constexpr float kStarGap = 36;  // centre to centre
  for (int i = 0; i < kStars; ++i) {
    // The middle star stands a little taller, like a crown's.
    const bool middle = i == kStars / 2;
    const float side = middle ? kStarSide + 6 : kStarSide;
    make_ui_image(world, &maxed, def.name + "MaxStar" + std::to_string(i),
                  {.sprite = "sprites/ui/star.svg",
                   .rect = {buy.x + kStarGap * static_cast<float>(i - kStars / 2),
                            buy.y - (middle ? 2.0f : 0.0f), side, side},
                   .order = 11});
  }
  maxed.set_active(false);
  out.extras.maxed = &maxed;
  return out;
}

// A level bought: a burst of sparkles over the card and the "level bought" sound.
engine::Template level_bought_template() {
  return [](engine::World& world) -> engine::Object& {
    engine::Object& root = world.create_object("LevelUp");
    auto& burst = root.add<SparkleBurst>();
    burst.count = 24;
    burst.flash_size = 260;
    auto& sound = root.add<engine::AudioSource>();
    sound.clip = "sounds/level_up.wav";
    sound.play_on_start = true;
    return root;
  };
}

}  // namespace

void build_shop_scene(engine::World& world) {
  const engine::Camera& camera = *make_camera(world).get<engine::Camera>();
  make_backdrop(world);

  // The back key, like "Back", leads to the start scene.
  world.create_object("BackKey").add<CloseSceneESC>(kStartScene);
  const auto* options = world.services().find<SceneOptions>();
  if (options && options->test_aids)
    world.create_object("Reset").add<Reset>();

  make_title_plate(world, localised(world, "Upgrades"), {270, 150, 440, 184}, 50);

  engine::Object& canvas = world.create_object("ShopCanvas");
  const Card bomb = make_power_card(world, canvas, camera,
                                    {.name = "Bomb",
                                     .title = text_key("Bomb"),
                                     .blurb = text_key("Blasts falling objects; each pays coins"),
                                     .picture = "sprites/pickups/bomb.svg",
                                     .glow = {255, 130, 60, 255},
                                     .y = 346});
  const Card snow = make_power_card(world, canvas, camera,
                                    {.name = "Snow",
                                     .title = text_key("Snowflake"),
                                     .blurb = text_key("An ice wall holds back new hazards"),
                                     .picture = "sprites/pickups/snowflake.svg",
                                     .glow = {120, 200, 255, 255},
                                     .y = 542});
  const Card star = make_power_card(world, canvas, camera,
                                    {.name = "Star",
                                     .title = text_key("Star"),
                                     .blurb = text_key("Hazards break on your head"),
                                     .picture = "sprites/pickups/star.svg",
                                     .glow = {255, 226, 90, 255},
                                     .y = 738});

  engine::Object& procach = world.create_object("procach");
  auto& shop = procach.add<ProkachLogic>();
  shop.bombbut = bomb.button;
  shop.bomblvl = bomb.level;
  shop.bombAnim = bomb.anim;
  shop.bombGm = bomb.gm;
  shop.bomb_card = bomb.extras;
  shop.snowbut = snow.button;
  shop.snowlvl = snow.level;
  shop.snowAnim = snow.anim;
  shop.snowGm = snow.gm;
  shop.snow_card = snow.extras;
  shop.starbut = star.button;
  shop.starlvl = star.level;
  shop.starAnim = star.anim;
  shop.starGm = star.gm;
  shop.star_card = star.extras;
  shop.efect = level_bought_template();
  shop.canvast = &canvas;
  // No click sound of their own: the wallet's spending and the level's fanfare say it all.
  bomb.button->on_click.push_back([&shop] { shop.AddBombLVL(); });
  snow.button->on_click.push_back([&shop] { shop.AddSnowLVL(); });
  star.button->on_click.push_back([&shop] { shop.AddStarLVL(); });

  engine::Object& back = make_back_button(world, nullptr, {270, 894}, {240, 80});

  // Without a pointer the focus starts on "Back": an Enter pressed before the ring shows leaves
  // the shop rather than spending coins.
  world.create_object("MenuFocus").add<engine::UiFocusRules>().default_focus =
      back.get<engine::UiButton>();

  // Last, so that the shop's panel exists when the wallet starts and shows the balance.
  shop.addMoney = &make_wallet_bar(world, nullptr);
}

}  // namespace po::scenes
