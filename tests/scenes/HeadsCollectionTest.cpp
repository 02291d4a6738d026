// The heads collection as the player meets it: the real scenes, reached from the start scene,
// with the heads' looks on the advertising controller's object.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Animator.h"
#include "engine/Assets.h"
#include "engine/AudioSource.h"
#include "engine/EventLog.h"
#include "engine/Input.h"
#include "engine/Physics.h"
#include "engine/Renderer.h"
#include "engine/SpriteRenderer.h"
#include "engine/UiButton.h"
#include "engine/UiImage.h"
#include "engine/UiSystem.h"
#include "engine/UiText.h"
#include "gameplay/SphereScr.h"
#include "rewards/CheckUnlockHead.h"
#include "rewards/SelectHead.h"
#include "scenes/Scenes.h"
#include "state/ChechMoney.h"
#include "state/HeadPrefs.h"
#include "tests/support/GameWorld.h"
#include "tests/support/UiPress.h"
#include "tests/support/WriteTrace.h"

namespace po {
namespace {

// Plays through buying, choosing and paging heads in a world with the registered scenes, then
// checks the objects shown, the stored values and the event log. A test writes its coins and head
// statuses to the store before it loads a scene, so that the scene starts from them. Taps, drags
// and keys go through the world's input frame by frame, while stale presses call the components
// directly. A purchase is settled with the click, and watch_reveal then steps the world and notes
// the frame of each highlight and opening. Times are compared in frames, 30 to the half second.
constexpr int kFramesPerHalfSecond = 30;

// A head-status list with the given heads open (head 0 always is).
std::string statuses(const std::set<int>& open) {
  std::string text;
  for (int i = 0; i < HeadPrefs::kHeadCount; ++i) {
    // The separator goes before each entry except the first, so the list has no trailing
    // semicolon: statuses({2}) starts "1;0;1;0".
    if (i > 0)
      text += ';';
    text += (i == 0 || open.contains(i)) ? '1' : '0';
  }
  return text;
}

std::string sprite_of(int head) {
  // The longest path for a two-digit head takes 25 characters and the terminator, so 40 bytes hold
  // it. The number is padded to two digits: head 5 gives head_05.svg.
  char path[40];
  std::snprintf(path, sizeof path, "sprites/heads/head_%02d.svg", head);
  return path;
}

class HeadsCollection : public ::testing::Test {
 protected:
  HeadsCollection() {
    engine::World& w = game.world;
    w.add_system(ui);
    w.add_system(physics);
    w.services().provide(physics);
    w.set_event_log(&log);
    scenes::register_scenes(w);
  }
  ~HeadsCollection() override {
    // The world is emptied while physics is still registered and the members are still alive, so
    // objects are torn down with their services in place.
    game.world.clear();
    game.world.remove_system(physics);
  }

  // Launches at the start scene with what is stored now, then opens the collection.
  void open_collection() {
    launch();
    load(scenes::kHeadsScene);
  }
  void launch() { load(scenes::kStartScene); }
  void load(int scene) {
    // The step after the load gives the new scene one frame to run, so callers can look at its
    // objects at once.
    game.world.load_scene(scene);
    game.world.step();
  }

  // Any object of that name that is not going away, shown or hidden.
  engine::Object* object(std::string_view name) const {
    for (const auto& o : game.world.objects()) {
      // An object already marked for destruction can still be in the list, and skipping it keeps
      // an outgoing object from hiding a live one of the same name. The first match wins.
      if (o->name() == name && !o->pending_destroy())
        return o.get();
    }
    return nullptr;
  }
  engine::Object& must(std::string_view name) const {
    engine::Object* o = object(name);
    EXPECT_NE(o, nullptr) << name;
    return *o;
  }
  // Safe to ask about a name that may not exist, unlike must, which expects the object to be
  // there. It reads active(), while tests that look at tiers on other pages read active_self()
  // instead.
  bool shown(std::string_view name) const { return object(name) && object(name)->active(); }
  engine::UiButton& button(std::string_view name) const {
    return *must(name).get<engine::UiButton>();
  }

