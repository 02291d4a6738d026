/*
 * Builds the leaderboard and achievements screens as trees of UI objects under one root, laid out
 * in fixed coordinates on a 540 by 960 screen. Either show function calls make_frame for the veil,
 * card and heading, adds its rows with add_panel and add_text, and ends with add_close_button. The
 * tree is a snapshot of the data passed in; nothing here updates it afterwards. Closing destroys
 * the root, and service_screen_open looks for an object with the root's name.
 */
#include "platform/ServiceScreens.h"

#include <algorithm>
#include <string>

#include "engine/Object.h"
#include "engine/UiButton.h"
#include "engine/UiImage.h"
#include "engine/UiModal.h"
#include "engine/UiPanel.h"
#include "engine/UiText.h"
#include "engine/World.h"
#include "platform/Localisation.h"

namespace po {
namespace {

using engine::Color;
using engine::Object;
using engine::UiRect;
using engine::UiText;
using engine::World;

// The night palette of the game's panels and plates.
constexpr Color kVeil{11, 6, 32, 210};
constexpr Color kCardFill{26, 15, 61, 255};
constexpr Color kCardBorder{75, 42, 134, 255};
constexpr Color kCardInnerLine{123, 85, 192, 120};
constexpr Color kCream{239, 230, 210, 255};
constexpr Color kDimCream{239, 230, 210, 150};
constexpr Color kPumpkin{255, 150, 40, 255};
// The fourth value is the opacity: at 14 of 255 a row is only a faint lightening of the card
// behind it.
constexpr Color kRowFill{255, 255, 255, 14};
constexpr Color kMineFill{255, 138, 36, 64};
constexpr Color kMineBorder{255, 170, 80, 200};
constexpr Color kLabel{58, 22, 4, 255};
// Fully transparent: stands for no border, or for no fill where only an outline is wanted.
constexpr Color kNone{0, 0, 0, 0};
constexpr Color kLockedIcon{60, 50, 90, 255};

constexpr float kScreenWidth = 540;
constexpr float kScreenHeight = 960;
// A rectangle is its centre, then width and height, with y growing downwards: this card spans x 16
// to 524 and y 24 to 936.
constexpr UiRect kCard{270, 480, 508, 912};
constexpr float kTitleY = 78;
constexpr float kPlayerY = 122;
constexpr float kCloseY = 886;

// Draw order inside the screen: veil, card, row backings, row contents, close button.
enum Layer : int { kVeilLayer = 0, kCardLayer = 1, kRowLayer = 2, kContentLayer = 3, kTop = 4 };

Object& add_panel(World& world, Object& parent, std::string name, UiRect rect, Color fill,
                  Color border = kNone, float border_width = 0, float corner = 12,
                  int layer = kRowLayer) {
  Object& o = world.create_object(std::move(name), &parent);
  auto& panel = o.add<engine::UiPanel>();
  panel.rect = rect;
  panel.color = fill;
  panel.border_color = border;
  panel.border_width = border_width;
  panel.corner_radius = corner;
  // Layers are offsets from the screen's base order, so the whole screen moves in front of or
  // behind other UI by changing that one constant.
  panel.order = kServiceScreenOrder + layer;
  return o;
}

// The defaults are those of a plain left-aligned line; callers name only the fields that differ,
// in the order declared here, as designated initialisers require.
struct TextStyle {
  float size = 18;
  Color color = kCream;
  bool bold = false;
  UiText::Align align = UiText::Align::Left;
  bool shadow = false;
};

UiText& add_text(World& world, Object& parent, std::string name, std::string text, UiRect rect,
                 const TextStyle& style) {
  Object& o = world.create_object(std::move(name), &parent);
  auto& t = o.add<UiText>();
  t.text = std::move(text);
  t.rect = rect;
  t.font_size = style.size;
  t.color = style.color;
  t.bold = style.bold;
  t.align = style.align;
  t.shadow = style.shadow;
  // Each line has a column of its own: a longer translation shrinks rather than run into the next.
  t.fit_width = true;
  t.order = kServiceScreenOrder + kContentLayer;
  return t;
}

// Root, veil, card, title and player line: what both screens share.
Object& make_frame(World& world, const std::string& title, const std::string& player_line) {
  Object& root = world.create_object(std::string(kServiceScreenName));
  // The veil's looks sit on the root and its button on a child of its own: a button on the same
  // object would make the whole veil shrink and darken while it is held.
  auto& veil = root.add<engine::UiPanel>();
  veil.rect = {kScreenWidth / 2, kScreenHeight / 2, kScreenWidth, kScreenHeight};
  veil.color = kVeil;
  veil.corner_radius = 0;
  veil.order = kServiceScreenOrder + kVeilLayer;
  // Interactable and without listeners: the top-most button under any press that misses the
  // card's own button, so nothing of the scene below can be pressed while the screen is open.
  Object& eater = world.create_object(std::string(kServiceVeilName), &root);
  auto& blocker = eater.add<engine::UiButton>();
  blocker.rect = veil.rect;
  blocker.order = kServiceScreenOrder + kVeilLayer;
  blocker.focusable = false;

  add_panel(world, root, "ServiceCard", kCard, kCardFill, kCardBorder, 5, 28, kCardLayer);
  // The rectangle is centred, so taking 22 off each dimension insets the line by 11 on every side:
  // x 27 to 513.
  UiRect inner = kCard;
  inner.width -= 22;
  inner.height -= 22;
  add_panel(world, root, "ServiceCardLine", inner, kNone, kCardInnerLine, 1.5f, 20, kCardLayer);

  // `title` is a translation key and is looked up here, while `player_line` arrives already
  // translated and filled in.
  add_text(world, root, "ServiceTitle", localised(world, title), {270, kTitleY, 460, 56},
           {.size = 40,
            .color = kPumpkin,
            .bold = true,
            .align = UiText::Align::Centre,
            .shadow = true});
  add_text(world, root, "ServicePlayer", player_line, {270, kPlayerY, 460, 28},
           {.size = 18, .color = kDimCream, .align = UiText::Align::Centre});
  // A thin rule under the heading, drawn as a panel 2 units high; its radius of 1 rounds the ends.
  add_panel(world, root, "ServiceRule", {270, kPlayerY + 24, 420, 2}, kCardInnerLine, kNone, 0, 1,
            kCardLayer);
  return root;
}

void add_close_button(World& world, Object& root) {
  // Picture, button and label sit on one object and share one rectangle, so what is seen is what
  // can be pressed.
  Object& o = world.create_object(std::string(kServiceCloseName), &root);
  const UiRect rect{270, kCloseY, 220, 66};
  auto& image = o.add<engine::UiImage>();
  image.sprite = "sprites/button_wide.svg";
  image.rect = rect;
  image.order = kServiceScreenOrder + kTop;
  auto& button = o.add<engine::UiButton>();
  button.rect = rect;
  button.order = kServiceScreenOrder + kTop;
  auto& label = o.add<UiText>();
  label.text = localised(world, "Close");
  label.rect = rect;
  // 4% of the height of 66 moves the label up by 2.64 units.
  label.rect.y -= rect.height * 0.04f;  // the plate's face sits a little above its shadow
  label.font_size = 26;
  label.bold = true;
  label.color = kLabel;
  label.order = kServiceScreenOrder + kTop;
  // The callback holds a handle, not a reference, and checks it: once the screen is gone the
  // handle gives null and a late call does nothing. Destroying the root is meant to take down its
  // children, so no other object needs naming here.
  auto close = [handle = engine::ObjectHandle(root)] {
    if (Object* screen = handle.get())
      screen->world().destroy(*screen);
  };
  button.on_click.push_back(close);
  // The back key closes the screen as the button does.
  root.add<engine::UiModal>().on_close = close;
}

// A name cut to `letters` characters (UTF-8 aware), with an ellipsis when it was longer, so that a
// long account name cannot run into the next column.
std::string shortened(const std::string& name, std::size_t letters) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < name.size(); ++i) {
    // In UTF-8 the bytes after the first of a character have the form 10xxxxxx, so any other byte
    // begins one. The cut falls on such a byte and never splits a character: "Zoë" with 2 letters
    // stops at the first byte of "ë" and gives "Zo…".
    const bool starts_letter = (static_cast<unsigned char>(name[i]) & 0xC0) != 0x80;
    if (starts_letter && ++count > letters)
      return name.substr(0, i) + "…";
  }
  return name;
}

