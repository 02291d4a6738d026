/*
 * Builds the settings screen: one card with six rows of names and controls, plus the gear button
 * that leads to it. The row helpers create the widgets and return structs of pointers and
 * positions, which the builder stores in SettingsMenu. Clicks go the other way, through closures
 * that call the menu's Step and Toggle methods. The menu component is therefore created before the
 * rows, and its row fields are filled as each row is made.
 */
#include "scenes/SettingsScene.h"

#include <string>

#include "engine/UiButton.h"
#include "engine/UiFocusRules.h"
#include "engine/UiPanel.h"
#include "engine/UiText.h"
#include "engine/World.h"
#include "platform/Localisation.h"
#include "scenes/Palette.h"
#include "scenes/SceneKit.h"
#include "scenes/Scenes.h"
#include "shell/CloseSceneESC.h"
#include "shell/GoSelectScenes.h"
#include "shell/MeterEase.h"
#include "shell/PlayButtonSound.h"
#include "shell/Reset.h"
#include "shell/SettingsMenu.h"

namespace po::scenes {

namespace {

// The rows: names in a column on the left, controls in a column on the right.
constexpr float kFirstRowY = 282;
// Rows are counted from 0 and placed by their middle line, so rows 0 to 5 lie at y 282, 368, 454,
// 540, 626 and 712.
constexpr float kRowPitch = 86;
// The label box runs from x 40 to 264, just short of the left step button's edge at 270. Widening
// it would run under the controls.
constexpr float kLabelCentreX = 152;
constexpr float kLabelWidth = 224;
// The control column: a small round button at each end, the bar or the name between.
constexpr float kLessX = 296;
constexpr float kMoreX = 476;
constexpr float kStepButton = 52;
// Midway between the two buttons, at 386.
constexpr float kMiddleX = (kLessX + kMoreX) * 0.5f;
// The distance between the button centres less half a button at each end and 8 pixels of air on
// each side: 180 - 52 - 16 = 112.
constexpr float kMiddleWidth = kMoreX - kLessX - kStepButton - 16;

float row_y(int row) {
  return kFirstRowY + kRowPitch * static_cast<float>(row);
}

// The label's box has a fixed width, so a long translation is shrunk to fit, and left alignment
// keeps the names in one straight column.
void make_row_label(engine::World& world, engine::Object& card, const std::string& name,
                    const char* key, int row) {
  engine::UiText& label = make_ui_text(world, &card, name + "Label",
                                       {.text = localised(world, key),
                                        .rect = {kLabelCentreX, row_y(row), kLabelWidth, 40},
                                        .font_size = 25,
                                        .color = kCream,
                                        .bold = true,
                                        .order = 3,
                                        .outline = 1.5f});
  label.align = engine::UiText::Align::Left;
  label.fit_width = true;
}

// A small round button with a glyph on it; the glyph's art says what it does.
engine::UiButton& make_step_button(engine::World& world, engine::Object& card, std::string name,
                                   const char* glyph, float x, float y) {
  // No label is passed, so make_button adds no text and the glyph takes its place, as a child
  // drawn one order higher. The button has no action yet; the caller adds it through the returned
  // reference.
  engine::Object& button = make_button(world, &card, name,
                                       {.sprite = "sprites/button_small.svg",
                                        .centre = {x, y},
                                        .size = {kStepButton, kStepButton},
                                        .order = 10});
  make_ui_image(world, &button, name + "Glyph",
                {.sprite = glyph, .rect = {x, y - 1, 30, 30}, .order = 11});
  return *button.get<engine::UiButton>();
}

// The closures hold a reference to the menu, not a copy, so the menu has to live as long as the
// buttons do. The pointers in the returned row likewise refer to components owned by the scene's
// objects.
SettingsMenu::VolumeRow make_volume_row(engine::World& world, engine::Object& card,
                                        SettingsMenu& menu, const std::string& name,
                                        const char* key, int row, bool music) {
  const float y = row_y(row);
  make_row_label(world, card, name, key, row);
  engine::UiButton& less =
      make_step_button(world, card, name + "Down", "sprites/ui/step_minus.svg", kLessX, y);
  engine::UiButton& more =
      make_step_button(world, card, name + "Up", "sprites/ui/step_plus.svg", kMoreX, y);
  // The effects row's click comes after the change, as its sample at the new level.
  if (music) {
    // The click sounds first, then the level moves by one step down or up.
    on_click_with_sound(less.object(), [&menu] { menu.StepMusic(-1); });
    on_click_with_sound(more.object(), [&menu] { menu.StepMusic(+1); });
  } else {
    // Plain handlers without a PlayButtonSound of their own: adding one would sound a click at the
    // old level before the change.
    less.on_click.push_back([&menu] { menu.StepEffects(-1); });
    more.on_click.push_back([&menu] { menu.StepEffects(+1); });
  }

  SettingsMenu::VolumeRow out;
  // The bar lies in the lower half of the row and the percentage above it. In row 0 the bar covers
  // y 286 to 298 and the percentage's box 257 to 283, so they don't touch.
  out.track = {kMiddleX, y + 10, kMiddleWidth, 12};
  engine::Object& track = world.create_object(name + "Track", &card);
  auto& track_panel = track.add<engine::UiPanel>();
  track_panel.rect = out.track;
  track_panel.color = with_alpha(kInk, 220);
  track_panel.corner_radius = 6;
  track_panel.border_color = with_alpha(kCardLine, 200);
  track_panel.border_width = 1.5f;
  track_panel.order = 3;
  engine::Object& fill = world.create_object(name + "Meter", &card);
  // The fill starts as wide as the track and draws one order above it. The row keeps the track's
  // rectangle separately, so the full width stays known when the fill's own rectangle changes.
  out.fill = &fill.add<engine::UiPanel>();
  out.fill->rect = out.track;
  out.fill->color = kScoreGold;
  out.fill->corner_radius = 6;
  out.fill->order = 4;
  fill.add<MeterEase>().seconds = 0.25f;
  out.percent = &make_ui_text(world, &card, name + "Percent",
                              {.rect = {kMiddleX, y - 12, kMiddleWidth, 26},
                               .font_size = 20,
                               .color = kScoreGold,
                               .bold = true,
                               .order = 3,
                               .outline = 1.5f});
  return out;
}

SettingsMenu::SwitchRow make_switch_row(engine::World& world, engine::Object& card,
                                        const std::string& name, const char* key, int row,
                                        std::function<void()> toggle) {
  const float y = row_y(row);
  make_row_label(world, card, name, key, row);
  // The switch: a pill the knob slides along, gold when on; the whole pill is the button.
  constexpr float kTrackWidth = 92;
  constexpr float kTrackHeight = 44;
  constexpr float kKnob = 34;
  // The pill's centre comes out at 476 - 26 - 46 + 2 = 406, so it covers x 360 to 452.
  const float track_x = kMoreX - kStepButton * 0.5f - kTrackWidth * 0.5f + 2;
  engine::Object& button = world.create_object(name + "Switch", &card);
  SettingsMenu::SwitchRow out;
  // The face gets no colour here: it depends on the setting, and the menu is given the colours for
  // on and off.
  out.track = &button.add<engine::UiPanel>();
  out.track->rect = {track_x, y, kTrackWidth, kTrackHeight};
  out.track->corner_radius = kTrackHeight * 0.5f;
  out.track->border_color = kAmber;
  out.track->border_width = 2.5f;
  out.track->order = 10;
  // The button must be added before on_click_with_sound, which looks it up on this object.
  auto& press = button.add<engine::UiButton>();
  press.rect = out.track->rect;
  press.order = 10;
  on_click_with_sound(button, std::move(toggle));
  // Half the difference between the pill and the knob, 29, would put the knob flush with the
  // pill's end; 5 less leaves a rim. The knob's centre is thus 382 when off and 430 when on.
  out.off_x = track_x - (kTrackWidth - kKnob) * 0.5f + 5;
  out.on_x = track_x + (kTrackWidth - kKnob) * 0.5f - 5;
  engine::Object& knob = world.create_object(name + "Knob", &button);
  out.knob = &knob.add<engine::UiPanel>();
  // The knob is placed as if off. Both positions go back in the row, so the menu can place it for
  // the stored setting.
  out.knob->rect = {out.off_x, y, kKnob, kKnob};
  out.knob->color = kCream;
  out.knob->corner_radius = kKnob * 0.5f;
  out.knob->border_color = kButtonLabel;
  out.knob->border_width = 2;
  out.knob->order = 11;
  // The word's box runs from x 270 to 346, and right alignment keeps it near the pill, 14 pixels
  // from its edge, however short it is.
  out.word = &make_ui_text(world, &card, name + "State",
                           {.rect = {track_x - kTrackWidth * 0.5f - 52, y, 76, 30},
                            .font_size = 20,
                            .color = kCream,
                            .bold = true,
                            .order = 3});
  out.word->align = engine::UiText::Align::Right;
  out.word->fit_width = true;
  return out;
}

}  // namespace

void build_settings_scene(engine::World& world) {
  make_camera(world);
  make_backdrop(world);

  // The back key, like "Back", leads to the start scene.
  world.create_object("BackKey").add<CloseSceneESC>(kStartScene);
  // The options may be absent, so the pointer is tested before its flag is read. Without them no
  // Reset object is made.
  const auto* options = world.services().find<SceneOptions>();
  if (options && options->test_aids)
    world.create_object("Reset").add<Reset>();

  engine::Object& plate =
      make_ui_image(world, nullptr, "TitlePlate",
                    {.sprite = "sprites/title_plate.svg", .rect = {270, 130, 440, 184}});
  add_ui_text(plate, {.text = localised(world, "Settings"),
                      .rect = {270, 123, 330, 70},
                      .font_size = 50,
                      .color = kTitleGold,
                      .bold = true,
                      .order = 1,
                      .outline = 3})
      .fit_width = true;

  constexpr float kCardTop = 232;
  // The bottom edge follows the last row: 712 + 54 = 766, so the card is 534 high and centred at
  // 499. A seventh row would need row_y(6) here, and its edge at 852 would overlap "Back", which
  // starts at 840.
  const float card_bottom = row_y(5) + 54;
  engine::Object& card =
      make_card(world, nullptr, "SettingsCard",
                {.rect = {270, (kCardTop + card_bottom) * 0.5f, 508, card_bottom - kCardTop},
                 .opacity = 235,
                 .corner_radius = 28,
                 .inner_line_inset = 7});

  engine::Object& logic = world.create_object("SettingsMenu");
  auto& menu = logic.add<SettingsMenu>();
  menu.on_color = kScoreGold;
  menu.off_color = with_alpha(kInk, 230);
  // The sample: the menus' click, heard at the effects level just chosen.
  menu.sample = &logic.add<PlayButtonSound>();

  // The row numbers and the flag must agree with the fields: the last argument picks which volume
  // the buttons change.
  menu.music = make_volume_row(world, card, menu, "Music", text_key("Music"), 0, true);
  menu.effects = make_volume_row(world, card, menu, "Effects", text_key("Effects"), 1, false);
  menu.shake = make_switch_row(world, card, "Shake", text_key("Screen shake"), 2,
                               [&menu] { menu.ToggleShake(); });
  menu.flashing = make_switch_row(world, card, "Flashing", text_key("Reduced flashing"), 3,
                                  [&menu] { menu.ToggleFlashing(); });
  menu.reminders = make_switch_row(world, card, "Reminders", text_key("Reminders"), 4,
                                   [&menu] { menu.ToggleReminders(); });

  // The language row is put together by hand from the same columns: it has step buttons like a
  // volume row, but a name between them instead of a bar.
  const float y = row_y(5);
  make_row_label(world, card, "Language", text_key("Language"), 5);
  engine::UiButton& prev =
      make_step_button(world, card, "LanguagePrev", "sprites/ui/step_left.svg", kLessX, y);
  engine::UiButton& next =
      make_step_button(world, card, "LanguageNext", "sprites/ui/step_right.svg", kMoreX, y);
  on_click_with_sound(prev.object(), [&menu] { menu.StepLanguage(-1); });
  on_click_with_sound(next.object(), [&menu] { menu.StepLanguage(+1); });
  menu.language = &make_ui_text(world, &card, "LanguageName",
                                {.rect = {kMiddleX, y, kMiddleWidth, 36},
                                 .font_size = 22,
                                 .color = kScoreGold,
                                 .bold = true,
                                 .order = 3,
                                 .outline = 1.5f});
  // A language name longer than the 112 pixels between the buttons shrinks instead of running
  // under them.
  menu.language->fit_width = true;

  engine::Object& back = make_button(world, nullptr, "BackButton",
                                     {.sprite = "sprites/button_wide.svg",
                                      .centre = {270, 880},
                                      .size = {240, 80},
                                      .label = text_key("Back")});
  auto& go = back.add<GoSelectScenes>();
  go.sceneId = kStartScene;
  on_click_with_sound(back, [&go] { go.Go(); });

  // Without a pointer the focus starts on "Back", which Enter presses before the ring shows;
  // the arrows then walk the rows, each row's buttons left to right.
  world.create_object("MenuFocus").add<engine::UiFocusRules>().default_focus =
      back.get<engine::UiButton>();
}

// For another scene to place in its corner; it takes the player to the settings scene. The icon is
// a child drawn at 11, one above the button's default order of 10, and one pixel up like the step
// buttons' glyphs.
void make_settings_button(engine::World& world) {
  constexpr engine::UiRect kGear{482, 36, 52, 52};
  engine::Object& button = make_button(
      world, nullptr, "SettingsButton",
      {.sprite = "sprites/button_small.svg", .centre = kGear.centre(), .size = {52, 52}});
  make_ui_image(
      world, &button, "SettingsIcon",
      {.sprite = "sprites/ui/gear_icon.svg", .rect = {kGear.x, kGear.y - 1, 36, 36}, .order = 11});
  auto& go = button.add<GoSelectScenes>();
  go.sceneId = kSettingsScene;
  on_click_with_sound(button, [&go] { go.Go(); });
}

}  // namespace po::scenes
