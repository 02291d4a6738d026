#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/Math.h"
#include "engine/UiRect.h"
#include "engine/World.h"
#include "scenes/Palette.h"

namespace engine {
class AudioSource;
class UiImage;
class UiText;
}  // namespace engine

namespace po::scenes {

// Small recipes shared by the scenes: every scene is made of these few kinds of objects.

// Sorting layers of the world picture, back to front.
enum SortingLayer : int { kSky = 0, kFar = 10, kMid = 20, kNear = 30, kPlay = 40, kFront = 50 };

engine::Object& make_camera(engine::World& world);

// A sprite of the world picture, at a local position; sizes in world units.
struct SpriteDef {
  std::string sprite = {};
  engine::Vec2 position = {};
  engine::Vec2 size = {};
  int sorting_layer = kPlay;
  int order = 0;
};
// A new object, child of `parent` (null for a root object), that shows only the sprite.
engine::Object& make_sprite(engine::World& world, engine::Object* parent, std::string name,
                            const SpriteDef& def);

// The night sky and the four silhouette layers `p1` (nearest) to `p4` (farthest), each standing
// on the bottom of the screen. They are wider than the screen so that they can drift sideways.
struct Backdrop {
  engine::Object* p1 = nullptr;
  engine::Object* p2 = nullptr;
  engine::Object* p3 = nullptr;
  engine::Object* p4 = nullptr;
};
Backdrop make_backdrop(engine::World& world);

// The orbit: a ring around `pivot`, the hub on it, and the rotor that carries the arm and the
// head on a circle of kOrbitRadius world units about the pivot.
inline constexpr float kOrbitRadius = 1.43f;
struct Orbit {
  engine::Object* rotor = nullptr;
  engine::Object* head = nullptr;
};
Orbit make_orbit(engine::World& world, engine::Vec2 pivot);

// UI pieces on the logical screen (pixels, y down), for panels and scenes that lay their own
// out. A recipe that makes an object takes its parent (null for a root object) and its name,
// then a definition of its looks: designated initialisers name what differs from the defaults.
// Drawn by order, then by creation.

struct UiImageDef {
  std::string sprite = {};
  engine::UiRect rect = {};
  int order = 0;
};
// The image on `o`.
engine::UiImage& add_ui_image(engine::Object& o, const UiImageDef& def);
// A new object that shows only the image.
engine::Object& make_ui_image(engine::World& world, engine::Object* parent, std::string name,
                              const UiImageDef& def);

// Words centred in their rectangle, as given (translate them first).
struct UiTextDef {
  std::string text = {};
  engine::UiRect rect = {};
  float font_size = 24;
  engine::Color color = kCream;
  bool bold = false;
  int order = 0;
  // Breaks lines at words to fit the rectangle's width; otherwise only at '\n'.
  bool wrap = false;
  // A soft shadow under the words keeps them readable over busy art.
  bool shadow = true;
  // Logical pixels of outline around each letter (0: none).
  float outline = 0;
  engine::Color outline_color = kInk;
};
// The words on `o`.
engine::UiText& add_ui_text(engine::Object& o, const UiTextDef& def);
// A new object that shows only the words.
engine::UiText& make_ui_text(engine::World& world, engine::Object* parent, std::string name,
                             const UiTextDef& def);

// A button: an image that can be pressed, with words on its plate.
struct ButtonDef {
  std::string sprite = {};
  engine::Vec2 centre = {};
  engine::Vec2 size = {};
  // The untranslated words on the plate; make_button translates them. None when empty.
  std::string label = {};
  // The label's font size; 0: in proportion to the plate's height.
  float label_size = 0;
  // The image's and the button's; the label draws one above.
  int order = 10;
};
engine::Object& make_button(engine::World& world, engine::Object* parent, std::string name,
                            const ButtonDef& def);

// "BackButton", a wide button labelled "Back" that leads to the start scene with a click, under
// `parent` (null for a root object).
engine::Object& make_back_button(engine::World& world, engine::Object* parent, engine::Vec2 centre,
                                 engine::Vec2 size);

// Makes a button click audibly with the menus' one click (PlayButtonSound, which finds the
// surviving ButtonSound), then do `job`.
void on_click_with_sound(engine::Object& button, std::function<void()> job);
// The surviving object that carries that click: "ButtonSound", tagged `ButtonSound`, one per
// launch however often the start scene loads.
engine::Object& make_button_sound(engine::World& world);

// A card: a rounded violet panel with a lighter rim, the backing of a panel's or a scene's words.
struct CardDef {
  engine::UiRect rect = {};
  std::uint8_t opacity = 245;
  float corner_radius = 32;
  int order = 0;
  // How far inside the rim a fine second edge runs, on an object of its own named after the
  // card with "Inner" (0: none). It draws one order above the card, its corners a quarter
  // tighter.
  float inner_line_inset = 0;
};
// A new object, child of `parent`, that shows only the card.
engine::Object& make_card(engine::World& world, engine::Object* parent, std::string name,
                          const CardDef& def);

// A scene's title: its words in gold on the title plate ("TitlePlate"), in the plate's band. A
// longer translation shrinks to stay on the plate.
engine::UiText& make_title_plate(engine::World& world, const std::string& title,
                                 engine::UiRect plate, float font_size);

// The two music tracks, streamed and looping, a little under the effects so a chime or a
// smash always stands out: the menu waltz (on the surviving menu-music object) and the run's
// theme.
constexpr float kMusicVolume = 0.6f;
engine::AudioSource& add_menu_music(engine::Object& object);
engine::AudioSource& add_play_theme(engine::Object& object);

// An object that keeps itself alive across scene loads, one per tag.
engine::Object& make_survivor(engine::World& world, std::string name, std::string tag);

}  // namespace po::scenes
