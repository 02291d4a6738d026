#pragma once

namespace engine {
class World;
}

namespace po::scenes {

// The settings screen (kSettingsScene): on a card, one row per setting with its name and its
// control: the music and effects volumes (- and + beside a bar with the percentage), screen
// shake, reduced flashing and reminders (switches) and the language (its name between two
// arrows). "Back" and the back key lead to the start scene.
void build_settings_scene(engine::World& world);

// The start scene's gear button at the right of its top bar, which opens the settings screen.
void make_settings_button(engine::World& world);

}  // namespace po::scenes
