#include "scenes/WheelScene.h"

#include <string>

#include "engine/Animator.h"
#include "engine/AudioSource.h"
#include "engine/Camera.h"
#include "engine/SpriteRenderer.h"
#include "engine/UiButton.h"
#include "engine/UiFocusRules.h"
#include "engine/UiImage.h"
#include "engine/UiModal.h"
#include "engine/UiText.h"
#include "engine/World.h"
#include "platform/Localisation.h"
#include "rewards/PrizeReveal.h"
#include "rewards/SectorLabel.h"
#include "rewards/WheelCountdown.h"
#include "rewards/WheelLights.h"
#include "rewards/WhellLogic.h"
#include "scenes/Palette.h"
#include "scenes/SceneKit.h"
#include "scenes/Scenes.h"
#include "scenes/WalletKit.h"
#include "shell/BeatPulse.h"
#include "shell/CloseSceneESC.h"
#include "shell/GoSelectScenes.h"
#include "shell/Reset.h"
#include "state/AddMoneyEfect.h"

namespace po::scenes {

namespace {

constexpr float kPixelsPerUnit = engine::Input::kScreenHeight / 10.0f;

// The wheel's middle and the size its pictures are drawn at. The disc's picture is 400 px with
// the disc 196 px in radius; the rim's picture is 460 px on the same scale.
constexpr engine::Vec2 kCentre{270, 492};
constexpr float kScale = 0.98f;
constexpr float kDiscSide = 400 * kScale;
constexpr float kDiscRadius = 196 * kScale;
constexpr float kRimSide = 460 * kScale;
// The prize labels ride this far out, where the sectors are wide enough for "500".
constexpr float kLabelRadius = kDiscRadius * 0.64f;

// The spin button, the re-spin button and the countdown share the place under the wheel.
constexpr engine::UiRect kSpinPlace{270, 800, 300, 96};
constexpr float kBackY = 908;

// Draw orders of the wheel's UI, over the disc (a world sprite): the labels, the rim, its
// lights, the hub, the pointer; the buttons and the popup above all.
constexpr int kLabelOrder = 4;
constexpr int kRimOrder = 5;
constexpr int kLightsOrder = 6;
constexpr int kHubOrder = 7;
constexpr int kPointerOrder = 8;
// The landing's catcher, under the reward popup (whose own veil starts at 120).
constexpr int kRevealOrder = 110;

// The disc and the glow behind it, in front of the backdrop.
constexpr int kGlowLayer = kFront + 5;
constexpr int kDiscLayer = kFront + 10;

constexpr const char* kTickClip = "sounds/wheel_tick.wav";
constexpr const char* kSpinClip = "sounds/wheel_spin.wav";
constexpr const char* kWinClip = "sounds/wheel_win.wav";

engine::Object& make_title(engine::World& world) {
  engine::Object& plate =
      make_ui_image(world, nullptr, "TitlePlate",
                    {.sprite = "sprites/title_plate.svg", .rect = {270, 150, 440, 184}});
  // A longer translation shrinks to stay on the plate.
  add_ui_text(plate, {.text = localised(world, "Wheel of Fortune"),
                      .rect = {270, 143, 330, 70},
                      .font_size = 44,
                      .color = kTitleGold,
                      .bold = true,
                      .order = 1,
                      .outline = 3})
      .fit_width = true;
  return plate;
}

// The lights that tell a spin is on offer: the glow behind the wheel and the two sets of lit
// bulbs on its rim, chasing.
engine::Object& make_lights(engine::World& world, const engine::Camera& camera,
                            const WhellLogic& wheel) {
  engine::Object& lights = world.create_object("FreeSpinLights");
  engine::Object& glow = make_sprite(world, &lights, "WheelGlow",
                                     {.sprite = "sprites/ui/glow.svg",
                                      .position = camera.screen_to_world(kCentre),
                                      .size = {860 / kPixelsPerUnit, 860 / kPixelsPerUnit},
                                      .sorting_layer = kGlowLayer});
  engine::Object& a = make_ui_image(world, &lights, "WheelLightsA",
                                    {.sprite = "sprites/wheel/wheel_lights_a.svg",
                                     .rect = {kCentre.x, kCentre.y, kRimSide, kRimSide},
                                     .order = kLightsOrder});
  engine::Object& b = make_ui_image(world, &lights, "WheelLightsB",
                                    {.sprite = "sprites/wheel/wheel_lights_b.svg",
                                     .rect = {kCentre.x, kCentre.y, kRimSide, kRimSide},
                                     .order = kLightsOrder});
  auto& chase = lights.add<WheelLights>();
  chase.lights_a = &a;
  chase.lights_b = &b;
  chase.glow = glow.get<engine::SpriteRenderer>();
  chase.glow->tint = {255, 190, 90, 200};
  chase.wheel = &wheel;
  // Dark until the wheel says a spin is on offer.
  lights.set_active(false);
  return lights;
}

// The re-spin: a plate with the advertisement's mark at its left and "Spin again" beside it.
engine::Object& make_respin_button(engine::World& world) {
  constexpr engine::UiRect kPlate{kSpinPlace.x, kSpinPlace.y, 380, kSpinPlace.height};
  engine::Object& button = make_button(world, nullptr, "ReSpinButton",
                                       {.sprite = "sprites/button_wide.svg",
                                        .centre = kPlate.centre(),
                                        .size = {kPlate.width, kPlate.height}});
  // The mark and the words share the plate's straight part, clear of its rounded ends.
  constexpr float kEnd = 30;
  constexpr float kMark = 50;
  const float mark_x = kPlate.left() + kEnd + kMark * 0.5f;
  make_ui_image(world, &button, "ReSpinAdMark",
                {.sprite = "sprites/ui/icon_ad.svg",
                 .rect = {mark_x, kPlate.y - 4, kMark, kMark},
                 .order = 11});
  const float text_left = mark_x + kMark * 0.5f + 8;
  const float text_right = kPlate.left() + kPlate.width - kEnd;
  engine::UiText& label = make_ui_text(
      world, &button, "ReSpinLabel",
      {.text = localised(world, "Spin again"),
       .rect = {(text_left + text_right) * 0.5f, kPlate.y - 4, text_right - text_left, 50},
       .font_size = 36,
       .color = kButtonLabel,
       .bold = true,
       .order = 11,
       .shadow = false});
  label.fit_width = true;
  button.set_active(false);
  return button;
}

// A spin on offer says "press me" as the shop's buy buttons do: the plate with its words and
// mark swells at every beat, whenever it shows.
void beat(engine::Object& button) {
  button.add<engine::Animator>().set_bool("on", true);
  auto& pulse = button.add<BeatPulse>();
  pulse.beat_seconds = 1.2f;
  pulse.swell = 0.06f;
  pulse.with_children = true;
}

// The wheel's giftGO: the landing's flash on the disc, then the reward popup, a child of it.
void make_prize_reveal(engine::World& world, WhellLogic& wheel, engine::Object& disc,
                       AddMoney& wallet) {
  engine::Object& root = world.create_object("PrizeReveal");
  auto& reveal = root.add<PrizeReveal>();
  // Over the whole screen and under the popup's own veil: nothing below reacts, and a tap
  // opens the popup at once.
  auto& catcher = root.add<engine::UiButton>();
  catcher.rect = {engine::Input::kScreenWidth * 0.5f, engine::Input::kScreenHeight * 0.5f,
                  engine::Input::kScreenWidth, engine::Input::kScreenHeight};
  catcher.focusable = false;
  catcher.order = kRevealOrder;
  catcher.on_click.push_back([&reveal] { reveal.open_popup(); });
  // The back key, too, opens the popup rather than leaving the prize behind.
  root.add<engine::UiModal>().on_close = [&reveal] { reveal.open_popup(); };
  auto& chime = root.add<engine::AudioSource>();
  chime.clip = kWinClip;
  reveal.chime = &chime;

  engine::Object& flash =
      make_sprite(world, &disc, "PrizeFlash",
                  {.sprite = "sprites/wheel/wheel_win.svg",
                   .size = {kDiscSide / kPixelsPerUnit, kDiscSide / kPixelsPerUnit},
                   .sorting_layer = kDiscLayer,
                   .order = 1});
  flash.set_active(false);
  reveal.highlight = &flash;
  reveal.labels = wheel.listTextMoney;

  AddMoneyEfect& popup = make_reward_popup(world, &root, {.addMoney = &wallet});
  reveal.popup = &popup;
  wheel.addMoneyEfect = &popup;
  wheel.giftGO = &root;
  root.set_active(false);
}

}  // namespace

void build_wheel_scene(engine::World& world) {
  const engine::Camera& camera = *make_camera(world).get<engine::Camera>();
  make_backdrop(world);
  const auto* options = world.services().find<SceneOptions>();
  if (options && options->test_aids)
    world.create_object("Reset").add<Reset>();
  make_title(world);

  engine::Object& root = world.create_object("Whell");
  auto& wheel = root.add<WhellLogic>();
  auto& sound = root.add<engine::AudioSource>();
  sound.clip = kTickClip;
  wheel.audioSource = &sound;
  wheel.tickClip = kTickClip;
  wheel.spinClip = kSpinClip;

  // The disc is a sprite of the world picture, so that it can turn; the UI around it stays.
  engine::Object& disc =
      make_sprite(world, nullptr, "WheelDisc",
                  {.sprite = "sprites/wheel/wheel_disc.svg",
                   .position = camera.screen_to_world(kCentre),
                   .size = {kDiscSide / kPixelsPerUnit, kDiscSide / kPixelsPerUnit},
                   .sorting_layer = kDiscLayer});
  wheel.spinObject = &disc;
  wheel.rect = &disc;

  // Each prize rides on the sector that pays it.
  for (std::size_t i = 0; i < WhellLogic::prizes().size(); ++i) {
    engine::UiText& label = make_ui_text(world, nullptr, "Prize" + std::to_string(i),
                                         {.rect = {kCentre.x, kCentre.y, 84, 40},
                                          .font_size = 30,
                                          .color = kWhite,
                                          .bold = true,
                                          .order = kLabelOrder,
                                          .outline = 2.5f});
    auto& ride = label.object().add<SectorLabel>();
    ride.disc = &disc;
    ride.label = &label;
    ride.centre = kCentre;
    ride.radius = kLabelRadius;
    ride.angle = WhellLogic::sector_middle(WhellLogic::prizes()[i]);
    wheel.listTextMoney.push_back(&label);
  }
  make_ui_image(world, nullptr, "WheelRim",
                {.sprite = "sprites/wheel/wheel_rim.svg",
                 .rect = {kCentre.x, kCentre.y, kRimSide, kRimSide},
                 .order = kRimOrder});
  wheel.whell = &make_lights(world, camera, wheel);
  make_ui_image(world, nullptr, "WheelHub",
                {.sprite = "sprites/wheel/wheel_hub.svg",
                 .rect = {kCentre.x, kCentre.y, 86, 86},
                 .order = kHubOrder});
  // Fixed at the top, its tip over the disc's edge.
  make_ui_image(world, nullptr, "WheelPointer",
                {.sprite = "sprites/wheel/wheel_pointer.svg",
                 .rect = {kCentre.x, kCentre.y - kDiscRadius - 6, 54, 68},
                 .order = kPointerOrder});

  // The free spin, shown by the wheel when it is on offer.
  engine::Object& spin = make_button(world, nullptr, "SpinButton",
                                     {.sprite = "sprites/button_wide.svg",
                                      .centre = kSpinPlace.centre(),
                                      .size = {kSpinPlace.width, kSpinPlace.height},
                                      .label = text_key("Spin")});
  spin.get<engine::UiButton>()->on_click.push_back([&wheel] { wheel.Spin(); });
  beat(spin);
  spin.set_active(false);
  wheel.spinBut = &spin;
  engine::Object& again = make_respin_button(world);
  again.get<engine::UiButton>()->on_click.push_back([&wheel] { wheel.ShowRewardedSpin(); });
  beat(again);
  wheel.reSpinBut = &again;

  // In their place while neither is offered: how long until the next free spin.
  engine::UiText& countdown = make_ui_text(world, nullptr, "NextFreeSpin",
                                           {.rect = {kSpinPlace.x, kSpinPlace.y, 480, 48},
                                            .font_size = 28,
                                            .color = kCream,
                                            .bold = true,
                                            .outline = 2});
  countdown.fit_width = true;
  auto& next = countdown.object().add<WheelCountdown>();
  next.label = &countdown;
  next.waiting = localised(world, "Next free spin in {0}");
  next.hide_while = {&spin, &again};
  next.wheel = &wheel;

  engine::Object& back = make_button(world, nullptr, "BackButton",
                                     {.sprite = "sprites/button_wide.svg",
                                      .centre = {270, kBackY},
                                      .size = {200, 64},
                                      .label = text_key("Back")});
  auto& go_back = back.add<GoSelectScenes>();
  go_back.sceneId = kStartScene;
  on_click_with_sound(back, [&go_back] { go_back.Go(); });
  // The back key leads to the start scene like "Back", and goes with it while the wheel turns.
  world.create_object("BackKey", &back).add<CloseSceneESC>(kStartScene);
  wheel.closeBut = &back;

  AddMoney& wallet = make_wallet_bar(world, nullptr);
  make_prize_reveal(world, wheel, disc, wallet);

  auto& focus = world.create_object("WheelFocus").add<engine::UiFocusRules>();
  focus.default_focus = spin.get<engine::UiButton>();
}

}  // namespace po::scenes