  // A tap on the named control: down in one frame, up (the click) in the next.
  void press(std::string_view name) {
    const auto centre = engine::UiSystem::centre_of(game.world, name);
    // The assertion leaves only this helper, not the calling test. It stops a tap from being sent
    // to a position that was never found.
    ASSERT_TRUE(centre) << name << " is not shown";
    tap(*centre);
  }
  void tap(engine::Vec2 at) { test::tap(game.world, at); }
  // Takes six frames: one for the press, four for the moves and one for the release. Each event
  // gets its own input frame, so the interface sees a movement and not a jump.
  void drag(engine::Vec2 from, engine::Vec2 to) {
    engine::Input& input = game.world.input();
    input.begin_frame();
    input.pointer_down(from);
    game.world.step();
    for (int i = 1; i <= 4; ++i) {
      input.begin_frame();
      // The cast keeps the fraction from being cut to zero by integer division. A drag from x 470
      // to x 120 moves through 382.5, 295 and 207.5 before it reaches 120.
      input.pointer_move(from + (to - from) * (static_cast<float>(i) / 4));
      game.world.step();
    }
    input.begin_frame();
    input.pointer_up(to);
    game.world.step();
  }
  // The page shown; -1 unless exactly one is.
  int page() const {
    int on = -1;
    for (int i = 0; i < 3; ++i) {
      if (!shown("HeadsPage" + std::to_string(i)))
        continue;
      if (on != -1)
        return -1;
      on = i;
    }
    return on;
  }
  // Steps two frames, one with the key going down and one with it released, so a scene change
  // asked for by the key has had both frames to happen.
  void key(engine::Key k) {
    engine::Input& input = game.world.input();
    input.begin_frame();
    input.press_key(k);
    game.world.step();
    input.begin_frame();
    input.release_key(k);
    game.world.step();
  }

  // What a reveal showed, frame by frame, until the shop is idle again.
  struct Reveal {
    std::vector<std::pair<std::int64_t, std::string>> highlights;  // frame, cell
    std::vector<std::pair<std::int64_t, int>> openings;            // frame, head
    std::int64_t ended = -1;                                       // buttons back
  };
  // Call it right after the purchase, while the page with the bought head is still shown, because
  // openings are found through what is visible. Heads open at the start are left out of the
  // result. If no reveal is running it returns at once with empty lists, and if one outlasts the
  // limit the test fails.
  Reveal watch_reveal(int max_frames = 600) {
    Reveal r;
    std::set<engine::ObjectId> seen;
    std::set<int> open_before;
    for (int head = 0; head < HeadPrefs::kHeadCount; ++head) {
      if (shown("Open" + std::to_string(head)))
        open_before.insert(head);
    }
    // The frame of the click is already past: its first highlight is there now.
    for (int i = 0; i <= max_frames; ++i) {
      for (const auto& o : game.world.objects()) {
        // A highlight stays for many frames, so its object id is what makes it count once. The
        // next highlight has the same name but a new id and is counted again.
        if (o->name() == "RandEffect" && !seen.contains(o->id())) {
          seen.insert(o->id());
          // The highlight's parent is the cell it lies on, which is how the tests learn which head
          // was lit. One without a parent is recorded with an empty name.
          r.highlights.emplace_back(game.world.frame(), o->parent() ? o->parent()->name() : "");
        }
      }
      for (int head = 0; head < HeadPrefs::kHeadCount; ++head) {
        if (!open_before.contains(head) && shown("Open" + std::to_string(head))) {
          open_before.insert(head);
          r.openings.emplace_back(game.world.frame(), head);
        }
      }
      // The end is tested after this frame's objects were recorded and before the next step, so
      // nothing that appears in the last frame is missed.
      if (!shop().revealing()) {
        r.ended = game.world.frame();
        return r;
      }
      game.world.step();
    }
    ADD_FAILURE() << "the reveal never ended";
    return r;
  }

