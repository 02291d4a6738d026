// The wallet's scene pieces: the balance bar of the start and play scenes, the spending burst,
// the reward popup and a buy button with its cannot-pay plate, pressed as a player would.
#include <gtest/gtest.h>

#include <optional>
#include <string_view>

#include "engine/Camera.h"
#include "engine/Input.h"
#include "engine/ParticleSystem.h"
#include "engine/Physics.h"
#include "engine/UiButton.h"
#include "engine/UiImage.h"
#include "engine/UiModal.h"
#include "engine/UiPanel.h"
#include "engine/UiSystem.h"
#include "engine/UiText.h"
#include "gameplay/SphereScr.h"
#include "scenes/Scenes.h"
#include "scenes/WalletKit.h"
#include "state/AddMoney.h"
#include "state/AddMoneyEfect.h"
#include "state/ChechMoney.h"
#include "tests/support/GameWorld.h"
#include "tests/support/UiPress.h"

namespace po {
namespace {

// Fixture for tests that set up the saved balance, load a scene, and then check both the objects
// on screen and what was saved. The balance goes into game.memory before load(), so the scene is
// built with it already there.
class WalletScene : public ::testing::Test {
 protected:
  WalletScene() {
    game.world.add_system(ui);
    game.world.add_system(physics);
    game.world.services().provide(physics);
  }

  // Goes through the start scene even when another scene is wanted, as a player would. Each load
  // is followed by one step before a test looks anything up.
  void load(int scene) {
    scenes::register_scenes(game.world);
    game.world.load_scene(scenes::kStartScene);
    game.world.step();
    if (scene != scenes::kStartScene) {
      game.world.load_scene(scene);
      game.world.step();
    }
  }

  void tap(engine::Vec2 at) { test::tap(game.world, at); }
  // Taps the centre of the active object with that name; false when there is none.
  bool tap(std::string_view name) {
    const std::optional<engine::Vec2> centre = engine::UiSystem::centre_of(game.world, name);
    if (centre)
      tap(*centre);
    return centre.has_value();
  }

  // Looks the wallet up by name on each call, so it follows a scene change instead of holding a
  // pointer into the old scene. It is null when there is no such object, so the scene tests assert
  // on it first.
  AddMoney* wallet() const {
    engine::Object* o = game.world.find("AddMoney");
    return o ? o->get<AddMoney>() : nullptr;
  }
  // Reads the saved value, not the component's, so a payment counts in these tests only once it
  // has been written to memory.
  int stored() const { return game.memory.get_int("coin"); }

