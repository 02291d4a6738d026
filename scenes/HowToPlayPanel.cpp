#include "scenes/HowToPlayPanel.h"

#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "engine/Animator.h"
#include "engine/AudioSource.h"
#include "engine/BoxCollider.h"
#include "engine/Camera.h"
#include "engine/Input.h"
#include "engine/UiButton.h"
#include "engine/UiModal.h"
#include "engine/UiPanel.h"
#include "engine/UiText.h"
#include "gameplay/SwipeDetector.h"
#include "platform/Localisation.h"
#include "scenes/Palette.h"
#include "scenes/SceneKit.h"
#include "shell/GridViewController.h"
#include "shell/PageView.h"
#include "shell/SetAnimSt.h"
#include "shell/TupL.h"

namespace po::scenes {

namespace {

// The panel sits above everything else of the start scene's UI (which stays below order 20).
// Within it: the card, the pages' art and words, the invisible drag surface, then the
// controls, which must stay pressable on top of the drag surface.
constexpr int kVeilOrder = 100;
constexpr int kCardOrder = 101;
constexpr int kArtOrder = 102;
constexpr int kWordsOrder = 104;
constexpr int kDragOrder = 150;
constexpr int kControlOrder = 160;

constexpr engine::UiRect kCard{270, 470, 492, 720};
constexpr float kPixelsPerUnit = engine::Input::kScreenHeight / 10.0f;

// The panel's own: page headings a shade deeper than the titles, captions that recede, and a
// darker outline than the scenes' ink, for words on the card's paler art.
constexpr engine::Color kHeadingColour{255, 164, 58, 255};
constexpr engine::Color kCaptionColour = with_alpha(kCream, 190);
constexpr engine::Color kOutlineColour{26, 10, 51, 255};

struct Painter {
  engine::World& world;

  engine::Object& image(std::string name, std::string sprite, engine::UiRect rect,
                        engine::Object& parent, int order = kArtOrder) {
    return make_ui_image(world, &parent, std::move(name),
                         {.sprite = std::move(sprite), .rect = rect, .order = order});
  }

  engine::UiText& text(std::string name, std::string_view key, engine::UiRect rect,
                       engine::Object& parent, float size, engine::Color colour,
                       bool bold = false) {
    engine::UiText& t = make_ui_text(world, &parent, std::move(name),
                                     {.text = localised(world, key),
                                      .rect = rect,
                                      .font_size = size,
                                      .color = colour,
                                      .bold = bold,
                                      .order = kWordsOrder,
                                      .wrap = true});
    t.shadow_color = {5, 2, 15, 170};
    return t;
  }

  // A button of the panel's controls. It makes no sound of its own: every touch of the open
  // panel taps once (TupL on the panel).
  engine::UiButton& button(std::string name, std::string sprite, engine::UiRect rect,
                           engine::Object& parent) {
    engine::Object& o = image(std::move(name), std::move(sprite), rect, parent, kControlOrder);
    auto& b = o.add<engine::UiButton>();
    b.rect = rect;
    b.order = kControlOrder;
    return b;
  }

  engine::Object& page(int index, std::string_view heading, engine::Object& parent) {
    engine::Object& o = world.create_object("HowToPage" + std::to_string(index), &parent);
    auto& t = text("HowToHeading" + std::to_string(index), heading, {270, 226, 420, 48}, o, 34,
                   kHeadingColour, true);
    t.outline = 2;
    t.outline_color = kOutlineColour;
    return o;
  }

