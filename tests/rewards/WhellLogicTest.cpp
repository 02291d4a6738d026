// The wheel of fortune's logic (WhellLogic): the prize table, the turning and its stop, the
// free spin's wait and reminder, and the re-spin a watched advertisement pays.
#include "rewards/WheelCountdown.h"
#include "rewards/WhellLogic.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/AudioSource.h"
#include "engine/EventLog.h"
#include "engine/Random.h"
#include "engine/UiText.h"
#include "engine/WallClock.h"
#include "platform/MemoryNotifications.h"
#include "platform/RewardedAd.h"
#include "services/GoogleAdsInitialize.h"
#include "services/NotificationsControl.h"
#include "state/AddMoney.h"
#include "state/AddMoneyEfect.h"
#include "state/DateText.h"
#include "state/SceneIndex.h"
#include "state/TagsEnum.h"
#include "tests/support/GameWorld.h"

namespace po {
namespace {

using std::chrono::hours;
using std::chrono::minutes;
using std::chrono::seconds;

const engine::UtcTime kNow{std::chrono::sys_days{std::chrono::year{2026} / 10 / 31} + hours(21)};
constexpr int kWheelSceneForTest = 5;
constexpr std::uint64_t kSeed = 77;

class HandClock final : public engine::WallClock {
 public:
  engine::UtcTime now_utc() const override { return now; }
  engine::UtcTime now = kNow;
};

// The spin advertisement as the ad service would hand it over: loaded or not, and how often
// it was shown.
class FakeAd final : public RewardedAd {
 public:
  bool IsLoaded() const override { return loaded; }
  void Show() override { ++shows; }
  bool loaded = false;
  int shows = 0;
};

// The start scene's survivors (the advertising controller, whose start runs the first-start
// initialisation, and the reminders) and a wheel scene wired as the game wires it, with plain
// objects for its buttons and a wallet behind its popup.
class WhellLogicTest : public ::testing::Test {
 protected:
  WhellLogicTest() : game(engine::WorldDef{.seed = kSeed}) {
    engine::World& w = game.world;
    w.set_wall_clock(clock);
    w.set_event_log(&event_log);
    w.services().provide<Notifications>(reminders);
    w.register_scene(kStartScene, [](engine::World& world) {
      engine::Object& ads = world.create_object("GoogleAds");
      ads.set_tag(std::string(name_of(TagsEnum::Adds)));
      ads.add<GoogleAdsInitialize>();
      engine::Object& notifications = world.create_object("Notifications");
      notifications.set_tag(std::string(name_of(TagsEnum::Notifications)));
      notifications.add<NotificationsControl>();
    });
    w.register_scene(kWheelSceneForTest, [this](engine::World& world) { build_wheel(world); });
  }

  // Launches (the start scene), then opens the wheel.
  void open_wheel() {
    game.world.load_scene(kStartScene);
    game.world.step();
    ads()->rewardedAdSpin = ad;
    game.world.load_scene(kWheelSceneForTest);
    game.world.step();
  }

  void build_wheel(engine::World& world) {
    engine::Object& root = world.create_object("Wheel");
    disc = &world.create_object("Disc", &root);
    whell = &world.create_object("Lights", &root);
    spin_button = &world.create_object("SpinButton", &root);
    respin_button = &world.create_object("ReSpinButton", &root);
    close_button = &world.create_object("BackButton", &root);
    // As the scene makes them: nothing on offer until the wheel says so.
    whell->set_active(false);
    spin_button->set_active(false);
    respin_button->set_active(false);

    engine::Object& bar = world.create_object("AddMoney");
    wallet = &bar.add<AddMoney>();
    popup = &world.create_object("RewardPopup");
    auto& efect = popup->add<AddMoneyEfect>();
    efect.addMoney = wallet;
    popup->set_active(false);

    wheel = &root.add<WhellLogic>();
    sound = &root.add<engine::AudioSource>();
    wheel->whell = whell;
    wheel->spinObject = disc;
    wheel->rect = disc;
    wheel->audioSource = sound;
    wheel->addMoneyEfect = &efect;
    wheel->giftGO = popup;
    wheel->spinBut = spin_button;
    wheel->reSpinBut = respin_button;
    wheel->closeBut = close_button;
    for (int i = 0; i < 10; ++i) {
      labels.push_back(
          &world.create_object("Prize" + std::to_string(i), disc).add<engine::UiText>());
      wheel->listTextMoney.push_back(labels.back());
    }
  }

  GoogleAdsInitialize* ads() { return game.world.find_first<GoogleAdsInitialize>(); }
  std::string stored_spin_date() { return game.memory.get_string("dataSpin"); }

