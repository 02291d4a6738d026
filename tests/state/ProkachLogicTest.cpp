// The upgrades shop: ProkachLogic on its panel, paying through the wallet.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Animator.h"
#include "engine/EventLog.h"
#include "engine/Object.h"
#include "engine/UiButton.h"
#include "engine/UiPanel.h"
#include "engine/UiText.h"
#include "state/AddMoney.h"
#include "state/ProkachLogic.h"
#include "tests/support/GameWorld.h"
#include "tests/support/WriteTrace.h"

namespace po {
namespace {

using PowerUp = ProkachLogic::PowerUp;

// One card as the shop scene wires it: the buy button under its card, its price label on the
// button's first child, the Animator on the button, the level label, the cannot-pay object, and
// the extras (the gain line, the meter, the "MAX" badge).
struct CardPieces {
  // The world owns everything these pointers refer to, so a CardPieces is only good for as long as
  // the Shop that built it.
  engine::Object* card = nullptr;
  engine::UiButton* button = nullptr;
  engine::UiText* price = nullptr;
  engine::UiText* level = nullptr;
  engine::Animator* anim = nullptr;
  engine::Object* gm = nullptr;
  // The panel is handed the extras together with button, level, anim and gm. It is not given card
  // or price directly: those two are kept for the tests, and the panel has to reach the price
  // label and the card's place from the pieces it does hold.
  ProkachLogic::Card extras;
};

// A panel named "procach" with its three cards and a wallet, on a store holding `coins` and
// the three levels (bomb, snowflake, star); the panel starts in the first frame.
class Shop {
 public:
  // The values go straight into the in-memory store, past the recording wrapper around it, so this
  // set-up never shows up in written_keys. They have to be there before the step at the end, when
  // the panel first reads them.
  Shop(int coins, int bomb, int snow, int star) {
    game.memory.set_int("coin", coins);
    game.memory.set_int("bomblvl", bomb);
    game.memory.set_int("snowlvl", snow);
    game.memory.set_int("starlvl", star);
    game.world.set_event_log(&events);

    canvas = &game.world.create_object("Canvas");
    // Each card gets its own place, so a test can tell which one an effect landed on. The bomb's
    // (-1, 2) is away from the origin, so an effect left at (0, 0) would not pass for one placed
    // at the bomb's card.
    bomb_card = make_card("Bomb", {-1, 2});
    snow_card = make_card("Snow", {0, 0});
    star_card = make_card("Star", {1, -2});
    // The wallet looks its panel up by this exact object name. Under another name the buttons
    // would not follow wallet->Add or wallet->Del.
    engine::Object& o = game.world.create_object("procach");
    logic = &o.add<ProkachLogic>();
    logic->bombbut = bomb_card.button;
    logic->bomblvl = bomb_card.level;
    logic->bombAnim = bomb_card.anim;
    logic->bombGm = bomb_card.gm;
    logic->bomb_card = bomb_card.extras;
    logic->snowbut = snow_card.button;
    logic->snowlvl = snow_card.level;
    logic->snowAnim = snow_card.anim;
    logic->snowGm = snow_card.gm;
    logic->snow_card = snow_card.extras;
    logic->starbut = star_card.button;
    logic->starlvl = star_card.level;
    logic->starAnim = star_card.anim;
    logic->starGm = star_card.gm;
    logic->star_card = star_card.extras;
    logic->canvast = canvas;
    // The effect is created without a parent. Since effects() searches only the canvas's children,
    // an effect is counted only once the panel has moved it under the canvas.
    logic->efect = [](engine::World& w) -> engine::Object& { return w.create_object("Efect"); };

    engine::Object& wallet_object = game.world.create_object("AddMoney");
    balance_label = &wallet_object.add<engine::UiText>();
    wallet = &wallet_object.add<AddMoney>();
    wallet->cointext = balance_label;
    logic->addMoney = wallet;
    // All the wiring has to be done before this step, which starts the components. Tests read
    // labels and buttons right after construction and rely on this first refresh having happened.
    game.world.step();
  }

