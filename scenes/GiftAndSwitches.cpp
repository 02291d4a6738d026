/*
 * Builds a timed gift button with its reward popup, and two top-bar toggle buttons, as objects in
 * the given world. Everything is wired at build time: each component gets the addresses of the
 * others it needs, and the click handlers hold references to components on their own button. A
 * press on the gift runs GtftLogic, which has the popup and the gift sound at hand; a press on a
 * switch changes its setting and then plays the click.
 */
#include "scenes/GiftAndSwitches.h"

#include <string>

#include "engine/Animator.h"
#include "engine/AudioSource.h"
#include "engine/Object.h"
#include "engine/UiButton.h"
#include "engine/UiImage.h"
#include "engine/UiRect.h"
#include "engine/UiText.h"
#include "platform/Localisation.h"
#include "rewards/GtftLogic.h"
#include "scenes/Palette.h"
#include "scenes/SceneKit.h"
#include "scenes/WalletKit.h"
#include "shell/GiftWobble.h"
#include "shell/OnOffSound.h"
#include "shell/PlayButtonSound.h"
#include "shell/VibrOnOff.h"
#include "state/AddMoney.h"
#include "state/AddMoneyEfect.h"

namespace po::scenes {

namespace {

// x and y are the centre, so the button ends at y = 430 + 42 = 472 and the 30-high label centred
// at 488 starts just below it, at 473.
constexpr engine::UiRect kGift{478, 430, 84, 84};

void make_gift(engine::World& world) {
  // Built first because the gift logic below stores its address. The wallet is looked up once,
  // here, so one added later is not picked up.
  AddMoneyEfect& popup = make_reward_popup(
      world, nullptr, {.addMoney = world.find_first<AddMoney>(), .title = text_key("Your gift")});

  engine::Object& button = make_button(
      world, nullptr, "GiftButton",
      {.sprite = "sprites/button_small.svg", .centre = kGift.centre(), .size = {84, 84}});
  // The first child: "Ready" or the time left, under the button where the wheel's countdown
  // sits under its own.
  make_ui_text(world, &button, "GiftLabel",
               {.rect = {kGift.x, kGift.y + 58, 124, 30},
                .font_size = 21,
                .color = kScoreGold,
                .bold = true,
                .order = 12,
                .outline = 2.5f})
      .fit_width = true;
  engine::UiImage& box = add_ui_image(
      world.create_object("GiftIcon", &button),
      {.sprite = "sprites/ui/gift_box.svg", .rect = {kGift.x, kGift.y - 2, 60, 60}, .order = 11});

  button.add<engine::Animator>();
  auto& sound = button.add<engine::AudioSource>();
  sound.clip = "sounds/gift.wav";
  auto& gift = button.add<GtftLogic>();
  gift.addMoneyEfect = &popup;
  gift.giftGO = &popup.object();
  gift.giftSound = &sound;
  button.add<GiftWobble>().box = &box;
  // The capture refers to the component itself, not to the local name, so it stays valid after
  // this function returns for as long as the component lives.
  on_click_with_sound(button, [&gift] { gift.Click(); });
}

// A top-bar switch: its image is the whole button, "on" or "off" as stored under `key`.
template <class Switch>
void make_switch(engine::World& world, std::string name, engine::Vec2 centre, std::string key,
                 std::string on_sprite, std::string off_sprite) {
  // on_sprite is not moved here because onSprite still needs it below.
  engine::Object& button = make_button(world, nullptr, std::move(name),
                                       {.sprite = on_sprite, .centre = centre, .size = {52, 52}});
  auto& change = button.add<Switch>();
  change.prefs = std::move(key);
  change.onSprite = std::move(on_sprite);
  change.offSprite = std::move(off_sprite);
  // The click after the change: the sound switch is heard turning on, not turning off.
  auto& click = button.add<PlayButtonSound>();
  button.get<engine::UiButton>()->on_click.push_back([&change, &click] {
    change.Ssw();
    click.Play();
  });
}

}  // namespace

void make_gift_and_switches(engine::World& world) {
  make_gift(world);
  // With centres 60 apart and buttons 52 wide, an 8 gap stays between the two switches.
  make_switch<OnOffSound>(world, "SoundSwitch", {360, 36}, "sound", "sprites/ui/sound_on.svg",
                          "sprites/ui/sound_off.svg");
  make_switch<VibrOnOff>(world, "VibrationSwitch", {420, 36}, "vibr", "sprites/ui/vibration_on.svg",
                         "sprites/ui/vibration_off.svg");
}

}  // namespace po::scenes