std::string signed_in_line(World& world, const std::string& player) {
  // The sentence is translated before the name goes in, so a translation may place the name where
  // its grammar wants it.
  return filled_in(localised(world, "Signed in as {0}"), {shortened(player, 18)});
}

}  // namespace

Object& show_leaderboard_screen(World& world, const LeaderboardScreen& screen) {
  // The board keeps one score per player and day (see LocalGameServices); saying so explains why
  // a player's many runs of one evening show as one row.
  Object& root = make_frame(
      world, screen.title,
      signed_in_line(world, screen.player) + "   ·   " + localised(world, "best of each day"));
  // Without rows the column headings are skipped too; this path returns early and so must add its
  // own close button.
  if (screen.rows.empty()) {
    Object& icon = world.create_object("ServiceEmptyIcon", &root);
    auto& image = icon.add<engine::UiImage>();
    image.sprite = "sprites/head_pumpkin.svg";
    image.rect = {270, 330, 112, 112};
    image.order = kServiceScreenOrder + kContentLayer;
    add_text(world, root, "ServiceEmpty",
             localised(world, "No times posted yet.\nSurvive a run to post one!"),
             {270, 440, 420, 80}, {.size = 22, .color = kDimCream, .align = UiText::Align::Centre});
    add_close_button(world, root);
    return root;
  }

  constexpr float kHeaderY = 170;
  constexpr float kFirstRowY = 212;
  constexpr float kRowHeight = 56;
  // The rank column is set by its right edge and the player column by its left. As rectangles are
  // centred, half the width is subtracted or added: ranks span 36 to 96, players 112 to 252, times
  // 282 to 362 and days 381 to 491.
  constexpr float kRankRight = 96;
  constexpr float kPlayerLeft = 112;
  const TextStyle header{.size = 15, .color = kDimCream, .bold = true};
  add_text(world, root, "ServiceHeadRank", "#", {kRankRight - 30, kHeaderY, 60, 24},
           {.size = 15, .color = kDimCream, .bold = true, .align = UiText::Align::Right});
  add_text(world, root, "ServiceHeadPlayer", localised(world, "PLAYER"),
           {kPlayerLeft + 70, kHeaderY, 140, 24}, header);
  add_text(world, root, "ServiceHeadTime", localised(world, "TIME"), {322, kHeaderY, 80, 24},
           {.size = 15, .color = kDimCream, .bold = true, .align = UiText::Align::Right});
  add_text(world, root, "ServiceHeadDate", localised(world, "DAY"), {436, kHeaderY, 110, 24},
           {.size = 15, .color = kDimCream, .bold = true, .align = UiText::Align::Right});

  float y = kFirstRowY;
  // 0 means that no row has been placed yet, so the first row never gets a gap above it, whatever
  // its rank.
  int previous_rank = 0;
  for (std::size_t i = 0; i < screen.rows.size(); ++i) {
    const LeaderboardScreen::Row& row = screen.rows[i];
    // Only a jump in rank opens the gap: 10 followed by 37 does, 10 followed by 11 or by another
    // 10 does not.
    if (previous_rank != 0 && row.rank > previous_rank + 1) {
      // The player's own best below the top ten, apart from it.
      add_text(world, root, "ServiceGap", "· · ·", {270, y - 6, 200, 24},
               {.size = 18, .color = kDimCream, .align = UiText::Align::Centre});
      // The gap takes 33.6 units. Ten rows, the gap and one more row end at about y 830, above the
      // close button, whose top is at 853; nothing here scrolls, so more rows need a smaller
      // height.
      y += kRowHeight * 0.6f;
    }
    previous_rank = row.rank;
    const std::string n = std::to_string(i);
    const UiRect backing{270, y, 460, kRowHeight - 8};
    // The player's own row is named without an index, so it can be found by name whatever its
    // place.
    if (row.mine) {
      add_panel(world, root, "ServiceRowMine", backing, kMineFill, kMineBorder, 2, 14);
    } else {
      add_panel(world, root, "ServiceRow" + n, backing, kRowFill, kNone, 0, 14);
    }
    // Chosen by rank and not by position in the list, so players tied for third are all
    // highlighted.
    const Color rank_colour = row.rank <= 3 ? kPumpkin : kDimCream;
    add_text(world, root, "ServiceRank" + n, std::to_string(row.rank) + ".",
             {kRankRight - 30, y, 60, 30},
             {.size = 22, .color = rank_colour, .bold = true, .align = UiText::Align::Right});
    // Cut shorter than in the heading, as this column is only 140 units wide.
    add_text(world, root, "ServiceName" + n, shortened(row.player, 12),
             {kPlayerLeft + 70, y, 140, 30}, {.size = 19, .color = kCream, .bold = row.mine});
    add_text(world, root, "ServiceScore" + n,
             filled_in(localised(world, "{0} s"), {std::to_string(row.score)}), {322, y, 80, 30},
             {.size = 23,
              .color = row.mine ? kPumpkin : kCream,
              .bold = true,
              .align = UiText::Align::Right});
    add_text(world, root, "ServiceDate" + n, row.date, {436, y, 110, 30},
             {.size = 15, .color = kDimCream, .align = UiText::Align::Right});
    y += kRowHeight;
  }
  add_close_button(world, root);
  return root;
}