  const CardPieces& card(PowerUp p) const {
    return p == PowerUp::bomb ? bomb_card : p == PowerUp::snow ? snow_card : star_card;
  }
  // Calls the panel's handler directly and never asks the button whether it is interactable. That
  // lets a test press a disabled or hidden button and prove that the handler makes its own checks.
  void buy(PowerUp p) {
    switch (p) {
      case PowerUp::bomb:
        logic->AddBombLVL();
        break;
      case PowerUp::snow:
        logic->AddSnowLVL();
        break;
      case PowerUp::star:
        logic->AddStarLVL();
        break;
    }
  }
  // Reads the backing store and not the label, so a test can tell what was really saved from what
  // is merely displayed.
  int coins() const { return game.memory.get_int("coin"); }
  int stored_level(PowerUp p) const {
    return game.memory.get_int(p == PowerUp::bomb   ? "bomblvl"
                               : p == PowerUp::snow ? "snowlvl"
                                                    : "starlvl");
  }
  // An object marked for destruction can still be listed among the children until the world
  // removes it, so it is left out here and counts as already gone.
  std::vector<engine::Object*> effects() const {
    std::vector<engine::Object*> out;
    for (engine::Object* c : canvas->children())
      if (c->name() == "Efect" && !c->pending_destroy())
        out.push_back(c);
    return out;
  }
  // Parses the whole log again on each call, one JSON object per line, and keeps the order in
  // which events were written, so index 0 is the earliest match. An empty log gives an empty
  // vector.
  std::vector<nlohmann::json> events_named(const std::string& name) const {
    std::vector<nlohmann::json> out;
    std::istringstream lines(log_text.str());
    for (std::string line; std::getline(lines, line);) {
      nlohmann::json e = nlohmann::json::parse(line);
      if (e["event"] == name)
        out.push_back(e);
    }
    return out;
  }

  GameWorld game;
  std::ostringstream log_text;
  // Must stay below log_text: members are initialised in the order they are declared, and this one
  // is built on that stream.
  engine::EventLog events{log_text};
  engine::Object* canvas = nullptr;
  CardPieces bomb_card, snow_card, star_card;
  engine::UiText* balance_label = nullptr;
  AddMoney* wallet = nullptr;
  ProkachLogic* logic = nullptr;

