#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/Math.h"
#include "engine/UiRect.h"
#include "engine/World.h"

namespace engine {
class UiImage;
class UiText;
}  // namespace engine

namespace po::scenes {

// Small recipes shared by the scenes: every scene is made of these few kinds of objects.

// Sorting layers of the world picture, back to front.
enum SortingLayer : int { kSky = 0, kFar = 10, kMid = 20, kNear = 30, kPlay = 40, kFront = 50 };

engine::Object& make_camera(engine::World& world);

// A sprite object at a world position, `size` in world units.
engine::Object& make_sprite(engine::World& world, std::string name, std::string sprite,
                            engine::Vec2 position, engine::Vec2 size, int sorting_layer,
                            int order = 0, engine::Object* parent = nullptr);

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
// head on a circle of about 9 units.
inline constexpr float kOrbitRadius = 1.43f;
struct Orbit {
  engine::Object* rotor = nullptr;
  engine::Object* head = nullptr;
};
Orbit make_orbit(engine::World& world, engine::Vec2 pivot);

// A UI button: an image on the logical screen (pixels, centre and size) that can be pressed.
// `label` is drawn on it when not empty.
engine::Object& make_button(engine::World& world, std::string name, std::string sprite,
                            engine::Vec2 centre, engine::Vec2 size, std::string label = {});

// Makes a button click audibly with the menus' sound, then do `job`.
void on_click_with_sound(engine::Object& button, std::function<void()> job);

// A line of text on the logical screen, wrapped to `width`.
engine::Object& make_text(engine::World& world, std::string name, std::string text,
                          engine::Vec2 centre, float font_size, engine::Color color,
                          bool bold = false, float width = 520);

// UI pieces on the logical screen (pixels, y down), for panels and scenes that lay their own
// out. `parent` may be null for a root object. Drawn by order, then by creation.

// An image over `rect` on `o`.
engine::UiImage& add_ui_image(engine::Object& o, std::string sprite, engine::UiRect rect,
                              int order);
// A new object, child of `parent`, that shows only an image.
engine::Object& make_ui_image(engine::World& world, engine::Object* parent, std::string name,
                              std::string sprite, engine::UiRect rect, int order);

// A text centred in `rect` on `o`, not wrapped; the shadow keeps it readable over busy art.
engine::UiText& add_ui_text(engine::Object& o, std::string text, engine::UiRect rect,
                            float font_size, engine::Color color, bool bold, int order,
                            bool shadow = true);
// A new object, child of `parent`, that shows only a text as add_ui_text makes it.
engine::UiText& make_ui_text(engine::World& world, engine::Object* parent, std::string name,
                             std::string text, engine::UiRect rect, float font_size,
                             engine::Color color, bool bold, int order, bool shadow = true);

// A card: a rounded violet panel with a lighter rim, the backing of a panel's or a scene's words.
struct CardDef {
  engine::UiRect rect;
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

// An object that keeps itself alive across scene loads, one per tag.
engine::Object& make_survivor(engine::World& world, std::string name, std::string tag);

}  // namespace po::scenes
