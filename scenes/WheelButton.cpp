/*
 * Assembles the button from components and links them by pointer. A press goes through
 * GoSelectScenes to kWheelScene. The countdown is handed the button's Animator, which sits on the
 * same object as the BeatPulse that holds the halo, so the label and the button share one offer
 * state.
 */
#include "scenes/WheelButton.h"

#include "engine/Animator.h"
#include "engine/UiImage.h"
#include "engine/UiText.h"
#include "engine/World.h"
#include "platform/Localisation.h"
#include "rewards/WheelCountdown.h"
#include "scenes/Palette.h"
#include "scenes/SceneKit.h"
#include "scenes/Scenes.h"
#include "shell/BeatPulse.h"
#include "shell/GoSelectScenes.h"

namespace po::scenes {

void make_wheel_button(engine::World& world) {
  // The rect is given by its middle: x 62 less half of 84 puts the left edge at 20.
  constexpr engine::UiRect kButton{62, 430, 84, 84};
  engine::Object& button = make_button(world, nullptr, "WheelButton",
                                       {.sprite = "sprites/button_small.svg",
                                        .centre = kButton.centre(),
                                        .size = {kButton.width, kButton.height}});
  auto& go = button.add<GoSelectScenes>();
  go.sceneId = kWheelScene;
  // The handler keeps a reference, so the component must live as long as the button can be
  // pressed.
  on_click_with_sound(button, [&go] { go.Go(); });
  engine::UiImage& halo = add_ui_image(
      world.create_object("WheelHalo", &button),
      {.sprite = "sprites/ui/glow.svg", .rect = {kButton.x, kButton.y, 150, 150}, .order = 9});
  // Fully transparent at first, so no glow shows before a spin is on offer.
  halo.tint.a = 0;
  make_ui_image(world, &button, "WheelIcon",
                {.sprite = "sprites/ui/wheel_icon.svg",
                 .rect = {kButton.x, kButton.y - 2, 64, 64},
                 .order = 11});

  // While a free spin waits, the button beats like the shop's buy buttons and its halo glows.
  auto& offer = button.add<engine::Animator>();
  auto& pulse = button.add<BeatPulse>();
  pulse.beat_seconds = 1.3f;
  pulse.swell = 0.08f;
  pulse.with_children = true;
  pulse.halo = &halo;

  // Under the button like the gift's label across the screen, clear of the screen's edge; a
  // longer translation shrinks to fit.
  engine::UiText& label = make_ui_text(world, nullptr, "WheelCountdown",
                                       {.rect = {kButton.x, kButton.y + 58, 120, 30},
                                        .font_size = 20,
                                        .color = kCream,
                                        .bold = true,
                                        .order = 12,
                                        .outline = 2.5f});
  // The 120 px width centred on x 62 spans 2 to 122, and the top, 430 + 58 - 15 = 473, falls just
  // below the button's edge at 472.
  label.fit_width = true;
  auto& countdown = label.object().add<WheelCountdown>();
  countdown.label = &label;
  countdown.ready = localised(world, "Free spin!");
  countdown.offer = &offer;
  countdown.shimmer = true;
}

}  // namespace po::scenes