 private:
  CardPieces make_card(const std::string& name, engine::Vec2 at) {
    engine::World& w = game.world;
    CardPieces c;
    c.card = &w.create_object(name, canvas);
    c.card->set_local_position(at);
    engine::Object& button = w.create_object("Buy" + name, c.card);
    c.button = &button.add<engine::UiButton>();
    // Has to be the first child made under the button, because the panel finds the price label by
    // that position and not by its name.
    c.price = &w.create_object("Price", &button).add<engine::UiText>();
    c.anim = &button.add<engine::Animator>();
    c.level = &w.create_object(name + "Level", c.card).add<engine::UiText>();
    c.gm = &w.create_object(name + "Gm", c.card);
    c.extras.gain = &w.create_object(name + "Gain", c.card).add<engine::UiText>();
    c.extras.meter = &w.create_object(name + "Meter", c.card).add<engine::UiPanel>();
    // The rect is given by its centre, so the track runs from 100 - 200 / 2 = 0 to 200. A fill of
    // width 10 that still starts at 0 must therefore have had its centre moved to 5, which is how
    // the first test checks that the left edge stays put.
    c.extras.meter->rect = {100, 50, 200, 10};
    c.extras.meter_width = 200;
    c.extras.maxed = &w.create_object(name + "Max", c.card);
    return c;
  }
};

constexpr PowerUp kAll[] = {PowerUp::bomb, PowerUp::snow, PowerUp::star};

TEST(ProkachLogic, AFreshStoreWithNoCoinsShowsLevelOneAtOneHundredAndSellsNothing) {
  Shop shop(0, 1, 1, 1);
  for (PowerUp p : kAll) {
    const CardPieces& c = shop.card(p);
    SCOPED_TRACE(c.card->name());
    EXPECT_EQ(c.level->text, "Level 1");
    EXPECT_EQ(c.price->text, "100");
    EXPECT_FALSE(c.button->interactable);
    EXPECT_FALSE(c.anim->get_bool(ProkachLogic::kBuyFlag));
    EXPECT_TRUE(c.gm->active_self()) << "the cannot-pay object shows";
    EXPECT_TRUE(c.button->object().active_self());
    EXPECT_FALSE(c.extras.maxed->active_self());
    // The fill is the track's width times level / 20, here 200 * 1 / 20 = 10.
    EXPECT_FLOAT_EQ(c.extras.meter->rect.width, 10) << "one twentieth of the track";
    EXPECT_FLOAT_EQ(c.extras.meter->rect.left(), 0) << "the fill grows from the track's left";
  }
  // A press that reaches a button anyway (a stale panel) takes nothing.
  for (PowerUp p : kAll) shop.buy(p);
  EXPECT_EQ(shop.coins(), 0);
  EXPECT_TRUE(shop.events_named("level_bought").empty());
  // No coins event either, so the refused presses did not take a payment and hand it back.
  EXPECT_TRUE(shop.events_named("coins").empty());
}

TEST(ProkachLogic, OneHundredCoinsBuyTheBombsSecondLevelAndTheOthersGoOutOfReach) {
  Shop shop(100, 1, 1, 1);
  // With 100 coins each card's first step is payable on its own, so the refusals further down can
  // only come from the bomb having used up the balance.
  for (PowerUp p : kAll) EXPECT_TRUE(shop.card(p).button->interactable);
  EXPECT_TRUE(shop.bomb_card.anim->get_bool(ProkachLogic::kBuyFlag));

  shop.buy(PowerUp::bomb);
  EXPECT_EQ(shop.coins(), 0);
  EXPECT_EQ(shop.balance_label->text, "0") << "paid through the wallet";
  EXPECT_EQ(shop.stored_level(PowerUp::bomb), 2);
  EXPECT_EQ(shop.bomb_card.level->text, "Level 2");
  EXPECT_EQ(shop.bomb_card.price->text, "150");
  // Level 2 of 20 fills 200 * 2 / 20 = 20.
  EXPECT_FLOAT_EQ(shop.bomb_card.extras.meter->rect.width, 20);
  // Nobody touched these two cards. They change because the payment refreshes the whole panel, and
  // 0 coins no longer cover their price of 100.
  for (PowerUp p : {PowerUp::snow, PowerUp::star}) {
    const CardPieces& c = shop.card(p);
    SCOPED_TRACE(c.card->name());
    EXPECT_EQ(c.price->text, "100");
    EXPECT_FALSE(c.button->interactable);
    EXPECT_FALSE(c.anim->get_bool(ProkachLogic::kBuyFlag));
    EXPECT_TRUE(c.gm->active_self());
    EXPECT_EQ(shop.stored_level(p), 1);
  }

  const auto bought = shop.events_named("level_bought");
  ASSERT_EQ(bought.size(), 1u);
  EXPECT_EQ(bought[0]["power_up"], "bomb");
  EXPECT_EQ(bought[0]["level"], 2);
  EXPECT_EQ(bought[0]["price"], 100);
  ASSERT_EQ(shop.events_named("coins").size(), 1u) << "paid once";
  EXPECT_EQ(shop.events_named("coins")[0]["delta"], -100);

  // The celebration: under the canvas, where the bought card stands, for two seconds.
  const auto effects = shop.effects();
  // Stops the test when the list is empty, since the next line reads element 0.
  ASSERT_EQ(effects.size(), 1u);
  EXPECT_EQ(effects[0]->world_position(), shop.bomb_card.card->world_position());
  // Two seconds at 60 frames each are 120 frames. The effect is looked for after 118 and must be
  // gone after 122, and the two frames of slack on either side absorb rounding and the frame in
  // which the removal happens.
  shop.game.run(static_cast<int>(ProkachLogic::kEfectSeconds * 60) - 2);
  EXPECT_EQ(shop.effects().size(), 1u);
  shop.game.run(4);
  EXPECT_TRUE(shop.effects().empty());
}

TEST(ProkachLogic, TheTwentiethLevelReadsMaxAndCannotBeBoughtAgain) {
  // The step from 19 to 20 costs 4000, so this purchase reaches the top level and empties the
  // wallet at once.
  Shop shop(4000, 19, 1, 1);
  shop.buy(PowerUp::bomb);
  EXPECT_EQ(shop.coins(), 0);
  EXPECT_EQ(shop.stored_level(PowerUp::bomb), 20);
  const CardPieces& c = shop.bomb_card;
  EXPECT_EQ(c.level->text, "MAX");
  EXPECT_EQ(c.price->text, "0");
  EXPECT_FALSE(c.button->interactable);
  EXPECT_FALSE(c.anim->get_bool(ProkachLogic::kBuyFlag));
  // The balance is 0 here, which on a lower level would show this object. At the top there is no
  // next price to fall short of, so it stays hidden.
  EXPECT_FALSE(c.gm->active_self()) << "nothing is short at the top";
  EXPECT_FALSE(c.button->object().active_self()) << "the badge stands in the button's place";
  EXPECT_TRUE(c.extras.maxed->active_self());
  EXPECT_FLOAT_EQ(c.extras.meter->rect.width, 200);
  EXPECT_EQ(c.extras.gain->text, "Fully upgraded: 11 objects");
}

TEST(ProkachLogic, AtTheMaximumABuyChangesNothingWhateverTheBalance) {
  for (int coins : {0, 4000, 1'000'000}) {
    SCOPED_TRACE(coins);
    Shop shop(coins, 20, 20, 20);
    // Drops anything the first frame stored, so that a key found below can only come from a press.
    shop.game.written_keys.clear();
    for (PowerUp p : kAll) {
      shop.buy(p);
      EXPECT_EQ(shop.card(p).level->text, "MAX");
      EXPECT_FALSE(shop.card(p).button->interactable);
      EXPECT_FALSE(shop.card(p).gm->active_self());
    }
    EXPECT_TRUE(shop.game.written_keys.empty()) << "no coin taken, no level stored";
    EXPECT_TRUE(shop.effects().empty());
    EXPECT_TRUE(shop.events_named("level_bought").empty());
  }
}

TEST(ProkachLogic, EachBuyPaysOnceFromTheStoredBalanceSoAStalePanelNeverOverspends) {
  // Enough for the bomb's step to 2 (100) but not the one to 3 (150): a second press in the
  // same frame, before anything redraws, finds the level and the balance already moved on.
  Shop shop(200, 1, 1, 1);
  shop.buy(PowerUp::bomb);
  shop.buy(PowerUp::bomb);
  EXPECT_EQ(shop.stored_level(PowerUp::bomb), 2);
  EXPECT_EQ(shop.coins(), 100);
  // The balance dropping behind the panel's back (another wallet, a test aid) is seen at the
  // press: nothing is bought on credit.
  shop.game.memory.set_int("coin", 99);
  // The purchase before left 100 coins, so the star's button was last drawn as payable. The store
  // now holds 99, and the handler has to go by that number.
  shop.buy(PowerUp::star);
  EXPECT_EQ(shop.coins(), 99);
  EXPECT_EQ(shop.stored_level(PowerUp::star), 1);
  // Three presses were made in this test and only the first one bought something.
  EXPECT_EQ(shop.events_named("level_bought").size(), 1u);
  EXPECT_EQ(shop.effects().size(), 1u);
}

TEST(ProkachLogic, EachBuyStoresItsCoinsAndItsLevelInOneBatch) {
  for (PowerUp p : kAll) {
    Shop shop(1000, 3, 3, 3);
    SCOPED_TRACE(shop.card(p).card->name());
    // Created after the shop has started, so the trace holds the writes of this one purchase and
    // nothing from the set-up.
    WriteTrace trace(shop.game.world, shop.game.store);
    shop.game.written_keys.clear();
    shop.buy(p);
    const std::string level = p == PowerUp::bomb   ? "bomblvl"
                              : p == PowerUp::snow ? "snowlvl"
                                                   : "starlvl";
    EXPECT_EQ(trace.lines,
              (std::vector<std::string>{"begin", "set coin", "set " + level, "commit"}));
    // The same purchase seen through the store's observer: two keys, the coins first, and no other
    // key rewritten along the way.
    EXPECT_EQ(shop.game.written_keys, (std::vector<std::string>{"coin", level}));
    // The wallet's event and the purchase's come after the commit, in the order of the writes.
    const std::string log = shop.log_text.str();
    // The step from level 3 to 4 costs 200, hence 1000 - 200 = 800. If the coins event were
    // absent, find would return npos, the largest possible value, and the comparison would fail.
    EXPECT_LT(log.find(R"("event":"coins","delta":-200,"balance":800)"),
              log.find(R"("event":"level_bought")"));
    EXPECT_EQ(shop.stored_level(p), 4);
    EXPECT_EQ(shop.coins(), 800);
  }
}

TEST(ProkachLogic, TheWalletsEveryChangeRefreshesTheButtons) {
  Shop shop(90, 1, 4, 20);
  EXPECT_FALSE(shop.bomb_card.button->interactable);
  // 90 + 10 makes exactly 100, so a balance equal to the price has to be enough. The change comes
  // from the wallet alone, without any call on the panel.
  shop.wallet->Add(10);
  EXPECT_TRUE(shop.bomb_card.button->interactable) << "100 coins now pay the bomb's step";
  EXPECT_TRUE(shop.bomb_card.anim->get_bool(ProkachLogic::kBuyFlag));
  EXPECT_FALSE(shop.snow_card.button->interactable) << "250 for the snowflake's level 5";
  EXPECT_EQ(shop.star_card.level->text, "MAX") << "the refresh keeps the maximum's label";
  // One coin less, 99 against 100, and the button must go back to disabled.
  shop.wallet->Del(1);
  EXPECT_FALSE(shop.bomb_card.button->interactable);
  EXPECT_TRUE(shop.bomb_card.gm->active_self());
}

TEST(ProkachLogic, StoredLevelsOutsideOneToTwentyAreReadSafelyAndLeftAsTheyAre) {
  // Past the top counts as the top; below the first level (an absent key reads 0) counts as the
  // first level, which is how a run plays it too.
  Shop shop(1000, 37, -4, 0);
  shop.game.written_keys.clear();
  EXPECT_EQ(shop.bomb_card.level->text, "MAX");
  EXPECT_EQ(shop.bomb_card.price->text, "0");
  shop.buy(PowerUp::bomb);
  EXPECT_EQ(shop.stored_level(PowerUp::bomb), 37) << "not rewritten";
  EXPECT_TRUE(shop.game.written_keys.empty());

  // A stored -4 and a stored 0 must look just like level 1 on every part of the card: 1 / 2 + 1 =
  // 1 second now, and 2 / 2 + 1 = 2 seconds after the next step.
  for (const CardPieces* c : {&shop.snow_card, &shop.star_card}) {
    SCOPED_TRACE(c->card->name());
    EXPECT_EQ(c->level->text, "Level 1");
    EXPECT_EQ(c->price->text, "100") << "the step to level 2";
    EXPECT_EQ(c->extras.gain->text, "Next level: 1 s → 2 s");
    EXPECT_FLOAT_EQ(c->extras.meter->rect.width, 10);
  }
  EXPECT_EQ(shop.stored_level(PowerUp::snow), -4) << "not rewritten";
  // The purchase counts up from the level as it is read, 1, and not from the stored 0, so it
  // stores 2 and charges 100.
  shop.buy(PowerUp::star);
  EXPECT_EQ(shop.stored_level(PowerUp::star), 2);
  EXPECT_EQ(shop.coins(), 900);
}

TEST(ProkachLogic, ABuyWithoutAWalletTakesNothingAndGivesNothing) {
  Shop shop(500, 1, 1, 1);
  // Removed only after the first frame, so the panel has started normally and the press is what
  // meets the null wallet.
  shop.logic->addMoney = nullptr;
  shop.buy(PowerUp::snow);
  EXPECT_EQ(shop.coins(), 500);
  EXPECT_EQ(shop.stored_level(PowerUp::snow), 1);
  // Exactly one line is expected, and the test stops otherwise, because the next line reads it by
  // index.
  ASSERT_EQ(shop.game.log.lines().size(), 1u);
  EXPECT_NE(shop.game.log.lines()[0].find("no wallet"), std::string::npos);
}

TEST(ProkachLogic, ThePricesFollowTheTableStepByStep) {
  // From level 1 to 20 a power-up costs 25,000 coins in all.
  int total = 0;
  // price_after(level) is the cost of leaving that level, so the 19 steps out of levels 1 to 19
  // make up the full climb.
  for (int level = 1; level < 20; ++level) total += ProkachLogic::price_after(level);
  EXPECT_EQ(total, 25'000);
  EXPECT_EQ(ProkachLogic::price_after(1), 100);
  EXPECT_EQ(ProkachLogic::price_after(19), 4000);
  EXPECT_EQ(ProkachLogic::price_after(20), 0);
}

// The level is passed to gain_text as given, so a case may hold one that is out of range, such as
// 0.
struct GainCase {
  PowerUp power;
  int level;
  const char* words;
};

class GainText : public ::testing::TestWithParam<GainCase> {};

// Only every other level makes a difference in a run (bomb: level / 2 + 1 objects; star and
// snowflake: level / 2 seconds plus the thinning second); the words never promise a step
// that changes nothing.
TEST_P(GainText, TheWordsSayWhatTheNextLevelThatChangesAnythingGives) {
  const GainCase c = GetParam();
  // An empty world is enough, because the words depend on the power-up and the level passed in and
  // not on a panel or a stored level.
  GameWorld game;
  EXPECT_EQ(ProkachLogic::gain_text(game.world, c.power, c.level), c.words);
}

// The division drops the remainder, so the gain moves only on even levels. For the bomb, level 2
// gives 2 / 2 + 1 = 2 objects, level 3 still gives 2 and level 4 gives 3, so the text at level 2
// names level 4. From an odd level the very next one helps, and the text says so. Level 20 has
// nothing after it and gets the closing words.
INSTANTIATE_TEST_SUITE_P(
    Levels, GainText,
    ::testing::Values(GainCase{PowerUp::bomb, 1, "Next level: 1 → 2 objects"},
                      GainCase{PowerUp::bomb, 2, "At level 4: 2 → 3 objects"},
                      GainCase{PowerUp::bomb, 3, "Next level: 2 → 3 objects"},
                      GainCase{PowerUp::bomb, 18, "At level 20: 10 → 11 objects"},
                      GainCase{PowerUp::bomb, 19, "Next level: 10 → 11 objects"},
                      GainCase{PowerUp::bomb, 20, "Fully upgraded: 11 objects"},
                      GainCase{PowerUp::star, 1, "Next level: 1 s → 2 s"},
                      GainCase{PowerUp::star, 4, "At level 6: 3 s → 4 s"},
                      GainCase{PowerUp::star, 5, "Next level: 3 s → 4 s"},
                      GainCase{PowerUp::snow, 0, "Next level: 1 s → 2 s"},  // plays as 1
                      GainCase{PowerUp::snow, 19, "Next level: 10 s → 11 s"},
                      GainCase{PowerUp::snow, 20, "Fully upgraded: 11 s"}));

}  // namespace
}  // namespace po
