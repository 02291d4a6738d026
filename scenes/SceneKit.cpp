/*
 * Builds the small standard objects that scenes are put together from: sprites, backdrop, orbit,
 * texts, buttons, cards and sound sources. The add_ functions put a component on an object the
 * caller already has, while the make_ functions create the object first and often call an add_
 * function for its looks. Definitions are copied field by field into the component, and the
 * returned reference lets the caller set what the definition lacks, such as fit_width. Buttons
 * come without an action; on_click_with_sound adds it afterwards.
 */
#include "scenes/SceneKit.h"

#include <utility>

#include "engine/AudioSource.h"
#include "engine/Camera.h"
#include "engine/SingleInstance.h"
#include "engine/SpriteRenderer.h"
#include "engine/UiButton.h"
#include "engine/UiImage.h"
#include "engine/UiPanel.h"
#include "engine/UiText.h"
#include "platform/Localisation.h"
#include "scenes/Palette.h"
#include "shell/ButtonSound.h"
#include "shell/GoSelectScenes.h"
#include "shell/PlayButtonSound.h"
#include "state/SceneIndex.h"
#include "state/TagsEnum.h"

namespace po::scenes {

engine::Object& make_camera(engine::World& world) {
  engine::Object& o = world.create_object("Main Camera");
  o.add<engine::Camera>();
  return o;
}

engine::Object& make_sprite(engine::World& world, engine::Object* parent, std::string name,
                            const SpriteDef& def) {
  engine::Object& o = world.create_object(std::move(name), parent);
  o.set_local_position(def.position);
  auto& r = o.add<engine::SpriteRenderer>();
  r.sprite = def.sprite;
  r.size = def.size;
  r.sorting_layer = def.sorting_layer;
  r.order = def.order;
  return o;
}

// World units have y up with the screen's bottom at -5, and the sky fills the 5.625 by 10 view.
// The layers are 9.375 wide, which leaves 1.875 spare on each side for drifting sideways.
Backdrop make_backdrop(engine::World& world) {
  make_sprite(world, nullptr, "Sky",
              {.sprite = "sprites/sky.svg", .size = {5.625f, 10}, .sorting_layer = kSky});
  // Sizes follow the artwork at 96 pixels a unit, in rows of artwork; `bottom` is how far above
  // the screen's bottom a layer's artwork ends.
  auto layer = [&](const char* name, int rows, int bottom, int order) {
    // A sprite is placed by its centre, so half the height is added to the bottom edge. For p4,
    // 282 rows are 2.9375 units and 90 rows are 0.9375, giving a centre of -5 + 0.9375 + 1.46875 =
    // -2.59375. The name doubles as the artwork's file name.
    const float height = static_cast<float>(rows) / 96;
    return &make_sprite(world, nullptr, name,
                        {.sprite = std::string("sprites/") + name + ".svg",
                         .position = {0, -5 + static_cast<float>(bottom) / 96 + height * 0.5f},
                         .size = {9.375f, height},
                         .sorting_layer = kFar,
                         .order = order});
  };
  // Each layer's artwork starts at its first row with something on it, and the ones behind the
  // front layer end a little below where its solid ground begins (97 rows up): rows that are
  // empty or never seen would only take memory. The layers only ever move sideways.
  constexpr int kUnderGround = 90;
  Backdrop b;
  // A rising order within the one sorting layer draws the farthest first and p1 last. The row
  // counts must match the artwork's heights, or the layer is stretched.
  b.p4 = layer("p4", 282, kUnderGround, 0);
  b.p3 = layer("p3", 141, kUnderGround, 1);
  b.p2 = layer("p2", 330, kUnderGround, 2);
  b.p1 = layer("p1", 180, 0, 3);
  return b;
}

// Only the arm and head are children of the rotor, so turning it swings them about the pivot while
// the ring and hub stay still. All share one sorting layer and are stacked by order: ring 0, arm
// 1, hub 2, head 3, so the hub and the head cover the arm's ends.
Orbit make_orbit(engine::World& world, engine::Vec2 pivot) {
  make_sprite(world, nullptr, "OrbitRing",
              {.sprite = "sprites/orbit_ring.svg", .position = pivot, .size = {3.125f, 3.125f}});
  engine::Object& rotor = world.create_object("Rotor");
  rotor.set_local_position(pivot);
  // The arm hangs from the pivot down to the head; its artwork runs left (hub) to right (head).
  engine::Object& arm = make_sprite(world, &rotor, "Arm",
                                    {.sprite = "sprites/rotor_arm.svg",
                                     .position = {0, -kOrbitRadius * 0.5f},
                                     .size = {kOrbitRadius, 0.16f},
                                     .order = 1});
  // The sprite is 1.43 long along x and centred 0.715 below the pivot. A quarter turn clockwise
  // points its right end down, so it reaches exactly from the pivot to the head's centre.
  arm.set_local_rotation(-90);
  engine::Object& head = make_sprite(world, &rotor, "Head",
                                     {.sprite = "sprites/head_pumpkin.svg",
                                      .position = {0, -kOrbitRadius},
                                      .size = {0.8f, 0.8f},
                                      .order = 3});
  make_sprite(
      world, nullptr, "Hub",
      {.sprite = "sprites/rotor_hub.svg", .position = pivot, .size = {0.667f, 0.667f}, .order = 2});
  return {&rotor, &head};
}

engine::UiImage& add_ui_image(engine::Object& o, const UiImageDef& def) {
  auto& image = o.add<engine::UiImage>();
  image.sprite = def.sprite;
  image.rect = def.rect;
  image.order = def.order;
  return image;
}

engine::Object& make_ui_image(engine::World& world, engine::Object* parent, std::string name,
                              const UiImageDef& def) {
  engine::Object& o = world.create_object(std::move(name), parent);
  add_ui_image(o, def);
  return o;
}

engine::UiText& add_ui_text(engine::Object& o, const UiTextDef& def) {
  auto& t = o.add<engine::UiText>();
  t.text = def.text;
  t.rect = def.rect;
  t.font_size = def.font_size;
  t.color = def.color;
  t.bold = def.bold;
  t.order = def.order;
  t.wrap = def.wrap;
  t.shadow = def.shadow;
  t.outline = def.outline;
  t.outline_color = def.outline_color;
  return t;
}

engine::UiText& make_ui_text(engine::World& world, engine::Object* parent, std::string name,
                             const UiTextDef& def) {
  engine::Object& o = world.create_object(std::move(name), parent);
  return add_ui_text(o, def);
}

// The image, the button and the label are three components on one object, and the image and the
// button share one rectangle, so what is seen is what can be pressed. An empty label adds no text
// at all, which suits buttons that get a glyph instead.
engine::Object& make_button(engine::World& world, engine::Object* parent, std::string name,
                            const ButtonDef& def) {
  engine::Object& o = world.create_object(std::move(name), parent);
  const engine::UiRect rect{def.centre.x, def.centre.y, def.size.x, def.size.y};
  add_ui_image(o, {.sprite = def.sprite, .rect = rect, .order = def.order});
  auto& button = o.add<engine::UiButton>();
  button.rect = rect;
  button.order = def.order;
  if (!def.label.empty()) {
    // With no label size given, a plate 96 high gets letters of 96 * 0.42, about 40 pixels, and
    // one 80 high about 34.
    engine::UiText& text =
        add_ui_text(o, {.text = localised(world, def.label),
                        .rect = rect,
                        .font_size = def.label_size > 0 ? def.label_size : def.size.y * 0.42f,
                        .color = kButtonLabel,
                        .bold = true,
                        .order = def.order + 1,
                        .shadow = false});
    text.rect.y -= def.size.y * 0.04f;  // the plate's face sits a little above its shadow
    // A longer translation shrinks to stay inside the plate's straight part.
    text.rect.width = def.size.x * 0.88f;
    text.fit_width = true;
  }
  return o;
}

// The button must already have its UiButton, because the lookup is used without a check. The
// handler is appended, so earlier ones stay, and the click is played before the job runs. Each
// call also adds a PlayButtonSound of its own, which the closure refers to.
void on_click_with_sound(engine::Object& button, std::function<void()> job) {
  auto& click = button.add<PlayButtonSound>();
  button.get<engine::UiButton>()->on_click.push_back([&click, job = std::move(job)] {
    click.Play();
    job();
  });
}

// The tag and the audio source are set up first, since ButtonSound is then pointed at that source.
engine::Object& make_button_sound(engine::World& world) {
  engine::Object& o = world.create_object("ButtonSound");
  o.set_tag(std::string(name_of(TagsEnum::ButtonSound)));
  auto& click = o.add<engine::AudioSource>();
  click.clip = "sounds/ui_click.wav";
  // It applies the single-instance rule itself when it is created.
  o.add<ButtonSound>().audioSource = &click;
  return o;
}

engine::Object& make_back_button(engine::World& world, engine::Object* parent, engine::Vec2 centre,
                                 engine::Vec2 size) {
  engine::Object& back = make_button(world, parent, "BackButton",
                                     {.sprite = "sprites/button_wide.svg",
                                      .centre = centre,
                                      .size = size,
                                      .label = text_key("Back")});
  auto& go = back.add<GoSelectScenes>();
  go.sceneId = kStartScene;
  on_click_with_sound(back, [&go] { go.Go(); });
  return back;
}

// The words' box follows from the plate's size, so plates of other sizes keep the same
// proportions. A plate of 440 by 184 at y 160 gives a box 330 wide and about 70 high, centred at
// about 153.
engine::UiText& make_title_plate(engine::World& world, const std::string& title,
                                 engine::UiRect plate, float font_size) {
  engine::Object& o = make_ui_image(world, nullptr, "TitlePlate",
                                    {.sprite = "sprites/title_plate.svg", .rect = plate});
  // The band of the ribbon sits a little above the plate's middle.
  engine::UiText& words = add_ui_text(o, {.text = title,
                                          .rect = {plate.x, plate.y - plate.height * 0.038f,
                                                   plate.width * 0.75f, plate.height * 0.38f},
                                          .font_size = font_size,
                                          .color = kTitleGold,
                                          .bold = true,
                                          .order = 1,
                                          .outline = 3});
  words.fit_width = true;
  return words;
}

engine::Object& make_card(engine::World& world, engine::Object* parent, std::string name,
                          const CardDef& def) {
  // The name is copied, not moved, because the inner edge's name is built from it below.
  engine::Object& card = world.create_object(name, parent);
  auto& face = card.add<engine::UiPanel>();
  face.rect = def.rect;
  face.color = with_alpha(kCardFace, def.opacity);
  face.corner_radius = def.corner_radius;
  face.border_color = kCardRim;
  face.border_width = 5;
  face.order = def.order;
  if (def.inner_line_inset > 0) {
    // The inner edge is a sibling of the card under the same parent, not its child, so the
    // returned object does not lead to it. The inset is taken off both sides: 7 on a card 508 wide
    // leaves 494.
    engine::Object& inner = world.create_object(name + "Inner", parent);
    auto& line = inner.add<engine::UiPanel>();
    line.rect = {def.rect.x, def.rect.y, def.rect.width - 2 * def.inner_line_inset,
                 def.rect.height - 2 * def.inner_line_inset};
    line.color = {0, 0, 0, 0};  // the edge only
    line.corner_radius = def.corner_radius * 0.75f;
    line.border_color = with_alpha(kCardLine, 120);
    line.border_width = 2;
    line.order = def.order + 1;
  }
  return card;
}

// Only sets the source up; nothing here starts it. The caller gets the reference for that.
engine::AudioSource& add_menu_music(engine::Object& object) {
  auto& music = object.add<engine::AudioSource>();
  music.clip = "music/menu.ogg";
  music.music = true;
  music.loop = true;
  music.volume = kMusicVolume;
  return music;
}

engine::AudioSource& add_play_theme(engine::Object& object) {
  auto& music = object.add<engine::AudioSource>();
  music.clip = "music/play.ogg";
  music.music = true;
  music.loop = true;
  music.volume = kMusicVolume;
  return music;
}

// SingleInstance keeps one object per tag, so two survivors with different jobs need different
// tags. The tag is set before the component goes on.
engine::Object& make_survivor(engine::World& world, std::string name, std::string tag) {
  engine::Object& o = world.create_object(std::move(name));
  o.set_tag(std::move(tag));
  o.add<engine::SingleInstance>();
  return o;
}

}  // namespace po::scenes
