// The real upgrades shop: how a player gets there and back, and what a buy shows and sounds.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/AudioSource.h"
#include "engine/EventLog.h"
#include "engine/Object.h"
#include "engine/Physics.h"
#include "engine/UiButton.h"
#include "engine/UiImage.h"
#include "engine/UiSystem.h"
#include "engine/UiText.h"
#include "engine/World.h"
#include "platform/Localisation.h"
#include "scenes/Scenes.h"
#include "shell/BeatPulse.h"
#include "shell/SparkleBurst.h"
#include "state/ProkachLogic.h"
#include "tests/support/GameWorld.h"
#include "tests/support/UiPress.h"

namespace po {
namespace {

// A language that marks every text it translates, so an untranslated one shows.
class Marked final : public Localisation {
 public:
  std::string text(std::string_view key) const override { return "<" + std::string(key) + ">"; }
};

// The game's scenes from launch, on a store that holds `coins`.
class ShopScene : public ::testing::Test {
 protected:
  void launch(int coins) {
    game.memory.set_int("coin", coins);
    world.set_event_log(&events);
    world.add_system(ui);
    world.add_system(physics);
    world.services().provide(physics);
    scenes::register_scenes(world);
    world.load_scene(scenes::kStartScene);
    step();
  }

  void step() {
    world.input().begin_frame();
    world.step();
  }
  // A tap on the named button's centre: down in one frame, up (the click) in the next.
  void tap(std::string_view name) {
    engine::Object* o = world.find(name);
    ASSERT_NE(o, nullptr) << name;
    test::tap(world, o->get<engine::UiButton>()->rect.centre());
    step();  // a scene load happens at the end of the click's frame; let the new one start
  }
  void key(engine::Key k) { test::key(world, k); }
  std::string ring() const { return test::ring(world); }
  int count(std::string_view event) const {
    int n = 0;
    std::istringstream lines(log_text.str());
    for (std::string line; std::getline(lines, line);)
      n += nlohmann::json::parse(line)["event"] == event;
    return n;
  }

