/*
 * Runs a settings screen on top of one settings file. A control's handler copies the current
 * settings, changes one field, stores the copy, applies the effect, emits an event and calls show,
 * which redraws from what the file then holds. Switch knobs are the exception: show places them
 * only when snapping, and on_frame slides them otherwise. The start hook must run before any other
 * method, because it sets the file pointer they all go through.
 */
#include "shell/SettingsMenu.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>
#include <utility>

#include "engine/Audio.h"
#include "engine/UiPanel.h"
#include "engine/UiText.h"
#include "engine/World.h"
#include "platform/CatalogueLocalisation.h"
#include "platform/LanguageChoice.h"
#include "platform/Localisation.h"
#include "platform/Notifications.h"
#include "platform/Platform.h"
#include "platform/SettingsFile.h"
#include "services/NotificationsControl.h"
#include "shell/PlayButtonSound.h"

namespace po {

namespace {

// Each language under its own name, so a player who cannot read the current one still finds
// theirs.
constexpr std::array<std::pair<std::string_view, std::string_view>, 8> kOwnNames = {{
    {"en", "English"},
    {"de", "Deutsch"},
    {"fr", "Français"},
    {"es", "Español"},
    {"it", "Italiano"},
    {"pt", "Português"},
    {"pl", "Polski"},
    {"ru", "Русский"},
}};

// The knob crosses its track in this long.
constexpr float kKnobSeconds = 0.15f;

int stepped(int percent, int steps) {
  return std::clamp(percent + steps * Settings::kVolumeStep, 0, Settings::kVolumeMax);
}

}  // namespace

void SettingsMenu::on_started() {
  file_ = world().services().find<SettingsFile>();
  // The fallback file is owned by own_ and reached through the same pointer, so the other methods
  // need not know which of the two they use.
  if (!file_) {
    own_ = std::make_unique<SettingsFile>(SettingsFile::Def{}, debug_log(world()));
    file_ = own_.get();
  }
  show(true);
}

void SettingsMenu::on_frame() {
  // The share of a full crossing made this frame: 0.03 s gives 0.03 / 0.15 = 0.2, so five such
  // frames take the knob across.
  const float step = static_cast<float>(world().delta_time()) / kKnobSeconds;
  const Settings& s = file().settings();
  // The rows are paired by pointer so that the new knob_x lands in the member and not in a copy.
  for (auto [row, on] :
       {std::pair{&shake, s.screen_shake}, std::pair{&flashing, s.reduced_flashing},
        std::pair{&reminders, s.reminders}}) {
    if (!row->knob)
      continue;
    const float target = on ? row->on_x : row->off_x;
    // The absolute value lets the "on" end lie on either side of the "off" end.
    const float span = std::abs(row->on_x - row->off_x);
    const float move = span * step;
    // Stops on the target instead of passing it and swinging back: from 90 towards 100 with a move
    // of 20, the knob lands on 100.
    row->knob_x = row->knob_x < target ? std::min(target, row->knob_x + move)
                                       : std::max(target, row->knob_x - move);
    row->knob->rect.x = row->knob_x;
  }
}

void SettingsMenu::StepMusic(int steps) {
  // A copy, so the file still holds the old volume for the comparison below.
  Settings next = file().settings();
  next.music_volume = stepped(next.music_volume, steps);
  if (next.music_volume == file().settings().music_volume)
    return;  // already at the end: nothing changes, nothing to tell
  file().change(next);
  if (auto* audio = world().services().find<engine::Audio>())
    audio->set_music_level(volume_level(next.music_volume));
  tell_volume("music", next.music_volume);
  show(false);
}

void SettingsMenu::StepEffects(int steps) {
  Settings next = file().settings();
  next.effects_volume = stepped(next.effects_volume, steps);
  if (next.effects_volume != file().settings().effects_volume) {
    file().change(next);
    // Must come before the sample at the end of this method, which would otherwise sound at the
    // old level.
    if (auto* audio = world().services().find<engine::Audio>())
      audio->set_effects_level(volume_level(next.effects_volume));
    tell_volume("effects", next.effects_volume);
    show(false);
  }
  // Heard at the level now in force, even at an end, so the player knows how loud it is.
  if (sample)
    sample->Play();
}

void SettingsMenu::ToggleShake() {
  Settings next = file().settings();
  next.screen_shake = !next.screen_shake;
  file().change(next);
  tell_switch("shake", next.screen_shake);
  show(false);
}

void SettingsMenu::ToggleFlashing() {
  Settings next = file().settings();
  next.reduced_flashing = !next.reduced_flashing;
  file().change(next);
  tell_switch("flashing", next.reduced_flashing);
  show(false);
}

// The world's NotificationsControl is told if there is one; only without it does the Notifications
// service get the switch directly, so a press is passed on once.
void SettingsMenu::ToggleReminders() {
  Settings next = file().settings();
  next.reminders = !next.reminders;
  file().change(next);
  // Off cancels what is scheduled (each told as a `notification` event) and schedules nothing.
  if (auto* control = world().find_first<NotificationsControl>())
    control->SetEnabled(next.reminders);
  else if (auto* platform = world().services().find<Notifications>())
    platform->set_enabled(next.reminders);
  tell_switch("reminders", next.reminders);
  show(false);
}

void SettingsMenu::StepLanguage(int steps) {
  // "" (System) first, then the shipped languages in their order.
  constexpr int kChoices = static_cast<int>(kLanguages.size()) + 1;
  const std::string& now = file().settings().language;
  // Stays at 0, the System entry, when the stored code matches none of the listed languages.
  int index = 0;
  for (int i = 0; i < static_cast<int>(kLanguages.size()); ++i)
    if (kLanguages[static_cast<std::size_t>(i)] == now)
      index = i + 1;
  // The sign of % follows its left operand, so a step back from 0 needs the added kChoices: with
  // nine choices, -1 becomes 8, the last language.
  index = ((index + steps) % kChoices + kChoices) % kChoices;
  const std::string code =
      index == 0 ? std::string() : std::string(kLanguages[static_cast<std::size_t>(index - 1)]);
  if (auto* localisation = world().services().find<CatalogueLocalisation>()) {
    // Taken before choose so the two can be compared: the choice may change while the language of
    // the texts does not, and then no reload is needed.
    const std::string before = localisation->language();
    localisation->choose(code, file());
    // Labels take their text when they start: the screen is built again in the new language.
    if (localisation->language() != before) {
      world().load_scene(world().current_scene());
      return;
    }
  } else {
    Settings next = file().settings();
    next.language = code;
    file().change(next);
  }
  // Reached when the texts kept their language or no CatalogueLocalisation exists; the shown name
  // may still have changed.
  show(false);
}

std::string SettingsMenu::language_name(engine::World& world, const std::string& code) {
  for (const auto& [language, name] : kOwnNames)
    if (language == code)
      return std::string(name);
  // Any code absent from the table ends here, not just the empty one.
  return localised(world, "System");
}

SettingsFile& SettingsMenu::file() {
  // Valid only once on_started has run.
  return *file_;
}

void SettingsMenu::show(bool snap) {
  const Settings& s = file().settings();
  for (auto [row, percent] :
       {std::pair{&music, s.music_volume}, std::pair{&effects, s.effects_volume}}) {
    if (row->fill) {
      // The bar's rectangle: MeterEase on its object slides it there.
      engine::UiRect bar = row->track;
      bar.width = row->track.width * volume_level(percent);
      // A rectangle's x is its centre, so the bar moves left by half the width it lost to keep its
      // left edge in place. A track 200 wide at x 100 gives, at level 0.5, a bar 100 wide at x 50;
      // both start at 0.
      bar.x = row->track.x - (row->track.width - bar.width) * 0.5f;
      row->fill->rect = bar;
    }
    if (row->percent)
      row->percent->text = std::to_string(percent) + " %";
  }
  for (auto [row, on] :
       {std::pair{&shake, s.screen_shake}, std::pair{&flashing, s.reduced_flashing},
        std::pair{&reminders, s.reminders}}) {
    if (row->track)
      row->track->color = on ? on_color : off_color;
    if (row->word)
      row->word->text = on ? localised(world(), "On") : localised(world(), "Off");
    // Only the first showing snaps. After a press the knob keeps its old place, from which
    // on_frame slides it.
    if (snap && row->knob) {
      row->knob_x = on ? row->on_x : row->off_x;
      row->knob->rect.x = row->knob_x;
    }
  }
  if (language)
    language->text = language_name(world(), s.language);
}

void SettingsMenu::tell_switch(const char* name, bool on) {
  world().emit("switch", {{"name", name}, {"on", on}});
}

void SettingsMenu::tell_volume(const char* name, int percent) {
  world().emit("setting", {{"name", name}, {"value", percent}});
}

}  // namespace po
