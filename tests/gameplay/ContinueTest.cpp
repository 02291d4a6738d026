/*
 * Checks what follows a death in the play scene: one press on the steering button either stores
 * the result and loads the after-run scene, or opens a continue panel that counts down to the same
 * end. A fixture builds the scene by hand, and each test sets the advertisements on the controller
 * before it records a death and taps. Time moves in quarter-second frames, so a tap costs half a
 * second, which the timed checks have to count in. The last test drives the dial without that
 * scene.
 */
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "engine/Animator.h"
#include "engine/AudioSource.h"
#include "engine/EventLog.h"
#include "engine/UiButton.h"
#include "engine/UiPanel.h"
#include "engine/UiSystem.h"
#include "engine/UiText.h"
#include "engine/World.h"
#include "gameplay/AddRewarded.h"
#include "gameplay/ButRot.h"
#include "gameplay/ClearT.h"
#include "gameplay/ContinTimer.h"
#include "gameplay/CountdownDial.h"
#include "gameplay/GetRezult.h"
#include "gameplay/TimerScr.h"
#include "platform/HouseAdService.h"
#include "platform/RewardedAd.h"
#include "services/AdsID.h"
#include "services/GetAdds.h"
#include "services/GoogleAdsInitialize.h"
#include "state/AddMoney.h"
#include "state/SceneIndex.h"
#include "state/TagsEnum.h"
#include "tests/support/GameWorld.h"
#include "tests/support/UiPress.h"

namespace po {
namespace {

// These rectangles serve twice, as the buttons' places and as the targets of the taps, so moving a
// button moves its tap with it.
constexpr engine::UiRect kButRotRect{270, 872, 150, 150};
constexpr engine::UiRect kContinueRect{270, 742, 320, 96};
constexpr engine::UiRect kCoinsRect{270, 840, 200, 60};

// The ad service's advertisement as the test sets it up: loaded or not, counting its showings.
class FakeAd final : public RewardedAd {
 public:
  // Tests hold this through a shared pointer that the controller shares, so they can unload it
  // after an offer was made or read the showings afterwards. Showing it pays nothing and does not
  // hold the world.
  explicit FakeAd(bool is_loaded) : loaded(is_loaded) {}
  bool IsLoaded() const override { return loaded; }
  void Show() override { ++shows; }

