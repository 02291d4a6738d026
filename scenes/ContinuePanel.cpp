#include "scenes/ContinuePanel.h"

#include <cassert>
#include <cmath>
#include <string>

#include "engine/Animator.h"
#include "engine/AudioSource.h"
#include "engine/UiButton.h"
#include "engine/UiImage.h"
#include "engine/UiPanel.h"
#include "engine/UiText.h"
#include "gameplay/AddRewarded.h"
#include "gameplay/BeatPulse.h"
#include "gameplay/ContinTimer.h"
#include "gameplay/CountdownDial.h"
#include "platform/Localisation.h"
#include "scenes/Palette.h"
#include "scenes/SceneKit.h"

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
  make_ui_image(world, &root, "ContinueHeadGlow", "sprites/ui/glow.svg", {270, 214, 250, 250},
                kOrder + 2);
  engine::Object& head = make_ui_image(world, &root, "ContinueHead", "sprites/head_pumpkin.svg",
                                       {270, 214, 124, 124}, kOrder + 3);
  auto& animator = head.add<engine::Animator>();
  head.add<BeatPulse>();
  return animator;
}

// The dial: the seconds left inside a ring of dots that go out one by one.
engine::Animator& make_dial(engine::World& world, engine::Object& root) {
  engine::Object& dial = world.create_object("Dial", &root);
  add_ui_image(dial, "sprites/ui/dial_ring.svg", {kDial.x, kDial.y, 200, 200}, kOrder + 2);
  auto& animator = dial.add<engine::Animator>();
  auto& countdown = dial.add<CountdownDial>();
  countdown.seconds = ContinTimer::kCountdownSeconds;
  countdown.dim_colour = {24, 12, 52, 235};  // an empty socket in the rim
  // Clockwise from the top, so the lit arc shrinks back toward twelve o'clock.
  for (int i = 0; i < kTicks; ++i) {
    const float angle = 2 * 3.14159265f * static_cast<float>(i) / kTicks;
    engine::Object& tick = world.create_object("Tick", &dial);
    auto& dot = tick.add<engine::UiPanel>();
    dot.rect = {kDial.x + kTickRadius * std::sin(angle), kDial.y - kTickRadius * std::cos(angle),
                13, 13};
    dot.corner_radius = 6.5f;
    dot.order = kOrder + 3;
    countdown.ticks.push_back(&dot);
  }
  engine::UiText& number = make_ui_text(world, &dial, "Count", "", {kDial.x, kDial.y, 140, 100}, 68,
                                        kWhite, true, kTextOrder);
  number.outline = 3;
  number.outline_color = kInk;
  countdown.number = &number;
  return animator;
}

void make_continue_button(engine::World& world, engine::Object& root) {
  engine::Object& button = make_button(world, "ContinueButton", "sprites/button_wide.svg",
                                       {270, 734}, {320, 96}, localised(world, "Continue"));
  button.set_parent(&root);
  button.get<engine::UiImage>()->order = kOrder + 4;
  button.get<engine::UiButton>()->order = kOrder + 4;
  auto* label = button.get<engine::UiText>();
  label->order = kOrder + 5;
  label->rect.x += 22;  // room for the advertisement mark
  make_ui_image(world, &button, "AdMark", "sprites/ui/icon_ad.svg", {150, 730, 46, 46}, kOrder + 5);
  auto& rewarded = button.add<AddRewarded>();
  rewarded.contine = &root;
  on_click_with_sound(button, [&rewarded] { rewarded.ShowRewardedCont(); });
  make_ui_text(world, &root, "AdHint", localised(world, "Watch a short ad to keep going"),
               {270, 802, 420, 34}, 20, kCream, false, kTextOrder);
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
  root.add<engine::UiButton>().rect = veil.rect;
  root.get<engine::UiButton>()->order = kOrder;

  make_card(world, &root, "Card",
            {.rect = {270, 512, 460, 640}, .order = kOrder + 1, .inner_line_inset = 12});
  engine::Animator& head = make_head(world, root);
  engine::UiText& title = make_ui_text(world, &root, "ContinueTitle", localised(world, "Continue?"),
                                       {270, 306, 420, 64}, 46, kAmber, true, kTextOrder);
  title.outline = 3;
  title.outline_color = kInk;
  make_ui_text(world, &root, "SurvivedLabel", localised(world, "You survived"), {270, 356, 420, 34},
               22, kCream, false, kTextOrder);
  engine::UiText& last =
      make_ui_text(world, &root, "Last", "0", {270, 402, 300, 64}, 52, kWhite, true, kTextOrder);
  make_ui_text(world, &root, "SecondsLabel", localised(world, "seconds"), {270, 442, 300, 30}, 20,
               kCream, false, kTextOrder);
  engine::Animator& tm = make_dial(world, root);
  make_continue_button(world, root);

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

  root.set_active(false);
  return root;
}

}  // namespace po::scenes