  // Steps until the wheel stops; returns the frames it took (0 when it was not turning).
  int run_to_stop(int limit = 1000) {
    int frames = 0;
    while (!wheel->block && frames < limit) {
      game.world.step();
      ++frames;
    }
    return frames;
  }

  std::vector<nlohmann::json> events_named(const std::string& name) const {
    std::vector<nlohmann::json> out;
    std::istringstream lines(event_text.str());
    for (std::string line; std::getline(lines, line);) {
      nlohmann::json e = nlohmann::json::parse(line);
      if (e["event"] == name)
        out.push_back(e);
    }
    return out;
  }

  HandClock clock;
  MemoryNotifications reminders{[this] { return clock.now; }};
  std::ostringstream event_text;
  engine::EventLog event_log{event_text};
  std::shared_ptr<FakeAd> ad = std::make_shared<FakeAd>();
  GameWorld game;

  // Set when the wheel scene is built.
  WhellLogic* wheel = nullptr;
  engine::AudioSource* sound = nullptr;
  engine::Object* disc = nullptr;
  engine::Object* whell = nullptr;
  engine::Object* spin_button = nullptr;
  engine::Object* respin_button = nullptr;
  engine::Object* close_button = nullptr;
  engine::Object* popup = nullptr;
  AddMoney* wallet = nullptr;
  std::vector<engine::UiText*> labels;
};

TEST(WhellPrizeMoney, EachSectorOwnsItsUpperBoundAndAnythingOutsideTheCirclePaysNothing) {
  struct Case {
    float angle;
    int prize;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {0, 8},     {21, 8},    {21.5f, 60}, {57, 60},     {57.01f, 12}, {93, 12},  {93.5f, 6},
      {129, 6},   {130, 40},  {165, 40},   {166, 20},    {201, 20},    {202, 4},  {237, 4},
      {238, 500}, {273, 500}, {274, 2},    {309, 2},     {310, 10},    {345, 10}, {345.01f, 8},
      {350, 8},   {360, 8},   {-0.01f, 0}, {360.01f, 0}, {720, 0},     {nan, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(WhellLogic::PrizeMoney(c.angle), c.prize) << c.angle;
}

TEST(WhellPrizeMoney, EveryLabelHasASectorOfItsOwnThatPaysItsValue) {
  std::set<int> middles;
  for (int prize : WhellLogic::prizes()) {
    const float middle = WhellLogic::sector_middle(prize);
    ASSERT_GE(middle, 0) << prize;
    // The disc stops with this spot under the pointer at the top when it has turned by
    // 90 - middle.
    const float stop = std::fmod(90.0f - middle + 360.0f, 360.0f);
    EXPECT_EQ(WhellLogic::PrizeMoney(stop), prize);
    // 18 degrees either side stays in the sector.
    EXPECT_EQ(WhellLogic::PrizeMoney(std::fmod(stop + 17.5f, 360.0f)), prize);
    EXPECT_EQ(WhellLogic::PrizeMoney(std::fmod(stop + 342.5f, 360.0f)), prize);
    middles.insert(static_cast<int>(std::lround(middle)));
  }
  EXPECT_EQ(middles.size(), 10u);
  EXPECT_EQ(WhellLogic::sector_middle(3), -1);
}

TEST_F(WhellLogicTest, AFreshStoreOffersTheSpinAndItsCollectedPrizeWaits1430MinutesWithAReminder) {
  open_wheel();
  ASSERT_TRUE(wheel->Prov());
  EXPECT_TRUE(spin_button->active_self());
  EXPECT_TRUE(whell->active_self());
  EXPECT_FALSE(respin_button->active_self());
  EXPECT_EQ(labels[0]->text, "2");
  EXPECT_EQ(labels[9]->text, "500");

  wheel->Spin();
  EXPECT_FALSE(spin_button->active_self());
  EXPECT_FALSE(close_button->active_self());
  EXPECT_EQ(events_named("wheel_spin").at(0)["kind"], "free");
  run_to_stop();
  game.run(2);
  EXPECT_FALSE(game.memory.has_key("dataSpin")) << "nothing stored before the prize is paid";
  EXPECT_TRUE(reminders.reminders().empty());

  // Collected a minute after the stop: the wait runs from then.
  clock.now += minutes(1);
  popup->get<AddMoneyEfect>()->OnClick(popup->get<AddMoneyEfect>()->Coins());
  game.world.step();
  const engine::UtcTime due = kNow + minutes(1431);
  EXPECT_EQ(stored_spin_date(), DateText::format(due));
  const int id = game.memory.get_int("notifications_spin_id");
  ASSERT_NE(id, 0);
  EXPECT_EQ(reminders.fire_time(id), due);
  EXPECT_EQ(reminders.reminders().at(id).record.title, "The wheel of fortune is ready");

  clock.now = due - seconds(1);
  EXPECT_FALSE(wheel->Prov());
  EXPECT_EQ(WhellLogic::free_spin_left(game.world), seconds(1));
  clock.now = due;
  EXPECT_TRUE(wheel->Prov());
  EXPECT_EQ(WhellLogic::free_spin_left(game.world), seconds(0));
}

TEST_F(WhellLogicTest, AGameClosedBeforeThePrizeIsCollectedKeepsTheFreeSpinForNextTime) {
  open_wheel();
  wheel->Spin();
  game.run(50);  // closed while it turns
  EXPECT_FALSE(game.memory.has_key("dataSpin"));
  // The next launch opens the wheel again, and the spin is there.
  open_wheel();
  EXPECT_TRUE(wheel->Prov());
  EXPECT_TRUE(spin_button->active_self());
  wheel->Spin();
  run_to_stop();  // and closed with the prize up
  EXPECT_FALSE(game.memory.has_key("dataSpin"));
  EXPECT_EQ(game.memory.get_int("coin"), 0);
  open_wheel();
  EXPECT_TRUE(spin_button->active_self());
  EXPECT_TRUE(reminders.reminders().empty());
}

TEST_F(WhellLogicTest, TheStartSpeedIsAWholeNumberFromTheSeededGameplaySource) {
  open_wheel();
  engine::Random same(kSeed);
  wheel->Spin();
  EXPECT_EQ(wheel->spinSpeed, static_cast<float>(same.range(200, 600)));
  EXPECT_FALSE(wheel->block);
}

TEST_F(WhellLogicTest, ASpinAtSpeed200StopsInFrame200WhereTheAngleSumsItsSteps) {
  open_wheel();
  wheel->Spin();
  wheel->spinSpeed = 200;
  game.run(199);
  EXPECT_FALSE(wheel->block);
  EXPECT_EQ(wheel->spinSpeed, 1);
  EXPECT_FALSE(popup->active_self());
  game.world.step();
  EXPECT_TRUE(wheel->block);
  EXPECT_EQ(wheel->spinSpeed, 0);
  // (200 + 199 + ... + 1) / 60 = 335 degrees, counter-clockwise: the sector paying 10.
  EXPECT_NEAR(wheel->angle(), 335, 0.01);
  EXPECT_TRUE(popup->active_self());
  EXPECT_TRUE(close_button->active_self());
  EXPECT_EQ(popup->get<AddMoneyEfect>()->Coins(), 10);
  const auto stops = events_named("wheel_stop");
  ASSERT_EQ(stops.size(), 1u);
  EXPECT_EQ(stops[0]["prize"], 10);
  EXPECT_NEAR(stops[0]["angle"].get<double>(), 335, 0.01);
  // Nothing more happens once it stands.
  game.run(5);
  EXPECT_EQ(events_named("wheel_stop").size(), 1u);
}

TEST_F(WhellLogicTest, TheStopOffersARespinOnlyWhileTheSpinAdvertisementIsLoaded) {
  for (const bool loaded : {false, true}) {
    SCOPED_TRACE(loaded ? "loaded" : "not loaded");
    ad->loaded = false;
    game.memory.set_string("dataSpin", std::string(DateText::kZeroDate));
    open_wheel();
    wheel->Spin();
    ad->loaded = loaded;
    run_to_stop();
    EXPECT_EQ(respin_button->active_self(), loaded);
    // The popup stays to be collected whether or not the lights go out.
    EXPECT_EQ(whell->active_self(), loaded);
    EXPECT_TRUE(popup->active_self());
  }
}

TEST_F(WhellLogicTest, ARespinChangesNeitherTheWaitNorTheReminderAndPaysALeftPrizeFirst) {
  open_wheel();
  wheel->Spin();
  ad->loaded = true;
  run_to_stop();
  auto& efect = *popup->get<AddMoneyEfect>();
  const int first = efect.Coins();
  efect.OnClick(first);
  game.world.step();
  const std::string date = stored_spin_date();
  ASSERT_FALSE(date.empty());
  const int id = game.memory.get_int("notifications_spin_id");
  const std::size_t scheduled = reminders.reminders().size();
  ASSERT_TRUE(respin_button->active_self());

  clock.now += minutes(3);
  wheel->ShowRewardedSpin();
  EXPECT_EQ(ads()->rewardType, 2);
  EXPECT_EQ(ad->shows, 1);
  // The advertisement watched: the controller calls back.
  wheel->ReSpin();
  EXPECT_TRUE(wheel->turning());
  EXPECT_EQ(events_named("wheel_spin").at(1)["kind"], "again");
  run_to_stop();
  game.world.step();  // the popup shows its new amount
  const int second = efect.Coins();

  // Another re-spin with the second prize still up: it is paid first, once.
  wheel->ReSpin();
  EXPECT_EQ(game.memory.get_int("coin"), first + second);
  EXPECT_FALSE(popup->active_self());
  run_to_stop();
  game.world.step();
  efect.OnClick(efect.Coins());
  game.world.step();
  EXPECT_EQ(game.memory.get_int("coin"), first + second + efect.Coins());
  EXPECT_EQ(stored_spin_date(), date);
  EXPECT_EQ(game.memory.get_int("notifications_spin_id"), id);
  EXPECT_EQ(reminders.reminders().size(), scheduled);
}

// A watched re-spin is the player's as much as the free spin: closing the game while it turns
// or with its prize up gives it back at the next launch, behind the plain spin button.
TEST_F(WhellLogicTest, AWatchedRespinCutShortByClosingTheGameComesBackAsAPlainSpin) {
  for (const bool prize_up : {false, true}) {
    SCOPED_TRACE(prize_up ? "closed with the prize up" : "closed while it turns");
    // The free spin on offer again for the second case.
    game.memory.set_string("dataSpin", DateText::format(clock.now - minutes(1)));
    open_wheel();
    wheel->Spin();
    ad->loaded = true;
    run_to_stop();
    auto* efect = popup->get<AddMoneyEfect>();
    efect->OnClick(efect->Coins());
    game.world.step();
    const int coins = game.memory.get_int("coin");
    const std::string date = stored_spin_date();
    wheel->ReSpin();  // the advertisement watched
    EXPECT_EQ(game.memory.get_int("reSpinOwed"), 1);
    if (prize_up)
      run_to_stop();
    else
      game.run(20);

    // The next launch: the wheel button and the wheel offer the owed spin, no advertisement.
    ad->loaded = false;
    open_wheel();
    EXPECT_FALSE(wheel->Prov());
    EXPECT_TRUE(WhellLogic::respin_owed(game.world));
    EXPECT_TRUE(spin_button->active_self());
    wheel->Spin();
    EXPECT_TRUE(wheel->turning());
    EXPECT_EQ(events_named("wheel_spin").back()["kind"], "again");
    run_to_stop();
    game.world.step();
    EXPECT_EQ(game.memory.get_int("reSpinOwed"), 1) << "owed until its prize is collected";
    EXPECT_FALSE(spin_button->active_self());
    efect = popup->get<AddMoneyEfect>();
    const int prize = efect->Coins();
    efect->OnClick(prize);
    game.run(3);
    EXPECT_EQ(game.memory.get_int("reSpinOwed"), 0);
    EXPECT_EQ(game.memory.get_int("coin"), coins + prize) << "the cut-short spin paid nothing";
    // Taken: nothing more is on offer, and the free spin's wait is as it was.
    EXPECT_FALSE(spin_button->active_self());
    wheel->Spin();
    EXPECT_FALSE(wheel->turning());
    EXPECT_EQ(stored_spin_date(), date);
    open_wheel();
    EXPECT_FALSE(spin_button->active_self());
  }
}

// With the free spin on offer as well, the free spin goes first and the owed one follows it.
TEST_F(WhellLogicTest, AnOwedRespinWaitsBehindTheFreeSpin) {
  game.memory.set_int("reSpinOwed", 1);
  open_wheel();
  ASSERT_TRUE(wheel->Prov());
  wheel->Spin();
  EXPECT_EQ(events_named("wheel_spin").back()["kind"], "free");
  run_to_stop();
  auto* efect = popup->get<AddMoneyEfect>();
  efect->OnClick(efect->Coins());
  game.run(2);
  EXPECT_FALSE(stored_spin_date().empty());
  EXPECT_TRUE(spin_button->active_self()) << "the owed spin is offered next";
  wheel->Spin();
  EXPECT_EQ(events_named("wheel_spin").back()["kind"], "again");
  run_to_stop();
  game.world.step();  // the popup shows its new amount
  efect->OnClick(efect->Coins());
  game.run(2);
  EXPECT_EQ(game.memory.get_int("reSpinOwed"), 0);
  EXPECT_FALSE(spin_button->active_self());
}

TEST_F(WhellLogicTest, StalePressesNeverStartASecondSpin) {
  open_wheel();
  wheel->Spin();
  const float speed = wheel->spinSpeed;
  clock.now += minutes(1);
  wheel->Spin();    // while turning
  wheel->ReSpin();  // while turning
  EXPECT_EQ(wheel->spinSpeed, speed);
  EXPECT_EQ(events_named("wheel_spin").size(), 1u);
  run_to_stop();
  wheel->Spin();  // the prize is still up, its wait not begun
  EXPECT_FALSE(wheel->turning());
  popup->get<AddMoneyEfect>()->OnClick(popup->get<AddMoneyEfect>()->Coins());
  game.world.step();
  const std::string date = stored_spin_date();
  wheel->Spin();  // the wait has begun
  game.world.step();
  EXPECT_FALSE(wheel->turning());
  EXPECT_FALSE(spin_button->active_self());
  EXPECT_EQ(stored_spin_date(), date);
  EXPECT_EQ(reminders.reminders().size(), 1u);
  EXPECT_EQ(events_named("wheel_spin").size(), 1u);

  // Without a loaded advertisement the re-spin button shows nothing, but says why.
  ad->loaded = false;
  wheel->ShowRewardedSpin();
  EXPECT_EQ(ad->shows, 0);
}

TEST_F(WhellLogicTest, AWheelNotOnOfferLeavesTheButtonsAsTheSceneMadeThem) {
  game.memory.set_string("dataSpin", DateText::format(kNow + minutes(10)));
  open_wheel();
  EXPECT_FALSE(wheel->Prov());
  EXPECT_FALSE(spin_button->active_self());
  EXPECT_FALSE(whell->active_self());
  EXPECT_EQ(WhellLogic::free_spin_left(game.world), minutes(10));
}

TEST_F(WhellLogicTest, AWaitRunningOutWhileTheWheelStandsOffersTheSpinUnlessAReSpinIsThere) {
  for (const bool respin_offered : {false, true}) {
    SCOPED_TRACE(respin_offered ? "re-spin offered" : "nothing offered");
    clock.now = kNow;
    game.memory.set_string("dataSpin", DateText::format(kNow + minutes(2)));
    open_wheel();
    respin_button->set_active(respin_offered);
    game.run(3);
    EXPECT_FALSE(spin_button->active_self());
    clock.now += minutes(2);
    game.world.step();
    EXPECT_EQ(spin_button->active_self(), !respin_offered);
    EXPECT_EQ(whell->active_self(), !respin_offered);
    EXPECT_EQ(respin_button->active_self(), respin_offered);
  }
}

TEST_F(WhellLogicTest, AWaitLongerThanOneFromAClockTurnedBackIsCutToOneWait) {
  game.memory.set_string("dataSpin", DateText::format(kNow + hours(24 * 30)));
  open_wheel();
  EXPECT_FALSE(wheel->Prov());
  EXPECT_EQ(stored_spin_date(), DateText::format(kNow + minutes(1430)));
  EXPECT_EQ(WhellLogic::free_spin_left(game.world), minutes(1430));
  clock.now += minutes(1430);
  EXPECT_TRUE(wheel->Prov());
}

TEST_F(WhellLogicTest, TheTickSoundsOnEveryFrameThatEndsInsideAWindow) {
  open_wheel();
  struct Case {
    float start;  // the disc's angle; one frame at speed 1 turns it 1/60 degree
    bool tick;
  };
  const Case cases[] = {{10, false},    {84.9f, false}, {84.99f, true},   {89.98f, true},
                        {90.5f, false}, {175.5f, true}, {180.5f, false},  {266, true},
                        {271, false},   {356, true},    {359.999f, false}};
  for (const Case& c : cases) {
    disc->set_local_rotation(c.start);
    wheel->spinSpeed = 1;
    wheel->block = false;
    const int before = sound->plays();
    game.world.step();
    EXPECT_EQ(sound->plays() - before, c.tick ? 1 : 0) << c.start;
    EXPECT_TRUE(wheel->block);
    popup->set_active(false);
  }
}

TEST(WheelCountdown, TheTimeLeftReadsAsHoursMinutesAndSeconds) {
  struct Case {
    long long seconds;
    const char* text;
  };
  const Case cases[] = {{0, "0:00:00"},      {5, "0:00:05"},      {59, "0:00:59"},
                        {60, "0:01:00"},     {3599, "0:59:59"},   {3600, "1:00:00"},
                        {85800, "23:50:00"}, {90061, "25:01:01"}, {-5, "0:00:00"}};
  for (const Case& c : cases) EXPECT_EQ(DateText::time_left(c.seconds), c.text) << c.seconds;
}

}  // namespace
}  // namespace po