  engine::Physics physics;
  engine::UiSystem ui;
  GameWorld game;
  engine::World& world = game.world;
  std::ostringstream log_text;
  engine::EventLog events{log_text};
};

TEST_F(ShopScene, TheStartScenesShopButtonOpensItAndBackOrEitherBackKeyLeadsHome) {
  launch(0);
  // Each way out, from a fresh visit.
  for (int way = 0; way < 3; ++way) {
    SCOPED_TRACE(way);
    tap("ShopButton");
    ASSERT_EQ(world.current_scene(), scenes::kShopScene);
    ASSERT_NE(world.find("procach"), nullptr) << "the wallet finds the shop by this name";
    EXPECT_NE(world.find("procach")->get<ProkachLogic>(), nullptr);
    EXPECT_NE(world.find("AddMoney"), nullptr) << "the wallet's bar is on the shop";
    if (way == 0)
      tap("BackButton");
    else
      key(way == 1 ? engine::Key::Escape : engine::Key::PadEast);
    EXPECT_EQ(world.current_scene(), scenes::kStartScene);
  }
}

TEST_F(ShopScene, ABuyPaysShowsTheNewLevelAndCelebratesWithSparklesAndItsSound) {
  launch(750);
  tap("ShopButton");
  auto* pulse = world.find("BuyBomb")->get<BeatPulse>();
  ASSERT_NE(pulse, nullptr);
  EXPECT_TRUE(pulse->beating()) << "a button that can be bought says so";

  tap("BuyBomb");
  EXPECT_EQ(game.memory.get_int("coin"), 650);
  EXPECT_EQ(game.memory.get_int("bomblvl"), 2);
  EXPECT_EQ(count("level_bought"), 1);
  EXPECT_EQ(world.find("WalletBalance")->get<engine::UiText>()->text, "650");
  EXPECT_EQ(world.find("BombLevel")->get<engine::UiText>()->text, "Level 2");
  EXPECT_EQ(world.find("BombGain")->get<engine::UiText>()->text, "At level 4: 2 → 3 objects");

  engine::Object* party = world.find("LevelUp");
  ASSERT_NE(party, nullptr);
  const auto* burst = party->get<SparkleBurst>();
  ASSERT_NE(burst, nullptr);
  EXPECT_GT(burst->sparkles(), 0u);
  // From the bought card's picture: the card is the buy button's parent, placed there.
  EXPECT_EQ(world.find("BuyBomb")->parent()->name(), "Bomb");
  const engine::UiRect picture = world.find("BombPicture")->get<engine::UiImage>()->rect;
  EXPECT_NEAR(burst->centre().x, picture.x, 0.5f);
  EXPECT_NEAR(burst->centre().y, picture.y, 0.5f);
  const auto* fanfare = party->get<engine::AudioSource>();
  EXPECT_EQ(fanfare->clip, "sounds/level_up.wav");
  EXPECT_EQ(fanfare->plays(), 1);
  for (int i = 0; i < 125; ++i) step();
  EXPECT_EQ(world.find("LevelUp"), nullptr) << "gone after two seconds";

  // With 50 coins nothing can be bought, and nothing beats.
  game.memory.set_int("coin", 50);
  world.find("procach")->get<ProkachLogic>()->checkMoney();
  step();
  for (const char* name : {"BuyBomb", "BuySnow", "BuyStar"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(world.find(name)->get<engine::UiButton>()->interactable);
    EXPECT_FALSE(world.find(name)->get<BeatPulse>()->beating());
  }
}

TEST_F(ShopScene, TheFocusWalksOnlyTheButtonsThatCanBePressed) {
  launch(0);
  for (int coins : {0, 750}) {
    SCOPED_TRACE(coins);
    game.memory.set_int("coin", coins);
    tap("ShopButton");
    std::string walk;
    for (int i = 0; i < 5; ++i) {
      key(engine::Key::Tab);
      walk += ring() + " ";
    }
    // The ring shows first on "Back", where the focus starts.
    EXPECT_EQ(walk, coins == 0 ? "BackButton BackButton BackButton BackButton BackButton "
                               : "BackButton BuyBomb BuySnow BuyStar BackButton ");
    key(engine::Key::Escape);
  }
}

TEST_F(ShopScene, AnEnterBeforeTheRingShowsLeavesTheShopAndSpendsNothing) {
  launch(750);
  tap("ShopButton");
  key(engine::Key::Return);
  EXPECT_EQ(world.current_scene(), scenes::kStartScene);
  EXPECT_EQ(game.memory.get_int("coin"), 750);
  EXPECT_EQ(count("level_bought"), 0);

  // By keys alone: to the bomb's button, and Enter buys.
  tap("ShopButton");
  key(engine::Key::Down);
  key(engine::Key::Down);
  ASSERT_EQ(ring(), "BuyBomb");
  key(engine::Key::Return);
  EXPECT_EQ(count("level_bought"), 1);
  EXPECT_EQ(game.memory.get_int("coin"), 650);
}

TEST_F(ShopScene, EveryWordOnTheShopGoesThroughTheTranslation) {
  Marked words;
  world.services().provide<Localisation>(words);
  launch(0);
  tap("ShopButton");
  int texts = 0;
  for (const auto& o : world.objects()) {
    const auto* t = o->get<engine::UiText>();
    // Hidden ones too: the cannot-pay plates.
    if (!t || t->text.empty())
      continue;
    // Numbers alone are the balance and the prices.
    if (t->text.find_first_not_of("0123456789") == std::string::npos)
      continue;
    ++texts;
    EXPECT_EQ(t->text.front(), '<') << o->name() << " shows \"" << t->text << "\"";
  }
  EXPECT_GT(texts, 10);
}

}  // namespace
}  // namespace po
