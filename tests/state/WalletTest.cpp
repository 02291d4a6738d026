// The wallet: AddMoney (the balance and every change of it), AddMoneyEfect (the reward popup)
// and ChechMoney (a buy button's price).
#include <gtest/gtest.h>

#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "engine/AudioSource.h"
#include "engine/EventLog.h"
#include "engine/Object.h"
#include "engine/ParticleSystem.h"
#include "engine/UiButton.h"
#include "engine/UiText.h"
#include "platform/PreferenceStore.h"
#include "state/AddMoney.h"
#include "state/AddMoneyEfect.h"
#include "state/BalanceFollower.h"
#include "state/ChechMoney.h"
#include "tests/support/GameWorld.h"

namespace po {
namespace {

// What the upgrades panel will be: it records each refresh the wallet asks for.
class SpyFollower final : public engine::Behaviour, public BalanceFollower {
 public:
  // The calls go into a vector held by the test, so the order of refreshes can be compared without
  // looking the component up again.
  explicit SpyFollower(std::vector<std::string>& calls) : calls_(calls) {}
  void setLvl() override { calls_.push_back("setLvl"); }
  void checkMoney() override { calls_.push_back("checkMoney"); }

 private:
  std::vector<std::string>& calls_;
};

// A wallet as a scene wires it: a balance label, both templates and both sounds, with the
// event log captured.
struct Wallet {
  // A negative number, the default, leaves the key out of the store altogether, which differs from
  // Wallet(0), where a 0 is really stored.
  explicit Wallet(int stored = -1) {
    if (stored >= 0)
      game.memory.set_int("coin", stored);
    game.world.set_event_log(&events);
    engine::Object& o = game.world.create_object("AddMoney");
    label = &game.world.create_object("Balance", &o).add<engine::UiText>();
    // Both sources sit on the same object, so the wallet has to tell them apart by its two
    // pointers and not by looking one up by type.
    coin = &o.add<engine::AudioSource>();
    spend = &o.add<engine::AudioSource>();
    wallet = &o.add<AddMoney>();
    wallet->cointext = label;
    wallet->coinSound = coin;
    wallet->spendSound = spend;
    // The text sits on a child of the copy and not on its root, so the wallet has to search the
    // children to fill it in.
    wallet->textAnim = [](engine::World& w) -> engine::Object& {
      engine::Object& root = w.create_object("Gain");
      w.create_object("GainText", &root).add<engine::UiText>();
      return root;
    };
    wallet->coinAnim = [](engine::World& w) -> engine::Object& {
      engine::Object& root = w.create_object("Spend");
      // 1 << 20 is 1,048,576 particles, far above the amounts spent here, so the number that
      // really flies is set by the maximum the wallet writes.
      w.create_object("Burst", &root).add<engine::ParticleSystem>().def.burst = 1 << 20;
      return root;
    };
    game.world.step();
  }

  int stored() const { return game.memory.get_int("coin"); }
  // Finds a live copy among the wallet's own children. One that is waiting to be destroyed counts
  // as gone, and null means there is none.
  engine::Object* copy(std::string_view name) const {
    for (engine::Object* c : wallet->object().children())
      if (c->name() == name && !c->pending_destroy())
        return c;
    return nullptr;
  }