  void body(int index, std::string_view key, engine::Object& page) {
    text("HowToBody" + std::to_string(index), key, {270, 688, 424, 124}, page, 23, kCream);
  }
};

// A caption that starts right of its icon and never breaks.
void one_line(engine::UiText& text) {
  text.align = engine::UiText::Align::Left;
  text.wrap = false;
  text.fit_width = true;
}

// A caption under a picture: one line, shrunk when a translation is longer than its room.
void caption(engine::UiText& text) {
  text.wrap = false;
  text.fit_width = true;
}

// Page 0: the head on its orbit, with the three steering buttons under it.
void paint_steer(Painter& p, engine::Object& page) {
  // The ring art's circle (radius 137 of 300) is the orbit; the trail art shares its box.
  constexpr engine::UiRect kRing{270, 372, 240, 240};
  p.image("HowToRing", "sprites/orbit_ring.svg", kRing, page);
  p.image("HowToTrail", "sprites/ui/howto_trail.svg", kRing, page);
  p.image("HowToHub", "sprites/rotor_hub.svg", {270, 372, 48, 48}, page);
  // On the orbit 40 degrees below the right-hand side, where the trail ends.
  p.image("HowToHead", "sprites/head_pumpkin.svg", {354, 442, 66, 66}, page, kArtOrder + 1);
  struct Key {
    const char* sprite;
    float x;
    float size;
    const char* caption;
  };
  const std::array<Key, 3> keys{{{"sprites/button_left.svg", 150, 78, text_key("Left")},
                                 {"sprites/button_round.svg", 270, 92, text_key("Reverse")},
                                 {"sprites/button_right.svg", 390, 78, text_key("Right")}}};
  for (const Key& k : keys) {
    p.image(std::string("HowToKey") + k.caption, k.sprite, {k.x, 552, k.size, k.size}, page);
    caption(p.text(std::string("HowToKeyCaption") + k.caption, k.caption, {k.x, 612, 118, 26}, page,
                   18, kCaptionColour));
  }
  p.body(
      0,
      text_key("Tap \u2190 or \u2192 to send the head round its orbit that way; the round button "
               "reverses it. The arrow keys work too."),
      page);
}

// Page 1: a slice of the play field with the game's hazards falling in its five lanes, and
// the head waiting in the one lane that is clear.
void paint_dodge(Painter& p, engine::Object& page) {
  p.image("HowToLanes", "sprites/ui/howto_lanes.svg", {270, 400, 400, 300}, page);
  struct Hazard {
    const char* name;
    engine::UiRect rect;
  };
  // Lane centres at x = 126, 198, 270, 342 and 414; the speed lines of the field art sit
  // right above these rectangles.
  const std::array<Hazard, 4> hazards{{{"tombstone", {126, 372, 60, 72}},
                                       {"skull", {270, 318, 56, 56}},
                                       {"cauldron", {342, 398, 74, 62}},
                                       {"sword", {414, 350, 28, 110}}}};
  for (const Hazard& h : hazards) {
    p.image(std::string("HowTo_") + h.name, std::string("sprites/hazards/") + h.name + ".svg",
            h.rect, page, kArtOrder + 1);
  }
  p.image("HowToHead", "sprites/head_pumpkin.svg", {198, 464, 52, 52}, page, kArtOrder + 1);
  p.image("HowToWaveClock", "sprites/ui/howto_stopwatch.svg", {138, 590, 44, 44}, page);
  one_line(p.text("HowToWaveText", text_key("New wave every 20 s"), {316, 592, 300, 32}, page, 22,
                  kTitleGold, true));
  p.body(1,
         text_key(
             "Hazards fall in five lanes. Keep the head out of their way: one touch ends the run."),
         page);
}

// Page 2: the four pickups as they fall in the game, what each does, and the score.
void paint_collect(Painter& p, engine::Object& page) {
  struct Pickup {
    const char* name;
    const char* sprite;
    const char* effect;
    float x;
    float y;
  };
  const std::array<Pickup, 4> pickups{{
      {text_key("Coin"), "coin", text_key("Coins for the shop"), 162, 306},
      {text_key("Bomb"), "bomb", text_key("Blasts what falls"), 378, 306},
      {text_key("Star"), "star", text_key("Hazards break on you"), 162, 460},
      {text_key("Snowflake"), "snowflake", text_key("Ice wall, spawns pause"), 378, 460},
  }};
  for (const Pickup& k : pickups) {
    const std::string name = k.name;
    p.image("HowToIcon" + name, std::string("sprites/pickups/") + k.sprite + ".svg",
            {k.x, k.y, 76, 76}, page);
    caption(
        p.text("HowToName" + name, k.name, {k.x, k.y + 58, 200, 30}, page, 22, kTitleGold, true));
    caption(
        p.text("HowToEffect" + name, k.effect, {k.x, k.y + 84, 206, 26}, page, 17, kCaptionColour));
  }
  p.image("HowToBestClock", "sprites/ui/howto_stopwatch.svg", {148, 604, 44, 44}, page);
  one_line(p.text("HowToBestText", text_key("Beat your best time!"), {326, 606, 300, 32}, page, 22,
                  kTitleGold, true));
  p.body(
      2,
      text_key("Your score is every whole second you survive. Spend coins on stronger power-ups."),
      page);
}

}  // namespace

engine::Object& make_how_to_play(engine::World& world) {
  Painter p{world};

  // The root takes every press outside the card with an invisible button over the whole
  // screen, so the start scene's buttons below cannot be pressed through the panel. The veil
  // that dims them is a child: a backing on the button's own object would shrink while held.
  constexpr engine::UiRect kScreen{270, 480, engine::Input::kScreenWidth,
                                   engine::Input::kScreenHeight};
  engine::Object& root = world.create_object("HowToPlay");
  auto& catcher = root.add<engine::UiButton>();
  catcher.rect = kScreen;
  catcher.order = kVeilOrder;
  catcher.focusable = false;

  // The page parameter "st" lives here and is the one record of the page shown: the arrows,
  // the drags and the swipes each step from it, and PageView shows it.
  auto& animator = root.add<engine::Animator>();
  auto& arrows = root.add<SetAnimSt>();
  auto& view = root.add<PageView>();

  engine::Object& veil_object = world.create_object("HowToVeil", &root);
  auto& veil = veil_object.add<engine::UiPanel>();
  veil.rect = kScreen;
  veil.color = {6, 3, 18, 205};
  veil.corner_radius = 0;
  veil.order = kVeilOrder;
  p.image("HowToCard", "sprites/ui/howto_card.svg", kCard, root, kCardOrder);
  // Clear of the close button at its right: a longer translation shrinks.
  auto& title = p.text("HowToTitle", text_key("How to play"), {270, 160, 320, 56}, root, 40,
                       kTitleGold, true);
  caption(title);
  title.outline = 3;
  title.outline_color = kOutlineColour;

  view.pages = {&p.page(0, text_key("Steer"), root), &p.page(1, text_key("Dodge"), root),
                &p.page(2, text_key("Collect"), root)};
  paint_steer(p, *view.pages[0]);
  paint_dodge(p, *view.pages[1]);
  paint_collect(p, *view.pages[2]);

  // Drags: an invisible surface over the card, above the art so that a press anywhere on the
  // card lands on it, below the controls so that they still work.
  engine::Object& surface = world.create_object("HowToDragArea", &root);
  auto& surface_button = surface.add<engine::UiButton>();
  surface_button.rect = kCard;
  surface_button.order = kDragOrder;
  surface_button.focusable = false;
  surface.add<GridViewController>().animator = &animator;

  // Swipes: the same card as a world-space touch area, found by a physics point query.
  engine::Object& area = world.create_object("HowToTouchArea", &root);
  area.set_local_position({0, (engine::Input::kScreenHeight * 0.5f - kCard.y) / kPixelsPerUnit});
  auto& box = area.add<engine::BoxCollider>(
      engine::Vec2{kCard.width / kPixelsPerUnit, kCard.height / kPixelsPerUnit});
  box.is_trigger = true;
  auto& swipes = root.add<SwipeDetector>();
  swipes.touchArea = &area;
  // Only whole swipes, so that one drag turns one page here as it does for the drag surface.
  swipes.detectSwipeOnlyAfterRelease = true;

  constexpr float kControlsY = 782;
  engine::UiButton& previous =
      p.button("HowToPrev", "sprites/button_left.svg", {96, kControlsY, 72, 72}, root);
  previous.on_click.push_back([&arrows] { arrows.left(); });
  view.previous = &previous.object();
  engine::UiButton& next =
      p.button("HowToNext", "sprites/button_right.svg", {444, kControlsY, 72, 72}, root);
  next.on_click.push_back([&arrows] { arrows.right(); });
  view.next = &next.object();
  p.button("HowToClose", "sprites/ui/howto_close.svg", {470, 152, 64, 64}, root)
      .on_click.push_back([&root] { root.set_active(false); });
  for (int i = 0; i < 3; ++i) {
    view.dots.push_back(&p.image("HowToDot" + std::to_string(i), "sprites/ui/howto_dot.svg",
                                 {238.0f + 32.0f * static_cast<float>(i), kControlsY, 22, 22}, root,
                                 kControlOrder));
  }

  // Every touch of the open panel, on a control or a page being dragged, taps once.
  root.add<engine::AudioSource>().clip = "sounds/ui_click.wav";
  root.add<TupL>();
  // The back key hides the panel as its close button does. The keys' focus starts on the next
  // page's arrow: reading on is what the panel is for (on the last page PageView moves it to
  // the back arrow).
  auto& modal = root.add<engine::UiModal>();
  modal.default_focus = &next;
  view.modal = &modal;
  root.set_active(false);
  return root;
}

}  // namespace po::scenes
