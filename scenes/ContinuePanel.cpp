#include "scenes/ContinuePanel.h"

#include <cassert>
#include <cmath>
#include <numbers>
#include <string>

#include "engine/Animator.h"
#include "engine/AudioSource.h"
#include "engine/UiButton.h"
#include "engine/UiImage.h"
#include "engine/UiModal.h"
#include "engine/UiPanel.h"
#include "engine/UiText.h"
#include "gameplay/AddRewarded.h"
#include "gameplay/ClearT.h"
#include "gameplay/ContinTimer.h"
#include "gameplay/CountdownDial.h"
#include "gameplay/GetRezult.h"
#include "platform/Localisation.h"
#include "scenes/AdCoinsButton.h"
#include "scenes/Palette.h"
#include "scenes/SceneKit.h"
#include "scenes/Scenes.h"
#include "services/RevardCoinsADD.h"
#include "shell/BeatPulse.h"

namespace po::scenes {

namespace {

// The panel draws over everything else of the play scene.
constexpr int kOrder = 100;
// The card's words, over its frames and art.
constexpr int kTextOrder = kOrder + 4;
constexpr engine::Vec2 kDial{270, 560};
constexpr int kTicks = 30;
constexpr float kTickRadius = 82;

// The head peeking over the card's top edge, beating with the countdown.
engine::Animator& make_head(engine::World& world, engine::Object& root) {
  make_ui_image(
      world, &root, "ContinueHeadGlow",
      {.sprite = "sprites/ui/glow.svg", .rect = {270, 214, 250, 250}, .order = kOrder + 2});
  engine::Object& head = make_ui_image(
      world, &root, "ContinueHead",
      {.sprite = "sprites/head_pumpkin.svg", .rect = {270, 214, 124, 124}, .order = kOrder + 3});
  auto& animator = head.add<engine::Animator>();
  head.add<BeatPulse>();
  return animator;
}

// The dial: the seconds left inside a ring of dots that go out one by one.
engine::Animator& make_dial(engine::World& world, engine::Object& root) {
  engine::Object& dial = world.create_object("Dial", &root);
  add_ui_image(dial, {.sprite = "sprites/ui/dial_ring.svg",
                      .rect = {kDial.x, kDial.y, 200, 200},
                      .order = kOrder + 2});
  auto& animator = dial.add<engine::Animator>();
  auto& countdown = dial.add<CountdownDial>();
  countdown.seconds = ContinTimer::kCountdownSeconds;
  countdown.dim_colour = {24, 12, 52, 235};  // an empty socket in the rim
  // Clockwise from the top, so the lit arc shrinks back toward twelve o'clock.
  for (int i = 0; i < kTicks; ++i) {
    const float angle = 2 * std::numbers::pi_v<float> * static_cast<float>(i) / kTicks;
    engine::Object& tick = world.create_object("Tick", &dial);
    auto& dot = tick.add<engine::UiPanel>();
    dot.rect = {kDial.x + kTickRadius * std::sin(angle), kDial.y - kTickRadius * std::cos(angle),
                13, 13};
    dot.corner_radius = 6.5f;
    dot.order = kOrder + 3;
    countdown.ticks.push_back(&dot);
  }
  engine::UiText& number = make_ui_text(world, &dial, "Count",
                                        {.rect = {kDial.x, kDial.y, 140, 100},
                                         .font_size = 68,
                                         .color = kWhite,
                                         .bold = true,
                                         .order = kTextOrder,
                                         .outline = 3});
  countdown.number = &number;
  return animator;
}

engine::UiButton& make_continue_button(engine::World& world, engine::Object& root) {
  engine::Object& button = make_button(world, &root, "ContinueButton",
                                       {.sprite = "sprites/button_wide.svg",
                                        .centre = {270, 734},
                                        .size = {320, 96},
                                        .label = text_key("Continue"),
                                        .order = kOrder + 4});
  // The words keep to the plate's straight part right of the advertisement mark (which ends at
  // x 173), so a longer translation shrinks there instead of running over the mark.
  engine::UiRect& words = button.get<engine::UiText>()->rect;
  words.x = 295;
  words.width = 232;
  make_ui_image(
      world, &button, "AdMark",
      {.sprite = "sprites/ui/icon_ad.svg", .rect = {150, 730, 46, 46}, .order = kOrder + 5});
  auto& rewarded = button.add<AddRewarded>();
  rewarded.contine = &root;
  on_click_with_sound(button, [&rewarded] { rewarded.ShowRewardedCont(); });
  make_ui_text(world, &root, "AdHint",
               {.text = localised(world, "Watch a short ad to keep going"),
                .rect = {270, 802, 420, 34},
                .font_size = 20,
                .order = kTextOrder})
      .fit_width = true;  // inside the card in every language
  return *button.get<engine::UiButton>();
}

}  // namespace

engine::Object& make_continue_panel(engine::World& world, const ContinuePanelDef& def) {
  assert(def.getRezult && def.clearT && "the continue panel needs GetRezult and ClearT");
  engine::Object& root = world.create_object("ContinuePanel", def.parent);
  // A veil over the whole screen that also takes every press, so nothing under it reacts
  // while the offer stands.
  auto& veil = root.add<engine::UiPanel>();
  veil.rect = {270, 480, 540, 960};
  veil.color = {8, 4, 22, 190};
  veil.corner_radius = 0;
  veil.order = kOrder;
  auto& catcher = root.add<engine::UiButton>();
  catcher.rect = veil.rect;
  catcher.order = kOrder;
  catcher.focusable = false;

  make_card(world, &root, "Card",
            {.rect = {270, 512, 460, 640}, .order = kOrder + 1, .inner_line_inset = 12});
  engine::Animator& head = make_head(world, root);
  make_ui_text(world, &root, "ContinueTitle",
               {.text = localised(world, "Continue?"),
                .rect = {270, 306, 420, 64},
                .font_size = 46,
                .color = kAmber,
                .bold = true,
                .order = kTextOrder,
                .outline = 3});
  make_ui_text(world, &root, "SurvivedLabel",
               {.text = localised(world, "You survived"),
                .rect = {270, 356, 420, 34},
                .font_size = 22,
                .order = kTextOrder});
  engine::UiText& last = make_ui_text(world, &root, "Last",
                                      {.text = "0",
                                       .rect = {270, 402, 300, 64},
                                       .font_size = 52,
                                       .color = kWhite,
                                       .bold = true,
                                       .order = kTextOrder});
  make_ui_text(world, &root, "SecondsLabel",
               {.text = localised(world, "seconds"),
                .rect = {270, 442, 300, 30},
                .font_size = 20,
                .order = kTextOrder});
  engine::Animator& tm = make_dial(world, root);
  engine::UiButton& continue_button = make_continue_button(world, root);
  // Coins for another advertisement, under the card: the panel stays open, and its countdown
  // waits while the advertisement shows.
  RevardCoinsADD& coins =
      make_ad_coins_button(world, &root, "ContinueCoins",
                           {.centre = {270, 884}, .size = {220, 64}, .order = kOrder + 4});
  auto& coins_ad = coins.object().add<AddRewarded>();
  coins_ad.contine = &root;
  on_click_with_sound(coins.object(), [&coins_ad] { coins_ad.ShowRewardedCoin(); });

  auto& timeS = root.add<engine::AudioSource>();
  timeS.clip = "sounds/countdown.wav";
  auto& timer = root.add<ContinTimer>();
  timer.getRezult = def.getRezult;
  timer.clearT = def.clearT;
  timer.last = &last;
  timer.music = def.music;
  timer.timeS = &timeS;
  timer.head = &head;
  timer.tm = &tm;

  // The back key turns the offer down: the run ends as when the countdown runs out.
  auto& modal = root.add<engine::UiModal>();
  modal.default_focus = &continue_button;
  modal.on_close = [&world, get_rezult = def.getRezult, clear_t = def.clearT] {
    clear_t->Cl();
    get_rezult->SaveRez();
    world.load_scene(kResultScene);
  };

  root.set_active(false);
  return root;
}

}  // namespace po::scenes