  GameWorld game;
  std::ostringstream log_text;
  engine::EventLog events{log_text};
  engine::UiText* label = nullptr;
  engine::AudioSource* coin = nullptr;
  engine::AudioSource* spend = nullptr;
  AddMoney* wallet = nullptr;
};

TEST(AddMoney, AFreshStoreShowsNoCoinsAndAStoredBalanceShowsAsIs) {
  EXPECT_EQ(Wallet().label->text, "0");
  EXPECT_EQ(Wallet(0).label->text, "0");
  EXPECT_EQ(Wallet(100).label->text, "100");
}

TEST(AddMoney, AGainStoresShowsPopsAPlusTextForTwoSecondsAndLogsTheChange) {
  Wallet w(100);
  w.wallet->Add(7);
  EXPECT_EQ(w.stored(), 107);
  EXPECT_EQ(w.label->text, "107");
  EXPECT_EQ(w.coin->plays(), 1);
  EXPECT_EQ(w.spend->plays(), 0);
  engine::Object* gain = w.copy("Gain");
  ASSERT_NE(gain, nullptr) << "the copy is the wallet's child";
  EXPECT_EQ(gain->get_in_children<engine::UiText>()->text, "+7");
  EXPECT_NE(w.log_text.str().find(R"("event":"coins","delta":7,"balance":107)"), std::string::npos)
      << w.log_text.str();

  w.game.run(119);  // 119 frames: just under two seconds
  EXPECT_NE(w.copy("Gain"), nullptr);
  // 119 + 2 = 121 frames, just past the two seconds.
  w.game.run(2);
  EXPECT_EQ(w.copy("Gain"), nullptr);
}

TEST(AddMoney, SpendingTheWholeBalanceFliesExactlyThatManyCoins) {
  Wallet w(250);
  w.wallet->Del(250);
  EXPECT_EQ(w.stored(), 0);
  EXPECT_EQ(w.label->text, "0");
  EXPECT_EQ(w.spend->plays(), 1);
  EXPECT_EQ(w.coin->plays(), 0) << "a spending has its own sound when one is set";
  engine::Object* spend = w.copy("Spend");
  ASSERT_NE(spend, nullptr);
  // The burst is on the template's first child, so it is reached through the children and not on
  // the copy itself.
  auto* burst = spend->children().front()->get<engine::ParticleSystem>();
  EXPECT_EQ(burst->def.max_particles, 250);
  // The particles appear in the first step after the spending, by which time the maximum of 250
  // has to be in place.
  w.game.run(1);
  EXPECT_EQ(burst->particles().size(), 250u) << "the burst starts after the maximum is set";
  EXPECT_NE(w.log_text.str().find(R"("event":"coins","delta":-250,"balance":0)"),
            std::string::npos);
  w.game.run(120);
  EXPECT_EQ(w.copy("Spend"), nullptr);
}

TEST(AddMoney, ASpendingWithoutItsOwnSoundPlaysTheCoinSound) {
  Wallet w(10);
  w.wallet->spendSound = nullptr;
  w.wallet->Del(3);
  EXPECT_EQ(w.coin->plays(), 1);
}

TEST(AddMoney, TheBalanceStopsAtTheEndsOfAStoredIntInsteadOfWrappingRound) {
  constexpr int kMax = std::numeric_limits<int>::max();
  constexpr int kMin = std::numeric_limits<int>::min();
  struct Case {
    int stored;
    bool gain;
    int coins;
    int expected;
  };
  // The first two sums would pass the largest int and stop there, and the third would pass the
  // smallest. The last, 5 - 2147483647 = -2147483642, still fits and must be stored unchanged, so
  // a balance may go below zero.
  for (const Case c : {Case{kMax - 1, true, 5, kMax}, Case{kMax, true, kMax, kMax},
                       Case{kMin + 2, false, 10, kMin}, Case{5, false, kMax, 5 - kMax}}) {
    Wallet w(0);
    // Written after the wallet has started, because the constructor ignores negative numbers. It
    // also means the wallet must read the stored balance at each change instead of remembering the
    // one it started with.
    w.game.memory.set_int("coin", c.stored);
    c.gain ? w.wallet->Add(c.coins) : w.wallet->Del(c.coins);
    EXPECT_EQ(w.stored(), c.expected) << c.stored << (c.gain ? " + " : " - ") << c.coins;
  }
}

TEST(AddMoney, EveryChangeRefreshesTheProcachPanelLevelsFirstHiddenOrNot) {
  Wallet w(500);
  std::vector<std::string> calls;
  engine::Object& procach = w.game.world.create_object("procach");
  procach.add<SpyFollower>(calls);
  std::vector<std::string> elsewhere;
  // A second follower under another name, there to show that being a BalanceFollower is not enough
  // to be refreshed.
  w.game.world.create_object("shop").add<SpyFollower>(elsewhere);

  w.wallet->Add(10);
  EXPECT_EQ(calls, (std::vector<std::string>{"setLvl", "checkMoney"}));
  procach.set_active(false);  // the panel closed; it still follows the balance
  w.wallet->Del(100);
  EXPECT_EQ(calls, (std::vector<std::string>{"setLvl", "checkMoney", "setLvl", "checkMoney"}));
  EXPECT_TRUE(elsewhere.empty()) << "only the object named procach is refreshed";
}

TEST(AddMoney, WithoutProcachAChangeTouchesNothingButTheWallet) {
  Wallet w(50);
  w.game.world.create_object("procach-less");  // a name that is close is not the panel
  w.game.written_keys.clear();
  w.wallet->Add(5);
  w.wallet->Del(20);
  // One write for each change and no other key: 50 + 5 - 20 leaves 35.
  EXPECT_EQ(w.game.written_keys, (std::vector<std::string>{"coin", "coin"}));
  EXPECT_EQ(w.stored(), 35);
}

TEST(AddMoney, InsideABatchTheChangeIsLoggedAtTheCommitAndNotAtAllWhenItWritesNothing) {
  Wallet w(300);
  {
    // While the batch is open the payment is visible to the wallet's own reads, but its event is
    // held back until the commit.
    PreferenceStore::Batch purchase(w.game.store);
    w.wallet->Del(100);
    EXPECT_EQ(w.wallet->balance(), 200) << "the batch's own reads see the payment";
    EXPECT_EQ(w.label->text, "200");
    EXPECT_EQ(w.spend->plays(), 1) << "the sound and the coins flying do not wait";
    EXPECT_EQ(w.log_text.str().find(R"("event":"coins")"), std::string::npos);
    purchase.commit();
  }
  EXPECT_NE(w.log_text.str().find(R"("event":"coins","delta":-100,"balance":200)"),
            std::string::npos);

  const std::string logged = w.log_text.str();
  {
    // Leaves its scope without a commit, so the payment of 200 is dropped and the stored balance
    // stays at the 200 left by the first purchase.
    PreferenceStore::Batch abandoned(w.game.store);
    w.wallet->Del(200);
  }
  EXPECT_EQ(w.stored(), 200) << "nothing was paid";
  EXPECT_EQ(w.log_text.str(), logged) << "and nothing is reported";
}

// A popup as a scene wires it, with its collect button; shown and clicked by hand.
struct Popup {
  Popup() {
    engine::Object& root = wallet.game.world.create_object("Popup");
    button = &wallet.game.world.create_object("CollectButton", &root).add<engine::UiButton>();
    text = &wallet.game.world.create_object("Amount", &root).add<engine::UiText>();
    effect = &root.add<AddMoneyEfect>();
    effect->addMoney = wallet.wallet;
    effect->addbut = button;
    effect->moneyText = text;
    // Hidden before the first step, so the popup is not started until show() activates it. The
    // check that nothing is bound beforehand depends on this.
    root.set_active(false);
    wallet.game.world.step();
  }
  // The amount is set while the popup is still hidden, and the step after activation lets it start
  // and bind its button.
  void show(int coins) {
    effect->Coins(coins);
    effect->object().set_active(true);
    wallet.game.world.step();
  }
  // Runs the listeners directly, whether or not the popup is visible, so a click that arrives
  // after hiding can be tried as well.
  void click() const {
    for (const auto& listener : button->on_click) listener();
  }