  bool loaded;
  int shows = 0;
};

// A quarter of a second is exact in binary, so frame times add up without rounding error and a
// check can name the very frame in which something happens.
engine::WorldDef quarter_second_frames() {
  engine::WorldDef def;
  def.step_seconds = 0.25;
  return def;
}

// The end of a run in the play scene: the controller, the dead run's timer and result saver,
// the steering button after the head's death, and the hidden continue panel with its timer,
// countdown, continue and coins buttons. A stand-in after-run scene loads under kResultScene.
class EndOfRun : public ::testing::Test {
 protected:
  // The scripts get their references by hand here, and the last step lets them start before a test
  // touches them. A new reference must be set before that step.
  EndOfRun() : game(quarter_second_frames()) {
    engine::World& w = game.world;
    w.add_system(ui);
    w.set_event_log(&events);
    w.register_scene(kResultScene, [](engine::World& scene) { scene.create_object("AfterRun"); });

    engine::Object& controller = w.create_object("GoogleAds");
    // None of the scripts below is handed the controller by pointer; what marks it in the world is
    // this tag.
    controller.set_tag(std::string(name_of(TagsEnum::Adds)));
    ads = &controller.add<GoogleAdsInitialize>();

    engine::Object& play = w.create_object("Play");
    timer = &play.add<TimerScr>();
    result = &play.add<GetRezult>();
    result->timerScr = timer;
    ClearT& clear = play.add<ClearT>();
    music = &play.add<engine::AudioSource>();
    music->loop = true;

    panel = &w.create_object("ContinuePanel");
    countdown_sound = &panel->add<engine::AudioSource>();
    last = &w.create_object("Last", panel).add<engine::UiText>();
    engine::Object& head = w.create_object("Head", panel);
    head_animator = &head.add<engine::Animator>();
    engine::Object& dial_object = w.create_object("Dial", panel);
    dial_animator = &dial_object.add<engine::Animator>();
    dial = &dial_object.add<CountdownDial>();
    dial->number = &dial_object.add<engine::UiText>();
    // Ten ticks for a countdown of ten seconds, so the number of lit ticks equals the number
    // shown.
    for (int i = 0; i < 10; ++i)
      dial->ticks.push_back(&w.create_object("Tick", &dial_object).add<engine::UiPanel>());
    auto& contin = panel->add<ContinTimer>();
    contin.getRezult = result;
    contin.clearT = &clear;
    contin.last = last;
    contin.music = music;
    contin.timeS = countdown_sound;
    contin.head = head_animator;
    contin.tm = dial_animator;
    continue_button = &button("ContinueButton", kContinueRect, panel);
    // The continue button is given the panel because its press hides it. The coins button below
    // gets no panel, and its press leaves the panel open.
    continue_button->get<AddRewarded>()->contine = panel;
    auto* cont = continue_button->get<AddRewarded>();
    continue_button->get<engine::UiButton>()->on_click.push_back(
        [cont] { cont->ShowRewardedCont(); });
    engine::Object& coins = button("CoinsButton", kCoinsRect, panel);
    auto* coin = coins.get<AddRewarded>();
    coins.get<engine::UiButton>()->on_click.push_back([coin] { coin->ShowRewardedCoin(); });
    // Hidden before the first step below, so the panel's eleven seconds cannot begin until the
    // steering button opens it.
    panel->set_active(false);

    engine::Object& steer = button("ButRot", kButRotRect, nullptr);
    steer_sound = &steer.add<engine::AudioSource>();
    but_rot = &steer.add<ButRot>();
    but_rot->contine = panel;
    but_rot->getRezult = result;

    w.step();  // everything starts
  }

  engine::Object& button(const char* name, engine::UiRect rect, engine::Object* parent) {
    engine::Object& o = game.world.create_object(name, parent);
    auto& b = o.add<engine::UiButton>();
    b.rect = rect;
    // A button with a parent, here the panel, gets 101 and the steering button 10. The coins and
    // steering rectangles overlap, so their orders must differ.
    b.order = parent ? 101 : 10;
    o.add<AddRewarded>();
    return o;
  }

  // The head died at `seconds`, after the spawner's last step of wave `wave`.
  void die(int seconds, int wave) {
    // Sets the fields directly without a step, so the tap that follows is the first thing to run
    // after the death.
    timer->seconds = seconds;
    ads->lastWawe = wave;
    but_rot->butrteig = true;
  }
  // A tap: the pointer goes down in one frame and comes up in the next.
  void tap(engine::UiRect at) { test::tap(game.world, at.centre()); }
  void run_seconds(double seconds) {
    // Turns seconds into frames, rounding to the nearest: 0.75 gives 3.5, cut to 3 steps. The half
    // keeps a product just under a whole number from losing a frame.
    for (int i = 0; i < static_cast<int>(seconds * 4 + 0.5); ++i) {
      game.world.input().begin_frame();
      game.world.step();
    }
  }
  bool after_run_scene() const { return game.world.find("AfterRun") != nullptr; }
  // Searches the log of the whole test, which is not cleared, so an offer made at any earlier
  // moment counts.
  bool offered() const { return events_text.str().find("continue_offer") != std::string::npos; }
  int stored_last() const { return game.memory.get_int("last"); }

