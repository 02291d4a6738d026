/*
 * Builds the advertisement as a tree of UI objects under one root, then changes only a few of
 * them. The constructor places everything and keeps handles to the bar, its words, the pumpkin and
 * the rays; show_countdown and show_earned rewrite the bar and words, and animate drives the fade,
 * the pulse and the rays. No time is kept here and no reward decided: the caller passes in the
 * seconds. Each update looks its object up through a handle first, so after a scene load has taken
 * the objects it does nothing.
 */
#include "platform/HouseAdScreen.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "engine/Object.h"
#include "engine/UiButton.h"
#include "engine/UiImage.h"
#include "engine/UiModal.h"
#include "engine/UiPanel.h"
#include "engine/UiText.h"
#include "platform/Localisation.h"

namespace po {
namespace {

using engine::Color;
using engine::Object;
using engine::UiRect;
using engine::UiText;
using engine::World;

constexpr Color kNight{12, 6, 30, 255};
constexpr Color kCream{239, 230, 210, 255};
constexpr Color kDimCream{239, 230, 210, 160};
constexpr Color kAmber{255, 176, 74, 255};
constexpr Color kGold{255, 214, 92, 255};
constexpr Color kInk{26, 10, 4, 255};
constexpr Color kTrack{255, 255, 255, 36};
constexpr Color kSilhouette{16, 8, 34, 255};
constexpr Color kBar{255, 138, 36, 255};

// A rect gives its centre, then width and height: this one spans 0 to 540 across and 0 to 960
// down.
constexpr UiRect kScreen{270, 480, 540, 960};
constexpr UiRect kTrackRect{270, 104, 440, 14};
constexpr UiRect kRays{270, 380, 520, 520};
constexpr UiRect kHead{270, 380, 190, 190};
// The pumpkin's beat: a little over one a second, a twentieth larger at its height.
constexpr double kBeatsPerSecond = 1.2;
constexpr float kBeat = 0.05f;
constexpr int kMostHeads = 5;
// How long it takes to fade in over the game.
constexpr double kIntroSeconds = 0.3;
// Centre to centre. Five sockets 84 wide take 4 * 92 + 84 = 452 of the screen's 540; a sixth would
// need 544, so weigh this together with kMostHeads.
constexpr float kHeadSpacing = 92;

// Draw order inside the advertisement, above kHouseAdOrder.
enum Layer : int { kBack = 0, kArt = 1, kArtFront = 2, kWords = 3, kTop = 4 };

// The object hangs under `parent` because close() destroys only the root: anything made outside
// that tree would stay behind.
Object& image(World& world, Object& parent, std::string name, std::string sprite, UiRect rect,
              int layer, Color tint = {255, 255, 255, 255}) {
  Object& o = world.create_object(std::move(name), &parent);
  auto& i = o.add<engine::UiImage>();
  i.sprite = std::move(sprite);
  i.rect = rect;
  i.tint = tint;
  i.order = kHouseAdOrder + layer;
  return o;
}

engine::UiPanel& panel(World& world, Object& parent, std::string name, UiRect rect, Color fill,
                       float corner, int layer) {
  Object& o = world.create_object(std::move(name), &parent);
  auto& p = o.add<engine::UiPanel>();
  p.rect = rect;
  p.color = fill;
  p.corner_radius = corner;
  p.order = kHouseAdOrder + layer;
  return p;
}

// The defaults are the plain centred style, so a caller names only the fields that differ.
struct Words {
  float size = 24;
  Color color = kCream;
  bool bold = false;
  float outline = 0;
  UiText::Align align = UiText::Align::Centre;
};

UiText& words(World& world, Object& parent, std::string name, std::string text, UiRect rect,
              const Words& style) {
  Object& o = world.create_object(std::move(name), &parent);
  auto& t = o.add<UiText>();
  t.text = std::move(text);
  t.rect = rect;
  t.font_size = style.size;
  t.color = style.color;
  t.bold = style.bold;
  t.outline = style.outline;
  t.outline_color = kInk;
  t.align = style.align;
  t.shadow = true;
  // A longer translation shrinks rather than run off the screen.
  t.fit_width = true;
  t.order = kHouseAdOrder + kWords;
  return t;
}

}  // namespace

HouseAdScreen::HouseAdScreen(World& world, const HouseAdPromotion& promotion,
                             std::function<void()> on_close)
    : world_(world) {
  Object& root = world.create_object(std::string(kHouseAdName));
  root_ = engine::ObjectHandle(root);
  auto& back = root.add<engine::UiPanel>();
  back.rect = kScreen;
  back.color = kNight;
  back.corner_radius = 0;
  back.order = kHouseAdOrder + kBack;
  // Takes every press that misses AdClose, so nothing of the game under it reacts.
  Object& eater = world.create_object("HouseAdVeil", &root);
  auto& blocker = eater.add<engine::UiButton>();
  blocker.rect = kScreen;
  // On the bottom layer, well under AdClose at kTop, so the close button still gets its own
  // presses.
  blocker.order = kHouseAdOrder + kBack;
  blocker.focusable = false;

  image(world, root, "HouseAdSky", "sprites/sky.svg", kScreen, kArt);
  rays_ = engine::ObjectHandle(image(world, root, "HouseAdRays", "sprites/ui/reveal_rays.svg",
                                     kRays, kArt, {255, 200, 120, 120}));
  image(world, root, "HouseAdGlow", "sprites/ui/glow.svg", {270, 380, 330, 330}, kArt);
  head_ = engine::ObjectHandle(
      image(world, root, "HouseAdHead", "sprites/head_pumpkin.svg", kHead, kArtFront));

  // The header: what this is, the bar to the reward, and the way out.
  image(world, root, "HouseAdMark", "sprites/ui/icon_ad.svg", {44, 46, 46, 46}, kWords);
  words(world, root, "HouseAdLabel", localised(world, "Advertisement"), {200, 46, 260, 32},
        {.size = 20, .color = kDimCream, .bold = true, .align = UiText::Align::Left});
  panel(world, root, "HouseAdTrack", kTrackRect, kTrack, 7, kArtFront);
  // Starts empty at the track's left edge, 270 - 440 / 2 = 50; show_countdown widens it from
  // there.
  engine::UiPanel& fill =
      panel(world, root, "HouseAdBar", {kTrackRect.x - kTrackRect.width / 2, kTrackRect.y, 0, 14},
            kBar, 7, kWords);
  fill_ = engine::ObjectHandle(fill.object());
  // Blank until the first show_countdown: shown_seconds_ starts at -1, so a first count of 0 or
  // more differs from it and is written.
  UiText& count = words(world, root, "HouseAdCountdown", "", {270, 136, 440, 30},
                        {.size = 20, .color = kCream, .bold = true});
  words_ = engine::ObjectHandle(count.object());

  words(world, root, "HouseAdTitle", "Pumpkin Orbit", {270, 210, 480, 72},
        {.size = 58, .color = kAmber, .bold = true, .outline = 3});

  // A negative count is taken as none left, which picks the "Every head is yours!" wording here
  // and the matching call below.
  const int to_win = std::max(0, promotion.heads_to_win);
  const std::string headline =
      to_win > 0 ? filled_in(localised(world, "Heads still to win: {0}"), {std::to_string(to_win)})
                 : localised(world, "Every head is yours!");
  words(world, root, "HouseAdHeadline", headline, {270, 548, 480, 52},
        {.size = 38, .color = kCream, .bold = true, .outline = 2});

  // Locked heads as dark shapes, each with its padlock: what the next runs can open.
  const int shown =
      std::min<int>(kMostHeads, static_cast<int>(promotion.locked_head_sprites.size()));
  for (int i = 0; i < shown; ++i) {
    // Centres the row on 270 whatever its length: two heads sit at 224 and 316, five run from 86
    // to 454.
    const float x =
        270 + (static_cast<float>(i) - static_cast<float>(shown - 1) / 2) * kHeadSpacing;
    panel(world, root, "HouseAdSocket", {x, 650, 84, 84}, {255, 255, 255, 22}, 42, kArt);
    image(world, root, "HouseAdLocked", promotion.locked_head_sprites[static_cast<std::size_t>(i)],
          {x, 650, 72, 72}, kArtFront, kSilhouette);
    image(world, root, "HouseAdPadlock", "sprites/ui/padlock.svg", {x + 26, 676, 30, 30}, kWords);
  }
  const char* call =
      to_win > 0 ? text_key("Play on and win them all!") : text_key("Now beat your best time!");
  // Without a row of heads the call moves up from 748 to 660, into the space the row would take.
  // That depends on the sprites given, not on heads_to_win.
  words(world, root, "HouseAdCall", localised(world, call),
        {270, shown > 0 ? 748.0f : 660.0f, 480, 40}, {.size = 28, .color = kGold, .bold = true});
  words(world, root, "HouseAdFoot", localised(world, "Close early and you get no reward"),
        {270, 900, 480, 28}, {.size = 18, .color = kDimCream});

  Object& close_object = image(world, root, std::string(kAdCloseName), "sprites/ui/howto_close.svg",
                               {492, 46, 64, 64}, kTop);
  auto& close_button = close_object.add<engine::UiButton>();
  close_button.rect = {492, 46, 64, 64};
  close_button.order = kHouseAdOrder + kTop;
  // Copied, not moved: the modal below takes the original, and both must end in the same callback.
  close_button.on_click.push_back(on_close);
  // Out of the keys' focus: a player still pressing Enter or Space from the panel that opened
  // the advertisement must not close it by accident and lose the reward. Escape and the pad's
  // back button close it (HouseAdService), a click does, and it closes itself once paid.
  close_button.focusable = false;
  // Keeps the keys' focus off the game under the advertisement while it shows.
  root.add<engine::UiModal>().on_close = std::move(on_close);

  engine::Object* rays = rays_.get();
  // Done last, when every element exists to be collected. The root's own panel fades first and the
  // rest after it; the rays stay out because animate sets their alpha itself.
  night_.collect_own(root);
  intro_.collect(root, [rays, &root](const engine::UiElement& e) {
    return &e.object() != rays && &e.object() != &root;
  });
}

void HouseAdScreen::show_countdown(double left, double total) {
  // A total of zero counts as finished, which avoids dividing by it. The clamp keeps the bar
  // inside its track when `left` is outside 0 to `total`.
  const double done = total > 0 ? std::clamp(1.0 - left / total, 0.0, 1.0) : 1.0;
  if (Object* o = fill_.get()) {
    auto* bar = o->get<engine::UiPanel>();
    bar->rect.width = static_cast<float>(kTrackRect.width * done);
    // The rect is placed by its centre, so x moves half as far as the width grows to pin the left
    // edge at 50: half way, the width is 220 and x is 160.
    bar->rect.x = kTrackRect.x - kTrackRect.width / 2 + bar->rect.width / 2;
  }
  // Rounds up, so 4.2 seconds left reads 5 and the last second reads 1. The tiny subtraction keeps
  // a value a hair over 3 from reading 4.
  const int seconds = static_cast<int>(std::ceil(left - 1e-9));
  // The bar moves on each call, but the text is looked up and filled in again only when the whole
  // second changes.
  if (seconds == shown_seconds_)
    return;
  shown_seconds_ = seconds;
  if (Object* o = words_.get()) {
    o->get<UiText>()->text =
        filled_in(localised(world_, "Reward in {0} s"), {std::to_string(std::max(seconds, 0))});
  }
}

void HouseAdScreen::show_earned() {
  if (Object* o = fill_.get()) {
    auto* bar = o->get<engine::UiPanel>();
    // Sets the full width and centre outright, since the last countdown step may have stopped a
    // little short.
    bar->rect.width = kTrackRect.width;
    bar->rect.x = kTrackRect.x;
    bar->color = kGold;
  }
  if (Object* o = words_.get()) {
    auto* t = o->get<UiText>();
    t->text = localised(world_, "Reward earned!");
    t->color = kGold;
  }
}

// `seconds` is the whole time since opening, not a step, so the pulse and the rays follow from it
// alone and a slow frame only skips ahead.
void HouseAdScreen::animate(double seconds) {
  constexpr double kTau = 6.283185307179586;
  if (!intro_done_ && root_) {
    // The first half darkens the game to the night, the second brings the advertisement up.
    const double t = std::clamp(seconds / kIntroSeconds, 0.0, 1.0);
    const auto eased = [](double x) { return static_cast<float>(x * (2 - x)); };
    night_.fade(eased(std::min(1.0, 2 * t)));
    // At 0.15 s the night is complete and this still 0; at 0.225 s t is 0.75, and the easing turns
    // the half way point into 0.75.
    shown_ = eased(std::max(0.0, 2 * t - 1));
    intro_.fade(shown_);
    // Set after the fades, so the last one runs at full strength before they stop.
    intro_done_ = t >= 1;
  }
  // A sharp rise and a slow fall, like a heart.
  const double phase = std::fmod(seconds * kBeatsPerSecond, 1.0);
  // The sine goes from 0 to 1 and back within a beat, and the sixth power narrows the peak: a
  // quarter of the way in it gives only 0.125, half way 1.
  const float beat = static_cast<float>(std::pow(std::sin(phase * kTau / 2), 6));
  if (Object* o = head_.get()) {
    auto* head = o->get<engine::UiImage>();
    // Scaled from the constant, not from the current size, so the growth never piles up: 190 peaks
    // at 199.5.
    head->rect.width = kHead.width * (1 + kBeat * beat);
    head->rect.height = kHead.height * (1 + kBeat * beat);
  }
  if (Object* o = rays_.get()) {
    auto* rays = o->get<engine::UiImage>();
    const double breath = 0.5 + 0.5 * std::sin(seconds * kTau / 3);
    // One breath lasts 3 seconds and swings the alpha between 90 and 160. Multiplying by shown_
    // keeps the rays invisible until the night has closed.
    rays->tint.a = static_cast<std::uint8_t>((90 + 70 * breath) * shown_);
    rays->rect.width = kRays.width * static_cast<float>(1 + 0.04 * breath);
    rays->rect.height = kRays.height * static_cast<float>(1 + 0.04 * breath);
  }
}

void HouseAdScreen::close() {
  if (Object* o = root_.get())
    world_.destroy(*o);
  // Makes open() false at once, and a second close() finds nothing to destroy.
  root_ = {};
}

}  // namespace po
