#pragma once

#include <string>

namespace engine {
class World;
}

namespace po {

// The player's settings beside the preference store: how loud the music and the effects are
// under the sound switch, whether the camera shakes, whether bright flashes are toned down, the
// language and whether reminders are sent. Every field has the value a new player gets.
struct Settings {
  // Percent, 0 to 100 in steps of kVolumeStep; the master volume (the sound switch) multiplies
  // them.
  static constexpr int kVolumeStep = 10;
  static constexpr int kVolumeMax = 100;

  int music_volume = kVolumeMax;
  int effects_volume = kVolumeMax;
  bool screen_shake = true;
  bool reduced_flashing = false;
  // A shipped language code, or empty: follow the system's language.
  std::string language{};
  bool reminders = true;

  friend bool operator==(const Settings&, const Settings&) = default;
};

// The settings in force in `world`: the SettingsFile among its services, or the defaults when
// there is none (a test world without one plays as a new player does).
const Settings& settings_of(engine::World& world);

// How bright a flash or a pulse comes out, 0..1: 1, or kReducedFlash while reduced flashing is
// on (flashes then also swell less and fade in rather than pop).
inline constexpr float kReducedFlash = 0.35f;
float flash_strength(engine::World& world);

// The factor 0..1 a volume percent stands for.
inline float volume_level(int percent) {
  return static_cast<float>(percent) / static_cast<float>(Settings::kVolumeMax);
}

}  // namespace po