  // The "not enough coins" ribbon of a tier's button.
  engine::Object& cannot_pay(int tier) const {
    return *must("BuyTier" + std::to_string(tier)).get<ChechMoney>()->GoScnBut;
  }
  CheckUnlockHead& shop() const { return *must("CheckUnlockHead").get<CheckUnlockHead>(); }
  int coins() const { return game.store.get_int("coin"); }
  int current() const { return game.store.get_int("head"); }
  engine::AudioSource& shop_sound() const {
    return *must("CheckUnlockHead").get<engine::AudioSource>();
  }
  // Reads the whole log again on each call, so the result covers everything since the fixture was
  // built, over scene loads too. A test that repeats an action has to compare counts from before
  // and after. Each log line must be one JSON object with an "event" field.
  std::vector<nlohmann::json> events(std::string_view name) const {
    std::vector<nlohmann::json> out;
    std::istringstream lines(lines_.str());
    for (std::string line; std::getline(lines, line);) {
      auto e = nlohmann::json::parse(line);
      if (e["event"] == name)
        out.push_back(e);
    }
    return out;
  }

  // The order matters: members are destroyed in reverse, so the world in game goes first, while
  // the systems and the log it was given still exist. The text stream likewise has to come before
  // the log that writes to it.
  engine::UiSystem ui;
  engine::Physics physics;
  std::ostringstream lines_;
  engine::EventLog log{lines_};
  GameWorld game;
};

TEST_F(HeadsCollection, AFreshStoreShowsEveryTierWithItsPriceAndNoneCanBeBoughtWithoutCoins) {
  open_collection();
  const int prices[] = {250, 500, 750};
  for (int tier = 0; tier < 3; ++tier) {
    SCOPED_TRACE(tier);
    const std::string t = std::to_string(tier);
    engine::Object& buy = must("BuyTier" + t);
    EXPECT_TRUE(buy.active_self());
    EXPECT_TRUE(must("TierLabel" + t).active_self());
    EXPECT_FALSE(must("TierComplete" + t).active_self());
    // The price is the text on the button's first child.
    EXPECT_EQ(buy.children().front()->get<engine::UiText>()->text, std::to_string(prices[tier]));
    EXPECT_FALSE(button("BuyTier" + t).interactable);
    EXPECT_TRUE(cannot_pay(tier).active_self()) << "the reason shows under the greyed price";
  }
  // Only the free head is open, and it is the one worn.
  for (int head = 0; head < HeadPrefs::kHeadCount; ++head) {
    const std::string h = std::to_string(head);
    EXPECT_EQ(must("Open" + h).active_self(), head == 0) << head;
    EXPECT_EQ(must("Locked" + h).active_self(), head != 0) << head;
  }
  EXPECT_TRUE(shown("Worn0"));
  EXPECT_EQ(must("CurrentHead").get<engine::UiImage>()->sprite, sprite_of(0));
  // A press on a greyed tier takes nothing.
  press("BuyTier0");
  EXPECT_FALSE(shop().revealing());
  EXPECT_EQ(coins(), 0);
}

TEST_F(HeadsCollection, BuyingATierHighlightsEachLockedHeadOnceThenOpensOneAndMakesItCurrent) {
  // 750 coins less the first tier's 250 leave 500. That still pays for the tiers at 250 and 500,
  // the second exactly, but not for the one at 750, which the last checks of this test rely on.
  game.store.set_int("coin", 750);
  open_collection();
  ASSERT_TRUE(button("BuyTier0").interactable);
  press("BuyTier0");

  // Paid through the wallet, drawn and stored with the click; the reveal hides the ways off
  // the page.
  EXPECT_EQ(coins(), 500);
  const auto spent = events("coins");
  ASSERT_EQ(spent.size(), 1u);
  EXPECT_EQ(spent[0]["delta"], -250);
  EXPECT_EQ(must("WalletBalance").get<engine::UiText>()->text, "500");
  const auto reveals = events("reveal");
  ASSERT_EQ(reveals.size(), 1u);
  EXPECT_EQ(reveals[0]["tier"], 0);
  // The log names the drawn head at the click, before anything is shown. It must lie in 1 to 8,
  // the heads the first tier sells, and the rest of the test follows this number.
  const int opened = reveals[0]["opened"];
  EXPECT_GE(opened, 1);
  EXPECT_LE(opened, 8);
  EXPECT_FALSE(shown("HeadsNavigation"));
  for (const char* b : {"BuyTier0", "BuyTier1", "BuyTier2"}) EXPECT_FALSE(button(b).interactable);

  // With the first highlight at frame f, the eighth comes at f+210, the opening at f+270 and the
  // end at f+330, well within the 600-frame limit.
  const Reveal r = watch_reveal();
  ASSERT_EQ(r.highlights.size(), 8u);
  std::set<std::string> cells;
  for (std::size_t i = 0; i < r.highlights.size(); ++i) {
    cells.insert(r.highlights[i].second);
    if (i > 0) {
      EXPECT_EQ(r.highlights[i].first - r.highlights[i - 1].first, kFramesPerHalfSecond);
    }
  }
  // Eight highlights that fill a set of eight names prove that no cell was lit twice. The set
  // leaves their order open.
  EXPECT_EQ(cells, (std::set<std::string>{"Cell1", "Cell2", "Cell3", "Cell4", "Cell5", "Cell6",
                                          "Cell7", "Cell8"}));
  // Half a second after the last highlight's own half second, exactly one head opens.
  ASSERT_EQ(r.openings.size(), 1u);
  EXPECT_EQ(r.openings[0].second, opened);
  EXPECT_EQ(r.openings[0].first - r.highlights.back().first, 2 * kFramesPerHalfSecond);
  EXPECT_EQ(shop_sound().plays(), 9) << "eight ticks and the opening";
  EXPECT_EQ(shop_sound().clip, "sounds/reveal_open.wav");
  EXPECT_EQ(current(), opened);
  EXPECT_EQ(HeadPrefs::GetPrefs(game.world, opened), 1);
  EXPECT_EQ(must("CurrentHead").get<engine::UiImage>()->sprite, sprite_of(opened));
  EXPECT_TRUE(shown("Worn" + std::to_string(opened)));
  EXPECT_FALSE(shown("Worn0"));

  // A second later the tiers follow the new balance and the page can be left again.
  EXPECT_EQ(r.ended - r.openings[0].first, 2 * kFramesPerHalfSecond);
  EXPECT_TRUE(shown("HeadsNavigation"));
  EXPECT_TRUE(button("BuyTier0").interactable);
  EXPECT_TRUE(button("BuyTier1").interactable);
  EXPECT_FALSE(button("BuyTier2").interactable);
  EXPECT_EQ(coins(), 500);
  EXPECT_EQ(events("coins").size(), 1u) << "paid once";
}

TEST_F(HeadsCollection, TheLastLockedHeadOfATierIsTheOneOpenedAndTheTierLeavesTheShop) {
  // Leaves head 8 as the only locked one in the first tier, so the draw has a single possible
  // result and the test can name it.
  game.store.set_string("head_status", statuses({1, 2, 3, 4, 5, 6, 7}));
  game.store.set_int("coin", 250);
  open_collection();
  press("BuyTier0");
  const Reveal r = watch_reveal();

  ASSERT_EQ(r.highlights.size(), 1u);
  EXPECT_EQ(r.highlights[0].second, "Cell8");
  ASSERT_EQ(r.openings.size(), 1u);
  EXPECT_EQ(r.openings[0].second, 8);
  EXPECT_EQ(current(), 8);
  EXPECT_EQ(coins(), 0);
  EXPECT_FALSE(must("BuyTier0").active_self());
  EXPECT_FALSE(must("TierLabel0").active_self());
  // The balance is now 0, below the old price, so this shows that a sold-out tier hides the ribbon
  // whatever the balance. The next tier still shows its own.
  EXPECT_FALSE(cannot_pay(0).active_self()) << "nothing left to be short for";
  EXPECT_TRUE(shown("TierComplete0"));
  EXPECT_TRUE(cannot_pay(1).active_self());
  EXPECT_TRUE(must("BuyTier1").active_self()) << "the other tiers are still on sale";
}

struct TierCase {
  int tier;
  int price;
  int won_head;  // the head of the tier's page that only a run can open
};

class TimeHeads : public HeadsCollection, public ::testing::WithParamInterface<TierCase> {};

TEST_P(TimeHeads, ATierSellsItsEightHeadsAndNeverTheOneARunWins) {
  const TierCase c = GetParam();
  // Exactly enough for eight purchases, 4000 coins for the tier at 500 and 6000 for the one at
  // 750, so a final balance of 0 shows that each was charged once at full price.
  game.store.set_int("coin", 8 * c.price);
  open_collection();
  // The collection opens on the first page, so the tier number is also the number of page turns.
  // The tier's button and cells have to be on screen for the presses and for watch_reveal.
  for (int page = 0; page < c.tier; ++page) press("HeadsNext");

  std::set<int> opened;
  const std::string buy = "BuyTier" + std::to_string(c.tier);
  for (int bought = 0; bought < 8; ++bought) {
    ASSERT_TRUE(shown(buy)) << "after " << bought;
    press(buy);
    const Reveal r = watch_reveal();
    // Only locked heads are lit, so the count falls from 8 at the first purchase to 1 at the last.
    EXPECT_EQ(r.highlights.size(), static_cast<std::size_t>(8 - bought));
    for (const auto& h : r.highlights) EXPECT_NE(h.second, "Cell" + std::to_string(c.won_head));
    ASSERT_EQ(r.openings.size(), 1u);
    opened.insert(r.openings[0].second);
  }
  std::set<int> sold;
  // The sold heads follow the won one directly: 10 to 17 after head 9, and 19 to 26 after head 18.
  // Equality with the opened set also rules out a head drawn twice.
  for (int head = c.won_head + 1; head < c.won_head + 9; ++head) sold.insert(head);
  EXPECT_EQ(opened, sold);
  EXPECT_EQ(HeadPrefs::GetPrefs(game.world, c.won_head), 0);
  EXPECT_EQ(coins(), 0);
  EXPECT_FALSE(must(buy).active_self()) << "sold out although a head of the page is locked";
}

INSTANTIATE_TEST_SUITE_P(Tiers, TimeHeads,
                         ::testing::Values(TierCase{1, 500, 9}, TierCase{2, 750, 18}));

// The head drawn by a fresh world with `seed` and 250 coins.
int head_drawn_with_seed(std::uint64_t seed) {
  engine::UiSystem ui;
  engine::Physics physics;
  // Everything is local, so each call starts with its own store and random state and nothing
  // carries over. The systems are declared before the world so that they outlive it.
  GameWorld game(engine::WorldDef{.seed = seed});
  game.world.add_system(ui);
  game.world.add_system(physics);
  game.world.services().provide(physics);
  scenes::register_scenes(game.world);
  game.store.set_int("coin", 250);
  game.world.load_scene(scenes::kStartScene);
  game.world.step();
  game.world.load_scene(scenes::kHeadsScene);
  game.world.step();
  // The shop is called directly and the reveal is not played, because the drawn head is already
  // stored as the current one when RandomOpen returns.
  game.world.find("CheckUnlockHead")->get<CheckUnlockHead>()->RandomOpen(0);
  const int head = game.store.get_int("head");
  game.world.clear();
  return head;
}

TEST(HeadsReveal, TheSameSeedRevealsTheSameHead) {
  const int first = head_drawn_with_seed(5);
  EXPECT_GE(first, 1);
  EXPECT_LE(first, 8);
  EXPECT_EQ(head_drawn_with_seed(5), first);
}

TEST_F(HeadsCollection, AStalePressTakesNoCoinAndOpensNothing) {
  struct Case {
    const char* why;
    std::set<int> open;
    int coins;
    std::vector<int> presses;  // tiers, all in one frame
    int coins_after;
    int reveals;
  };
  const Case cases[] = {
      {"the tier is sold out", {1, 2, 3, 4, 5, 6, 7, 8}, 1000, {0}, 1000, 0},
      {"the balance is short", {}, 249, {0}, 249, 0},
      {"a reveal already runs", {}, 1000, {0, 0, 1}, 750, 1},
      {"there is no such tier", {}, 1000, {3, -1}, 1000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    game.store.set_string("head_status", statuses(c.open));
    game.store.set_int("coin", c.coins);
    open_collection();
    // The log keeps the reveals of earlier cases, so only the difference belongs to this one.
    const std::size_t reveals_before = events("reveal").size();
    // Calling the shop itself goes past the greyed buttons, as a late press would. No frame passes
    // between the calls, so in the third case only the first of three is accepted and 1000 coins
    // become 750.
    for (int tier : c.presses) shop().RandomOpen(tier);
    EXPECT_EQ(coins(), c.coins_after);
    EXPECT_EQ(events("reveal").size() - reveals_before, static_cast<std::size_t>(c.reveals));
    // Lets a started reveal finish before the next case and returns at once where none began.
    watch_reveal();
  }
}

TEST_F(HeadsCollection, LeavingDuringTheRevealKeepsTheHeadThatWasPaidFor) {
  game.store.set_int("coin", 250);
  open_collection();
  press("BuyTier0");
  const int opened = events("reveal").at(0)["opened"];
  // The back key waits for the reveal; a scene load all the same (the game closing) loses
  // nothing: the head was stored with the payment.
  key(engine::Key::Escape);
  EXPECT_EQ(game.world.current_scene(), scenes::kHeadsScene);
  load(scenes::kStartScene);
  EXPECT_EQ(coins(), 0);
  EXPECT_EQ(current(), opened);
  EXPECT_EQ(HeadPrefs::GetPrefs(game.world, opened), 1);

  load(scenes::kHeadsScene);
  EXPECT_TRUE(shown("Open" + std::to_string(opened)));
  EXPECT_TRUE(shown("Worn" + std::to_string(opened)));
}

TEST_F(HeadsCollection, ThePaymentTheHeadAndTheHeadWornAreStoredInOneBatch) {
  game.store.set_int("coin", 250);
  open_collection();
  // Attached after the scenes have loaded, so the trace holds the writes of the press and none
  // from setting up.
  WriteTrace trace(game.world, game.store);
  press("BuyTier0");
  EXPECT_EQ(trace.lines, (std::vector<std::string>{"begin", "set coin", "set head_status",
                                                   "set head", "commit"}));
  const int opened = events("reveal").at(0)["opened"];
  EXPECT_EQ(coins(), 0);
  EXPECT_EQ(current(), opened);
  EXPECT_EQ(HeadPrefs::GetPrefs(game.world, opened), 1);
  ASSERT_EQ(events("coins").size(), 1u);
  EXPECT_EQ(events("coins")[0]["frame"], events("reveal")[0]["frame"]);
}

TEST_F(HeadsCollection, AShopHiddenDuringItsRevealFinishesItWhenShownAgain) {
  game.store.set_int("coin", 250);
  open_collection();
  press("BuyTier0");
  const int opened = events("reveal").at(0)["opened"];
  engine::Object& shop_object = must("CheckUnlockHead");
  // The opening has not been shown yet at this point, so the later checks can pass only if showing
  // the shop again completes it.
  shop_object.set_active(false);  // ends the reveal's sequence
  game.world.step();
  shop_object.set_active(true);
  game.world.step();
  EXPECT_FALSE(shop().revealing());
  EXPECT_TRUE(shown("HeadsNavigation"));
  EXPECT_TRUE(shown("Open" + std::to_string(opened)));
  EXPECT_EQ(must("CurrentHead").get<engine::UiImage>()->sprite, sprite_of(opened));
}

TEST_F(HeadsCollection, ChoosingAnOpenHeadWearsItAtOnceAndALockedOneCannotBeChosen) {
  game.store.set_string("head_status", statuses({5, 9}));
  open_collection();
  press("Head5");
  EXPECT_EQ(current(), 5);
  EXPECT_EQ(must("CurrentHead").get<engine::UiImage>()->sprite, sprite_of(5));
  EXPECT_TRUE(shown("Worn5"));
  EXPECT_FALSE(shown("Worn0"));
  const auto selected = events("head_selected");
  ASSERT_EQ(selected.size(), 1u);
  EXPECT_EQ(selected[0]["index"], 5);

  // A locked head's cell has no control to press, and a stale one refuses.
  EXPECT_FALSE(engine::UiSystem::centre_of(game.world, "Head3"));
  // The cell is visible even though its head has no control, so this taps the spot where a player
  // would try. The direct Select call then covers a press that arrives anyway.
  tap(must("Cell3").get<engine::UiElement>()->rect.centre());
  must("Head3").get<SelectHead>()->Select();
  EXPECT_EQ(current(), 5);

  // Head 9 lives on the second page.
  press("HeadsNext");
  press("Head9");
  EXPECT_EQ(current(), 9);
  EXPECT_TRUE(shown("Worn9"));
}

TEST_F(HeadsCollection, ADragAcrossTheCardTurnsOnePageWhereverItStartsAndTheArrowsAgree) {
  game.store.set_string("head_status", statuses({4}));
  open_collection();
  ASSERT_EQ(page(), 0);
  // From an empty stretch of the card, then from an open head: one page each, never a choice.
  drag({470, 600}, {120, 600});
  EXPECT_EQ(page(), 1);
  press("HeadsPrev");
  EXPECT_EQ(page(), 0);
  // Starts on an open head, where a tap would choose it. The absence of a head_selected event
  // shows that the movement turned the press into a page swipe.
  drag(must("Cell4").get<engine::UiElement>()->rect.centre(), {60, 472});
  EXPECT_EQ(page(), 1);
  EXPECT_EQ(events("head_selected").size(), 0u);
  drag({120, 600}, {470, 600});
  EXPECT_EQ(page(), 0);
  // Up and down drags leave the page.
  drag({270, 300}, {270, 650});
  EXPECT_EQ(page(), 0);
}

TEST_F(HeadsCollection, TheBackButtonAndTheBackKeyLeadToTheStartScene) {
  open_collection();
  press("BackButton");
  EXPECT_EQ(game.world.current_scene(), scenes::kStartScene);
  press("HeadsButton");
  EXPECT_EQ(game.world.current_scene(), scenes::kHeadsScene);
  key(engine::Key::Escape);
  EXPECT_EQ(game.world.current_scene(), scenes::kStartScene);
}

TEST_F(HeadsCollection, TheNewHeadMarkerShowsOnceAfterARunOpenedAHead) {
  game.store.set_int("chHead", 1);
  launch();
  EXPECT_TRUE(shown("NewHeadMarker"));
  // Showing the marker also clears the stored flag, which is why the second visit to the start
  // scene no longer has it.
  EXPECT_EQ(game.store.get_int("chHead"), 0);
  load(scenes::kHeadsScene);
  load(scenes::kStartScene);
  EXPECT_FALSE(shown("NewHeadMarker"));
}

TEST_F(HeadsCollection, TheStartAndPlayScenesShowTheChosenHeadAndItsDeathBurst) {
  game.store.set_string("head_status", statuses({12}));
  open_collection();
  // Head 12 is among heads 9 to 17 on the second page, so one page turn is needed before it can be
  // pressed.
  press("HeadsNext");
  press("Head12");
  load(scenes::kStartScene);
  EXPECT_EQ(must("Head").get<engine::SpriteRenderer>()->sprite, sprite_of(12));
  EXPECT_EQ(must("HeadsIcon").get<engine::UiImage>()->sprite, sprite_of(12));

  load(scenes::kPlayScene);
  EXPECT_EQ(must("Head").get<engine::SpriteRenderer>()->sprite, sprite_of(12));
  // A bare object with the "block" tag stands in for a hazard and is handed to Detect, so the
  // death does not depend on a physics contact. The effect's name carries the two-digit number of
  // the chosen head.
  engine::Object& hazard = game.world.create_object("Tombstone");
  hazard.set_tag("block");
  must("SphereScr").get<SphereScr>()->Detect(hazard);
  EXPECT_NE(object("DeathEffect12"), nullptr);
  EXPECT_EQ(object("DeathEffect00"), nullptr);
}

// Every page, every look of a cell and both effects of a reveal, drawn with the game's own
// assets: nothing missing.
class HeadsCollectionArt : public HeadsCollection {
 protected:
  // SDL video is started once for the suite and not for each test, and the drawing goes to a
  // surface in memory, so no window is opened.
  static void SetUpTestSuite() { ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError(); }
  static void TearDownTestSuite() { SDL_Quit(); }
};

TEST_F(HeadsCollectionArt, EveryPageAndTheRevealDrawWithoutAMissingAsset) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_ARGB8888);
  ASSERT_NE(surface, nullptr);
  SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
  ASSERT_NE(sdl, nullptr);
  // Declared outside the block because the asset callback writes to it and it is read afterwards.
  // The block ends the lives of the renderer and the assets before the SDL renderer they use is
  // destroyed.
  std::vector<std::string> problems;
  {
    engine::Assets assets(sdl, PO_SOURCE_DIR "/assets",
                          [&problems](std::string_view line) { problems.emplace_back(line); });
    engine::Renderer renderer(sdl, assets);
    // Puts both open and locked heads on each of the three pages, and 300 coins make one tier
    // affordable and two not, so both looks of a cell and of a price are drawn.
    game.store.set_string("head_status", statuses({2, 9, 11, 18, 20}));
    game.store.set_int("coin", 300);
    game.store.set_int("chHead", 1);
    launch();
    renderer.render(game.world);  // the start scene with the new-head badge
    load(scenes::kHeadsScene);
    // Counts down so that the first page is the one left showing, where the purchase below has its
    // button.
    for (int page = 2; page >= 0; --page) {
      must("HeadsPages").get<engine::Animator>()->set_integer("st", page);
      ASSERT_EQ(this->page(), page);
      renderer.render(game.world);
    }
    // Drawing never touches the sounds, so their files are looked up on disk.
    for (const std::string& clip : {shop().checkCell, shop().openCell}) {
      EXPECT_TRUE(std::filesystem::exists(PO_SOURCE_DIR "/assets/" + clip)) << clip;
    }
    press("BuyTier0");
    int highlights = 0;
    int bursts = 0;
    while (shop().revealing()) {
      game.world.step();
      // A picture every half second is enough to meet every effect.
      if (game.world.frame() % 30 == 0 && (object("RandEffect") || object("OpenEffect"))) {
        highlights += object("RandEffect") ? 1 : 0;
        bursts += object("OpenEffect") ? 1 : 0;
        renderer.render(game.world);
      }
    }
    // Guards the drawing check itself: had the half-second samples missed an effect, an empty
    // problem list would say nothing about that effect's assets.
    EXPECT_GT(highlights, 0);
    EXPECT_GT(bursts, 0);
  }
  // The message is evaluated only when the expectation fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(problems.empty()) << problems.front();
  // The software renderer draws into the surface, so it is destroyed first.
  SDL_DestroyRenderer(sdl);
  SDL_FreeSurface(surface);
}

}  // namespace
}  // namespace po