  Wallet wallet{100};
  engine::UiButton* button = nullptr;
  engine::UiText* text = nullptr;
  AddMoneyEfect* effect = nullptr;
};

TEST(AddMoneyEfect, EachShowingPaysItsAmountOnceAndHides) {
  Popup p;
  EXPECT_TRUE(p.button->on_click.empty()) << "a popup never shown binds nothing";
  p.show(150);
  EXPECT_EQ(p.text->text, "+150");
  p.click();
  EXPECT_FALSE(p.effect->object().active_self());
  // 100 + 150 = 250, and the second showing adds its own 40 for 290, not the 150 again.
  EXPECT_EQ(p.wallet.stored(), 250);

  p.show(40);
  EXPECT_EQ(p.text->text, "+40");
  EXPECT_EQ(p.button->on_click.size(), 1u) << "bound once, however often shown";
  p.click();
  EXPECT_EQ(p.wallet.stored(), 290);
  EXPECT_EQ(p.wallet.coin->plays(), 2);
}

TEST(AddMoneyEfect, ASecondClickOfTheSameShowingPaysNothing) {
  Popup p;
  p.show(60);
  p.click();
  p.click();  // a key and the pointer in the same frame, or a click reaching a hidden popup
  // Even a direct call to the handler with an amount pays nothing once this showing has been
  // collected, so the total stays at 100 + 60.
  p.effect->OnClick(60);
  EXPECT_EQ(p.wallet.stored(), 160);
}

TEST(AddMoneyEfect, TheAmountPaidIsTheOneAtTheClick) {
  Popup p;
  p.show(10);
  // The second amount replaces the first, giving 100 + 500 = 600 and not 610.
  p.effect->Coins(500);  // the wheel settles on its prize after the popup shows
  p.click();
  EXPECT_EQ(p.wallet.stored(), 600);
}

struct Affordability {
  int balance;
  int price;
  bool payable;
};

class ChechMoneyCase : public ::testing::TestWithParam<Affordability> {};

TEST_P(ChechMoneyCase, TheButtonCanBePressedExactlyWhenTheBalanceCoversThePrice) {
  const Affordability c = GetParam();
  GameWorld game;
  // A balance of -1 means that no key is stored, so the check has to treat an absent balance as 0.
  if (c.balance >= 0)
    game.memory.set_int("coin", c.balance);
  engine::Object& buy = game.world.create_object("Buy");
  auto& button = buy.add<engine::UiButton>();
  auto& price = game.world.create_object("Price", &buy).add<engine::UiText>();
  // A second text under the button. Only the first child is the price, and this one has to keep
  // its words.
  game.world.create_object("Other", &buy).add<engine::UiText>().text = "keep";
  engine::Object& short_of = game.world.create_object("GoScnBut");
  short_of.set_active(c.payable);  // the opposite of what it must end as
  auto& check = buy.add<ChechMoney>();
  check.GoScnBut = &short_of;

  check.CheMoney(c.price);
  EXPECT_EQ(price.text, std::to_string(c.price));
  EXPECT_EQ(buy.children()[1]->get<engine::UiText>()->text, "keep");
  EXPECT_EQ(button.interactable, c.payable);
  EXPECT_EQ(short_of.active_self(), !c.payable);
}

// 499, 500 and 501 sit around a price of 500 and show that an equal balance is enough. With
// nothing stored, a price of 0 can be paid because 0 covers 0, while 250 cannot.
INSTANTIATE_TEST_SUITE_P(Balances, ChechMoneyCase,
                         ::testing::Values(Affordability{499, 500, false},
                                           Affordability{500, 500, true},
                                           Affordability{501, 500, true},
                                           Affordability{-1, 0, true},  // nothing stored
                                           Affordability{-1, 250, false}));

}  // namespace
}  // namespace po