  // Declared before game, so physics and ui are destroyed after the world they are registered
  // with.
  engine::Physics physics;
  engine::UiSystem ui;
  GameWorld game;
};

// Relies on the panel being the wallet object's first child; putting another child in front of it
// breaks the callers. The reference points into the live panel.
const engine::UiRect& card_of(const AddMoney& wallet) {
  return wallet.object().children().front()->get<engine::UiPanel>()->rect;
}

TEST_F(WalletScene, TheStartSceneShowsTheBalanceAboveTheTitle) {
  game.memory.set_int("coin", 750);
  load(scenes::kStartScene);
  ASSERT_NE(wallet(), nullptr);
  EXPECT_EQ(wallet()->cointext->text, "750");
  const engine::UiRect bar = card_of(*wallet());
  const engine::Object* plate = game.world.find("TitlePlate");
  ASSERT_NE(plate, nullptr);
  const engine::UiRect& title = plate->get<engine::UiElement>()->rect;
  // Rects are placed by their centre and y grows downwards, so this compares the bar's bottom edge
  // with the title's top edge.
  EXPECT_LT(bar.y + bar.height / 2, title.y - title.height / 2);
}

TEST_F(WalletScene, TheStartSceneShowsTheBalanceTheTestAidsWrite) {
  game.memory.set_int("coin", 3);
  // The options are provided before the scenes are registered and loaded. The saved 3 differs from
  // the expected 750, so an untouched balance cannot pass.
  scenes::SceneOptions options{.test_aids = true};
  game.world.services().provide(options);
  load(scenes::kStartScene);
  EXPECT_EQ(stored(), 750);
  EXPECT_EQ(wallet()->cointext->text, "750");
}

TEST_F(WalletScene, ThePlaySceneShowsTheBalanceBesideTheScoreAndPaysThroughIt) {
  game.memory.set_int("coin", 1234);
  load(scenes::kPlayScene);
  ASSERT_NE(wallet(), nullptr);
  EXPECT_EQ(wallet()->cointext->text, "1234");
  // Compares pointers: the sphere must pay into the very wallet that draws the bar, or the number
  // shown would lag behind the one paid.
  EXPECT_EQ(game.world.find_first<SphereScr>()->addMoney, wallet());

  // The score is centred in its box: a three-digit time in bold digits (about 0.7 em each)
  // with its outline starts well right of the box's left edge, and the bar ends before that.
  const engine::Object* score = game.world.find("TimerScr");
  ASSERT_NE(score, nullptr);
  const auto* text = score->get<engine::UiText>();
  // rect.x is the centre, so half the estimated width is taken off. At a font size of 40, for
  // example, three digits take 84, and the text starts 42 left of centre, less the outline.
  const float score_left = text->rect.x - (3 * 0.7f * text->font_size) / 2 - text->outline;
  const engine::UiRect bar = card_of(*wallet());
  EXPECT_LT(bar.x + bar.width / 2, score_left);
}

TEST_F(WalletScene, ASpendingBurstsAsManyCoinsAsSpentFromTheBarsCoin) {
  game.memory.set_int("coin", 300);
  load(scenes::kStartScene);
  wallet()->Del(250);
  game.world.step();
  EXPECT_EQ(stored(), 50);
  const engine::Object* spend = game.world.find("CoinSpend");
  ASSERT_NE(spend, nullptr);
  const auto* coins = spend->children().front()->get<engine::ParticleSystem>();
  // One coin per unit spent: the cap equals the 250 paid, and all of them are already alive after
  // a single step.
  EXPECT_EQ(coins->def.max_particles, 250);
  EXPECT_EQ(coins->particles().size(), 250u);
  // Their emitter sits on the coin drawn at the bar's left end, in the top left of the screen.
  const engine::Vec2 at = coins->object().world_position();
  // These are world coordinates, where y grows upwards, unlike the screen rects used for the bar.
  EXPECT_LT(at.x, -1.5f);
  EXPECT_GT(at.y, 4.0f);

  // Wherever the camera looks from and however much it shows.
  auto* camera = engine::Camera::main(game.world);
  ASSERT_NE(camera, nullptr);
  // Zooms and moves the camera after the first burst, so a burst placed at a fixed world position
  // would now miss the coin on the screen.
  camera->half_height = 6;
  camera->object().set_world_position({0.5f, -1});
  wallet()->Del(10);
  game.world.step();
  const engine::Object* second = nullptr;
  // Both bursts carry the same name, and a lookup by name could return the first again, so the
  // second is picked out by its address.
  for (const auto& o : game.world.objects()) {
    if (o->name() == "CoinSpend" && o.get() != spend)
      second = o.get();
  }
  ASSERT_NE(second, nullptr);
  // Projects the emitter back through the changed camera, to compare it with the coin's rect in
  // screen units.
  const engine::Vec2 drawn_at =
      camera->world_to_screen(second->children().front()->world_position());
  const engine::UiRect coin = game.world.find("WalletCoin")->get<engine::UiImage>()->rect;
  EXPECT_NEAR(drawn_at.x, coin.x, 1e-3f);
  EXPECT_NEAR(drawn_at.y, coin.y, 1e-3f);
}

TEST_F(WalletScene, TheGainTextRisesIntoTheBarAndFades) {
  load(scenes::kStartScene);
  wallet()->Add(150);
  game.world.step();
  engine::Object* gain = game.world.find("CoinGain");
  ASSERT_NE(gain, nullptr);
  auto* text = gain->get<engine::UiText>();
  EXPECT_EQ(text->text, "+150");
  game.run(20);  // popped in
  // Height and opacity are noted only after the pop-in, so its own changes do not disturb the
  // comparison with the later values.
  const float y0 = text->rect.y;
  const std::uint8_t a0 = text->color.a;
  game.run(70);
  EXPECT_LT(text->rect.y, y0);
  EXPECT_LT(text->color.a, a0);
  game.run(31);
  // By now 1 + 20 + 70 + 31 = 122 frames have passed and the object is gone. Neither gain nor text
  // may be used from here on, hence the fresh lookup by name.
  EXPECT_EQ(game.world.find("CoinGain"), nullptr);
}

TEST_F(WalletScene, TheRewardPopupPaysEachShowingOnceThroughItsCollectButton) {
  load(scenes::kStartScene);
  AddMoneyEfect& popup = scenes::make_reward_popup(game.world, nullptr, {.addMoney = wallet()});
  EXPECT_FALSE(tap("CollectButton")) << "hidden until its user shows it";

  // The amount is set before the popup is activated, and a step follows before its text is read.
  popup.Coins(150);
  popup.object().set_active(true);
  game.world.step();
  EXPECT_EQ(game.world.find("RewardAmount")->get<engine::UiText>()->text, "+150");
  ASSERT_TRUE(tap("CollectButton"));
  EXPECT_EQ(stored(), 150);
  EXPECT_FALSE(popup.object().active_self());
  // A tap by name would find no active button and send nothing, so this one goes to fixed
  // coordinates to show that a second press there pays nothing.
  tap({270, 580});  // where the button was
  EXPECT_EQ(stored(), 150);

  popup.Coins(40);
  popup.object().set_active(true);
  game.world.step();
  EXPECT_EQ(game.world.find("RewardAmount")->get<engine::UiText>()->text, "+40");
  ASSERT_TRUE(tap("CollectButton"));
  // 150 + 40: the second showing pays its own amount only, without the first one's again.
  EXPECT_EQ(stored(), 190);
}

TEST_F(WalletScene, TheRewardPopupCollectsWithTheKeyboardAlone) {
  load(scenes::kStartScene);
  AddMoneyEfect& popup = scenes::make_reward_popup(game.world, nullptr, {.addMoney = wallet()});
  popup.Coins(20);
  popup.object().set_active(true);
  game.world.step();
  engine::Input& input = game.world.input();
  input.begin_frame();
  // Nothing is tapped or focused beforehand, so Return works only if the popup puts the focus on
  // its collect button by itself.
  input.press_key(engine::Key::Return);
  game.world.step();
  input.release_key(engine::Key::Return);
  EXPECT_EQ(stored(), 20);
  EXPECT_FALSE(popup.object().active_self());
}

TEST_F(WalletScene, BackingOutOfTheRewardPopupCollectsInsteadOfLosingTheReward) {
  load(scenes::kStartScene);
  AddMoneyEfect& popup = scenes::make_reward_popup(game.world, nullptr, {.addMoney = wallet()});
  popup.Coins(500);
  popup.object().set_active(true);
  game.world.step();
  EXPECT_TRUE(engine::UiModal::close_top(game.world));
  // Checked without a step in between: closing the popup pays at once.
  EXPECT_EQ(stored(), 500);
  EXPECT_FALSE(popup.object().active_self());
  EXPECT_FALSE(engine::UiModal::close_top(game.world)) << "nothing else was open";
}

TEST_F(WalletScene, ABuyButtonTakesPressesOnlyWhenPayableAndOffersItsWayOtherwise) {
  load(scenes::kStartScene);
  int bought = 0;
  int went = 0;
  // The price is judged when CheMoney is called, so the test calls it again after changing the
  // balance. Both counters are captured by reference and show which of the two ways a press went.
  ChechMoney& buy = scenes::make_buy_button(
      game.world, nullptr, "BuyTier",
      {.rect = {270, 520, 240, 80}, .order = 200, .go_when_short = [&went] { ++went; }});
  buy.object().get<engine::UiButton>()->on_click.push_back([&bought] { ++bought; });

  // One coin short of the price. Below, exactly 500 is enough, so the two cases meet at the
  // boundary.
  game.memory.set_int("coin", 499);
  buy.CheMoney(500);
  EXPECT_EQ(buy.object().children().front()->get<engine::UiText>()->text, "500");
  ASSERT_TRUE(tap("GoScnBut"));
  EXPECT_EQ(went, 1);
  EXPECT_EQ(bought, 0);

  game.memory.set_int("coin", 500);
  buy.CheMoney(500);
  EXPECT_FALSE(tap("GoScnBut"));
  ASSERT_TRUE(tap("BuyTier"));
  EXPECT_EQ(bought, 1);
}

}  // namespace
}  // namespace po