Object& show_achievements_screen(World& world, const AchievementsScreen& screen) {
  // A row counts as unlocked when it has an unlock date; there is no separate flag, and the loop
  // below uses the same test.
  const auto unlocked = std::count_if(screen.rows.begin(), screen.rows.end(),
                                      [](const auto& row) { return !row.unlocked_on.empty(); });
  Object& root =
      make_frame(world, text_key("Achievements"),
                 signed_in_line(world, screen.player) + "   ·   " +
                     filled_in(localised(world, "{0} of {1} unlocked"),
                               {std::to_string(unlocked), std::to_string(screen.rows.size())}));

  constexpr float kFirstRowY = 176;
  // At 45.5 units a row, fifteen rows end at about y 833; a sixteenth would reach into the close
  // button, which starts at 853.
  constexpr float kRowHeight = 45.5f;
  constexpr float kIconX = 54;
  constexpr float kTextLeft = 80;
  constexpr float kTextWidth = 290;
  constexpr float kStatusRight = 492;
  constexpr float kStatusWidth = 120;
  for (std::size_t i = 0; i < screen.rows.size(); ++i) {
    const AchievementsScreen::Row& row = screen.rows[i];
    const bool open = !row.unlocked_on.empty();
    const std::string n = std::to_string(i);
    const float y = kFirstRowY + kRowHeight * static_cast<float>(i);
    // The backing is 5 units lower than the row pitch, which leaves the space between neighbouring
    // rows.
    add_panel(world, root, "ServiceAchievement" + n, {270, y, 472, kRowHeight - 5},
              open ? kMineFill : kRowFill, open ? kMineBorder : kNone, open ? 1.5f : 0, 12);

    Object& icon = world.create_object("ServiceIcon" + n, &root);
    auto& image = icon.add<engine::UiImage>();
    image.sprite = "sprites/head_pumpkin.svg";
    image.rect = {kIconX, y, 32, 32};
    // A locked achievement shows the pumpkin as a dark silhouette.
    image.tint = open ? Color{} : kLockedIcon;
    image.order = kServiceScreenOrder + kContentLayer;

    // Title and description span x 80 to 370, just short of the status column, which begins at
    // 372.
    add_text(world, root, "ServiceName" + n, localised(world, row.title),
             {kTextLeft + kTextWidth / 2, y - 9, kTextWidth, 22},
             {.size = 17, .color = open ? kCream : kDimCream, .bold = true});
    // The target is filled into the translated text, so the number shown comes from the row and
    // not from the translation.
    add_text(world, root, "ServiceDescription" + n,
             filled_in(localised(world, row.description), {std::to_string(row.target)}),
             {kTextLeft + kTextWidth / 2, y + 10, kTextWidth, 18},
             {.size = 13, .color = kDimCream});

    const UiRect status_top{kStatusRight - kStatusWidth / 2, y - 8, kStatusWidth, 20};
    UiRect status_bottom = status_top;
    status_bottom.y = y + 10;
    // Three cases: an unlocked row shows its date, a locked one with a target shows its progress,
    // and a locked one without a target shows just a word. The test for a target above 0 also
    // keeps the division for the bar from dividing by zero.
    if (open) {
      add_text(world, root, "ServiceStatus" + n, localised(world, "Unlocked"), status_top,
               {.size = 14, .color = kPumpkin, .bold = true, .align = UiText::Align::Right});
      add_text(world, root, "ServiceDate" + n, row.unlocked_on, status_bottom,
               {.size = 12, .color = kDimCream, .align = UiText::Align::Right});
    } else if (row.target > 0) {
      add_text(world, root, "ServiceStatus" + n,
               std::to_string(row.steps) + " / " + std::to_string(row.target), status_top,
               {.size = 15, .color = kCream, .bold = true, .align = UiText::Align::Right});
      constexpr float kBarWidth = 96;
      const float bar_left = kStatusRight - kBarWidth;
      // The track lies on the content layer and its fill one layer higher, so the fill is drawn
      // over it.
      add_panel(world, root, "ServiceBar" + n, {bar_left + kBarWidth / 2, y + 11, kBarWidth, 7},
                Color{255, 255, 255, 40}, kNone, 0, 3.5f, kContentLayer);
      // Both counts become floats first, since whole-number division would give 0 until the target
      // is met. With 30 of 120 steps the fill is 24 of 96 units wide; steps past the target leave
      // it at 96.
      const float filled =
          kBarWidth *
          std::clamp(static_cast<float>(row.steps) / static_cast<float>(row.target), 0.0f, 1.0f);
      // A fill narrower than one unit is left out: 1 step of 100 would be 0.96 wide and shows an
      // empty track.
      if (filled >= 1) {
        // The centre moves with the width so that the left edge stays at 396: a fill of 24 is
        // centred on 408 and ends at 420.
        add_panel(world, root, "ServiceBarFill" + n, {bar_left + filled / 2, y + 11, filled, 7},
                  kPumpkin, kNone, 0, 3.5f, kTop);
      }
    } else {
      // A single line here, so it is centred on the row instead of using the upper of the two
      // status lines.
      add_text(world, root, "ServiceStatus" + n, localised(world, "Locked"),
               {status_top.x, y, status_top.width, 20},
               {.size = 14, .color = kDimCream, .align = UiText::Align::Right});
    }
  }
  add_close_button(world, root);
  return root;
}

// Both screens give their root the same name, so this answers for either of them.
bool service_screen_open(const World& world) {
  return world.find(kServiceScreenName) != nullptr;
}

}  // namespace po