  // Members are destroyed in reverse order, so the world in game goes first, while the interface
  // system, the event log and the stream it was given still exist. Keep game below them.
  std::ostringstream events_text;
  engine::EventLog events{events_text};
  engine::UiSystem ui;
  GameWorld game;
  GoogleAdsInitialize* ads = nullptr;
  TimerScr* timer = nullptr;
  GetRezult* result = nullptr;
  engine::AudioSource* music = nullptr;
  engine::Object* panel = nullptr;
  engine::AudioSource* countdown_sound = nullptr;
  engine::UiText* last = nullptr;
  engine::Animator* head_animator = nullptr;
  engine::Animator* dial_animator = nullptr;
  CountdownDial* dial = nullptr;
  engine::Object* continue_button = nullptr;
  engine::AudioSource* steer_sound = nullptr;
  ButRot* but_rot = nullptr;
};

// One death that must bring no offer. The name becomes part of the test's name, so it has to be
// unique and made of letters and digits.
struct NoOfferCase {
  const char* name;
  enum class Ad { None, NotLoaded, Loaded } ad;
  int seconds;
  int wave;
  bool offer_used;  // a continued run
};

class NoOffer : public EndOfRun, public ::testing::WithParamInterface<NoOfferCase> {};

TEST_P(NoOffer, OnePressStoresTheResultAndOpensTheAfterRunScene) {
  const NoOfferCase c = GetParam();
  // Stays null for Ad::None, so that row covers a controller holding no advertisement, as distinct
  // from one that has not loaded.
  std::shared_ptr<FakeAd> ad;
  if (c.ad != NoOfferCase::Ad::None)
    ad = std::make_shared<FakeAd>(c.ad == NoOfferCase::Ad::Loaded);
  ads->rewardedAdCont = ad;
  ads->rewardAdConSt = c.offer_used;
  // Starts away from zero, so the check for zero after the tap proves a reset.
  ads->time = 40;
  die(c.seconds, c.wave);

  tap(kButRotRect);
  EXPECT_TRUE(after_run_scene());
  EXPECT_FALSE(offered());
  EXPECT_EQ(stored_last(), c.seconds);
  EXPECT_EQ(ads->time, 0) << "the next run starts afresh";
  EXPECT_FALSE(ads->rewardAdConSt) << "and may have its offer";
  if (ad) {
    EXPECT_EQ(ad->shows, 0);
  }
}

// Compare the offer test below, where 35 s, wave 5, a loaded advertisement and an unused offer do
// bring the panel. The first row dies sooner, the next two change just the advertisement, and the
// last has its offer spent.
INSTANTIATE_TEST_SUITE_P(
    Continue, NoOffer,
    ::testing::Values(NoOfferCase{"DeathAt19s", NoOfferCase::Ad::Loaded, 19, 4, false},
                      NoOfferCase{"AdNotLoaded", NoOfferCase::Ad::NotLoaded, 35, 5, false},
                      NoOfferCase{"NoAdAtAll", NoOfferCase::Ad::None, 35, 5, false},
                      NoOfferCase{"SecondDeathOfAContinuedRun", NoOfferCase::Ad::Loaded, 47, 6,
                                  true}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(EndOfRun, AnOfferShowsThePanelWithTheSecondsReachedAndUsesUpTheRunsOffer) {
  auto ad = std::make_shared<FakeAd>(true);
  ads->rewardedAdCont = ad;
  die(35, 5);

  tap(kButRotRect);
  EXPECT_TRUE(panel->active());
  EXPECT_TRUE(offered());
  EXPECT_TRUE(ads->rewardAdConSt);
  EXPECT_EQ(last->text, "35");
  EXPECT_FALSE(after_run_scene());
  EXPECT_EQ(game.memory.has_key("last"), false) << "nothing is stored while the offer stands";
  EXPECT_EQ(ad->shows, 0) << "the advertisement waits for the continue button";
}

// The sound sits on the steering button's own object, so its play count tells how many presses got
// through.
TEST_F(EndOfRun, TheSteeringButtonHidesItselfAtTheFirstPress) {
  ads->rewardedAdCont = std::make_shared<FakeAd>(true);
  die(35, 5);
  tap(kButRotRect);
  EXPECT_FALSE(but_rot->object().active());
  tap(kButRotRect);
  EXPECT_EQ(steer_sound->plays(), 1) << "a second press never reaches the button";
  EXPECT_TRUE(panel->active());
}

TEST_F(EndOfRun, APanelLeftAloneCountsDownAfterOneSecondAndEndsTheRunAfterEleven) {
  ads->rewardedAdCont = std::make_shared<FakeAd>(true);
  die(35, 5);
  tap(kButRotRect);  // the panel opened in the first of these two frames
  EXPECT_FALSE(dial_animator->get_bool("on"));

  // The tap left one frame after the opening, 0.25 s, and these three bring it to 1 s.
  run_seconds(0.75);  // 1 s after opening
  EXPECT_TRUE(head_animator->get_bool("on"));
  EXPECT_TRUE(dial_animator->get_bool("on"));
  EXPECT_EQ(countdown_sound->plays(), 1);
  EXPECT_EQ(dial->shown(), 10);

  run_seconds(5);
  EXPECT_EQ(dial->shown(), 5) << "the countdown is on show";
  EXPECT_EQ(dial->lit_ticks(), 5);

  // 1 + 5 + 4.75 s is one frame short of eleven, so this check and the next pin the end of the run
  // to a single frame.
  run_seconds(4.75);  // 10.75 s after opening
  EXPECT_FALSE(after_run_scene());
  run_seconds(0.25);
  EXPECT_TRUE(after_run_scene());
  EXPECT_EQ(stored_last(), 35);
  EXPECT_EQ(ads->time, 0);
  EXPECT_FALSE(ads->rewardAdConSt);
}

TEST_F(EndOfRun, TheContinueButtonHidesThePanelEndingItsCountdownAndShowsTheAdvertisement) {
  auto ad = std::make_shared<FakeAd>(true);
  ads->rewardedAdCont = ad;
  // A value the press has to change, so the zero below comes from the continue button; the coins
  // button sets 1.
  ads->rewardType = 2;
  die(35, 5);
  tap(kButRotRect);
  run_seconds(3);
  tap(kContinueRect);
  EXPECT_FALSE(panel->active());
  EXPECT_EQ(ad->shows, 1);
  EXPECT_EQ(ads->rewardType, 0);
  EXPECT_TRUE(ads->rewardAdConSt) << "the continued run gets no second offer";

  // Twelve seconds outlast a whole countdown of eleven, so even one started afresh by the press
  // would show up here.
  run_seconds(12);
  EXPECT_FALSE(after_run_scene()) << "the countdown ended with the panel";
  EXPECT_FALSE(game.memory.has_key("last"));
}

TEST_F(EndOfRun, AContinueAdvertisementGoneByThePressLeavesThePanelCountingDown) {
  auto ad = std::make_shared<FakeAd>(true);
  ads->rewardedAdCont = ad;
  die(35, 5);
  tap(kButRotRect);
  // Loaded when the offer was made, gone when the button is pressed: the press has to look again
  // instead of relying on the earlier answer.
  ad->loaded = false;
  tap(kContinueRect);
  EXPECT_TRUE(panel->active());
  EXPECT_EQ(ad->shows, 0);
  run_seconds(11);
  EXPECT_TRUE(after_run_scene()) << "the run still ends by itself";
}

TEST_F(EndOfRun, TheCoinsButtonShowsTheCoinsAdvertisementAndTheCountdownGoesOn) {
  auto ad = std::make_shared<FakeAd>(true);
  // The panel opens on the strength of the continue advertisement, so it is needed here too,
  // though the coins one is what gets shown.
  ads->rewardedAdCont = std::make_shared<FakeAd>(true);
  ads->rewardedAdCoin = ad;
  die(35, 5);
  tap(kButRotRect);
  tap(kCoinsRect);
  EXPECT_EQ(ad->shows, 1);
  EXPECT_EQ(ads->rewardType, 1);
  EXPECT_TRUE(panel->active());
  run_seconds(11);
  EXPECT_TRUE(after_run_scene());
}

// The game's own coins advertisement over the panel holds the game, so the panel's countdown
// waits under it: the run cannot end behind the advertisement, and the offer still stands with
// its seconds left when the advertisement closes.
TEST_F(EndOfRun, ACoinsAdvertisementOverThePanelHoldsItsCountdown) {
  HouseAdService house(game.world, game.log, HouseAdMode::kOk);
  game.world.add_system(house);
  // The service is a local and the fixture's world outlives it. Declared after the service, this
  // guard is destroyed before it and takes it out of the world, also when a failed ASSERT leaves
  // the test early.
  struct Detach {
    engine::World& world;
    engine::System& system;
    ~Detach() { world.remove_system(system); }
  } detach{game.world, house};
  game.world.services().provide<AdService>(house);
  game.world.create_object("Wallet").add<AddMoney>();
  ads->rewardedAdCoin = ads->CreateAndLoadRewardedAd(AdsID::_REWARDEDADCOIN_ID);
  ads->rewardedAdCont = std::make_shared<FakeAd>(true);
  die(35, 5);
  tap(kButRotRect);
  run_seconds(7.5);  // 8 of the panel's 11 s are gone
  // Ends the test here if loading has not finished, since without a showing the checks on the held
  // world would mean nothing.
  ASSERT_TRUE(ads->rewardedAdCoin->IsLoaded());
  tap(kCoinsRect);
  ASSERT_TRUE(game.world.held());
  run_seconds(6);  // the advertisement still shows: 3 s past the panel's end
  EXPECT_FALSE(after_run_scene());
  EXPECT_TRUE(panel->active());
  run_seconds(1.5);  // it paid and closed by itself
  EXPECT_FALSE(game.world.held());
  EXPECT_EQ(game.memory.get_int("coin"), 100);
  EXPECT_FALSE(after_run_scene()) << "the panel's last 3 s are still to come";
  EXPECT_TRUE(panel->active());
  // Three seconds remain on the panel, and the extra half second leaves two frames to spare.
  run_seconds(3.5);
  EXPECT_TRUE(after_run_scene());
}

// The dial alone, on a panel of its own: it counts only once switched on, and a panel shown
// again starts it full.
TEST(CountdownDial, CountsDownOnlyWhileShownAndStartsFullWhenShownAgain) {
  GameWorld game(quarter_second_frames());
  engine::Object& shown_panel = game.world.create_object("Panel");
  engine::Object& o = game.world.create_object("Dial", &shown_panel);
  auto& animator = o.add<engine::Animator>();
  auto& dial = o.add<CountdownDial>();
  dial.number = &o.add<engine::UiText>();
  // Twenty ticks make two for each second, unlike the fixture's ten, so the lit count is seen to
  // follow the number of ticks.
  for (int i = 0; i < 20; ++i)
    dial.ticks.push_back(&game.world.create_object("Tick", &o).add<engine::UiPanel>());
  // No rounding is needed, since the times used below are whole numbers of quarter seconds, and no
  // input is fed in.
  auto run_seconds = [&game](double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 4); ++i) game.world.step();
  };

  run_seconds(3);
  EXPECT_EQ(dial.shown(), 10) << "waits for its switch";
  EXPECT_EQ(dial.lit_ticks(), 20);
  // Switched on between frames: the frames that follow see 0, 0.25, ... seconds of counting.
  animator.set_bool("on", true);
  run_seconds(2.5);  // 2.25 s counted, 7.75 s left
  // What is left is rounded up: 7.75 s shows as 8, with 16 of the 20 ticks lit, so index 15 is the
  // last lit one and 16 the first dim one.
  EXPECT_EQ(dial.shown(), 8);
  EXPECT_EQ(dial.number->text, "8");
  EXPECT_EQ(dial.lit_ticks(), 16);
  EXPECT_EQ(dial.ticks[15]->color, dial.lit_colour);
  EXPECT_EQ(dial.ticks[16]->color, dial.dim_colour);
  // 2.25 + 7.75 s makes exactly ten, the first frame with nothing left.
  run_seconds(7.75);
  EXPECT_EQ(dial.shown(), 0);
  EXPECT_EQ(dial.lit_ticks(), 0);

  // No frame runs between hiding and showing, so the full ten must come from the change itself and
  // not from a later step.
  shown_panel.set_active(false);
  shown_panel.set_active(true);
  EXPECT_EQ(dial.shown(), 10);
  animator.set_bool("on", true);
  // Six frames count 0 to 1.25 s, leaving 8.75 s, shown as 9. The three hidden seconds must not
  // lower that.
  run_seconds(1.5);
  shown_panel.set_active(false);
  run_seconds(3);
  EXPECT_EQ(dial.shown(), 9) << "hiding the panel ended the count";
}

}  // namespace
}  // namespace po
