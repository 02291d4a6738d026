#pragma once

#include <memory>
#include <string>

#include "engine/Behaviour.h"
#include "engine/Math.h"
#include "engine/UiRect.h"
#include "platform/SettingsFile.h"

namespace engine {
class UiPanel;
class UiText;
}  // namespace engine

namespace po {

class PlayButtonSound;

// The settings screen's logic: each control changes one setting, stores it in the settings file
// at once, applies it (the audio's levels, the reminders, the language) and tells the event log;
// the screen then shows the new value, animated. A world without a SettingsFile service keeps
// the changes for this screen only.
//
// Events: `setting {name, value}` for the volumes ("music", "effects", in percent), `switch
// {name, on}` for the switches ("shake", "flashing", "reminders"), and, through the
// localisation, `language {code}` when the texts' language changes.
class SettingsMenu : public engine::Behaviour {
 public:
  void on_started() override;
  // Slides the switches' knobs to where their value says.
  void on_frame() override;

  // Public operations, bound to the controls' clicks. `steps` is +1 or -1.
  void StepMusic(int steps);
  void StepEffects(int steps);
  void ToggleShake();
  void ToggleFlashing();
  void ToggleReminders();
  // Walks the list "System", then the eight languages, wrapping round; a change reloads the
  // current scene so every label takes the new language's text.
  void StepLanguage(int steps);

  // The looks of a volume row: its bar's fill (whose width shows the level) and the percentage.
  struct VolumeRow {
    engine::UiPanel* fill = nullptr;
    engine::UiText* percent = nullptr;
    // The full bar, which the fill spans at 100 %.
    engine::UiRect track{};
  };
  // The looks of a switch: the track that lights up when on, the knob, the word beside it.
  struct SwitchRow {
    engine::UiPanel* track = nullptr;
    engine::UiPanel* knob = nullptr;
    engine::UiText* word = nullptr;
    // The knob's centre x when off and when on.
    float off_x = 0;
    float on_x = 0;
    // Runtime state: where the knob is drawn now.
    float knob_x = 0;
  };

  // Scene data: the rows' looks (null parts are skipped), the language's name, and the sample:
  // the menus' click, played at the new effects level.
  VolumeRow music{};
  VolumeRow effects{};
  SwitchRow shake{};
  SwitchRow flashing{};
  SwitchRow reminders{};
  engine::UiText* language = nullptr;
  PlayButtonSound* sample = nullptr;
  // A switch's track when on and when off.
  engine::Color on_color{255, 214, 110, 255};
  engine::Color off_color{40, 14, 60, 230};

  // The name a language is shown under on the screen: its own name ("Deutsch", "Русский"), or
  // the translated "System" for "".
  static std::string language_name(engine::World& world, const std::string& code);

 private:
  SettingsFile& file();
  // Shows every value as it stands; `snap` puts the knobs in place at once.
  void show(bool snap);
  void tell_switch(const char* name, bool on);
  void tell_volume(const char* name, int percent);

  // Null until started: the world's settings file, or own_ when it has none.
  SettingsFile* file_ = nullptr;
  std::unique_ptr<SettingsFile> own_;
};

}  // namespace po
