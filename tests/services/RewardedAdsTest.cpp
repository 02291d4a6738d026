// The advertising controller with the three rewarded advertisements: what each outcome of each
// kind pays, what it replaces and where the player goes on, with a scripted ad service.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/Audio.h"
#include "engine/AudioSource.h"
#include "engine/EventLog.h"
#include "engine/UiText.h"
#include "engine/World.h"
#include "gameplay/AddRewarded.h"
#include "gameplay/GetRezult.h"
#include "gameplay/TimerScr.h"
#include "platform/ScriptedAdService.h"
#include "rewards/WhellLogic.h"
#include "services/AdsID.h"
#include "services/GetAdds.h"
#include "services/GoogleAdsInitialize.h"
#include "services/RevardCoinsADD.h"
#include "state/AddMoney.h"
#include "state/SceneIndex.h"
#include "state/TagsEnum.h"
#include "tests/support/GameWorld.h"

namespace po {
namespace {

using Outcome = ScriptedAdService::Outcome;

// The tests set and read the master volume and count plays, none of which needs an open sound
// device.
engine::Audio::Def silent() {
  engine::Audio::Def def;
  def.open_device = false;
  return def;
}

// A stand-in for the wheel's scene: the wheel and its re-spin button.
constexpr int kWheelScene = 7;

// The start scene holds the controller; the play scene a dead run (timer, result saver, wallet
// and the buttons' AddRewarded); the after-run scene a wallet and the coins button "AddCoin".
class RewardedAds : public ::testing::Test {
 protected:
  RewardedAds() {
    engine::World& w = game.world;
    // One object in two roles: as a system it takes part in the world's frames, which is where its
    // waiting events are delivered, and as AdService it is what the controller asks for
    // advertisements.
    w.add_system(service);
    w.services().provide<AdService>(service);
    w.services().provide(audio);
    w.set_event_log(&events);
    w.register_scene(kStartScene, [](engine::World& scene) {
      engine::Object& o = scene.create_object("GoogleAds");
      o.set_tag(std::string(name_of(TagsEnum::Adds)));
      o.add<GoogleAdsInitialize>();
    });
    w.register_scene(kPlayScene, [](engine::World& scene) {
      engine::Object& play = scene.create_object("Play");
      auto& timer = play.add<TimerScr>();
      // The result saver takes the run's length from this timer; a refused continue stores it
      // under "last".
      play.add<GetRezult>().timerScr = &timer;
      play.add<AddMoney>();
      play.add<AddRewarded>();
    });
    w.register_scene(kResultScene, [](engine::World& scene) {
      engine::Object& after_run = scene.create_object("AfterRun");
      // The wallet's chime is connected so that a test can count how often it played.
      after_run.add<AddMoney>().coinSound = &after_run.add<engine::AudioSource>();
      engine::Object& button = scene.create_object("AddCoin");
      auto& coins = button.add<RevardCoinsADD>();
      coins.coinText = &button.add<engine::UiText>();
    });
    w.register_scene(kWheelScene, [](engine::World& scene) {
      auto& wheel = scene.create_object("Wheel").add<WhellLogic>();
      wheel.reSpinBut = &scene.create_object("ReSpin");
    });
    // The controller creates its three advertisements in the frame stepped here, so the services
    // and the event log must already be in place. The pointer kept in ads can be used across later
    // scene loads because the controller survives them.
    w.load_scene(kStartScene);
    step();
    ads = GetAdds::Get(w);
  }

  void step(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      game.world.input().begin_frame();
      game.world.step();
    }
  }
  // A scene's behaviours start in the frame after the load, so the step is part of loading.
  // Without it a test would look at buttons that have not yet decided whether to show themselves.
  void load(int scene) {
    game.world.load_scene(scene);
    step();
  }
  // The head died at `seconds`, the spawner's last wave `wave`, and the offer was made.
  void die(int seconds, int wave) {
    // The load has to come first because the timer belongs to the play scene. The wave and the
    // offer flag sit on the controller, which outlasts the scene.
    load(kPlayScene);
    game.world.find_first<TimerScr>()->seconds = seconds;
    ads->lastWawe = wave;
    ads->rewardAdConSt = true;
  }
  // What the buttons do: the continue button, the coins buttons, the wheel's re-spin button.
  void show(int kind) {
    switch (kind) {
      case GoogleAdsInitialize::kContinueReward:
        game.world.find_first<AddRewarded>()->ShowRewardedCont();
        break;
      // The after-run scene has its own coins button, while the play scene pays the same reward
      // through AddRewarded, so the loaded scene decides which one is used. If neither is found,
      // nothing is shown.
      case GoogleAdsInitialize::kCoinsReward:
        // A hidden button cannot be pressed.
        if (auto* button = game.world.find_first<RevardCoinsADD>())
          button->ShowRewardedCoin();
        else if (auto* rewarded = game.world.find_first<AddRewarded>())
          rewarded->ShowRewardedCoin();
        break;
      default:
        // Does the re-spin button's work by hand: it names the kind first, because all three
        // advertisements report to the same handlers, and then shows the advertisement only if it
        // has loaded. After a failed load the wheel is left as it was.
        ads->rewardType = kind;
        if (ads->rewardedAdSpin->IsLoaded())
          ads->rewardedAdSpin->Show();
        break;
    }
  }
  int balance() const { return game.memory.get_int("coin"); }
  bool in_scene(const char* marker) const { return game.world.find(marker) != nullptr; }
  // Lists the stages of one kind in the order they were written. The filter matters because the
  // three advertisements load together and their events share one log.
  std::vector<std::string> ad_events(const std::string& kind) const {
    std::vector<std::string> out;
    std::istringstream lines(events_text.str());
    for (std::string line; std::getline(lines, line);) {
      const auto json = nlohmann::json::parse(line);
      if (json["event"] == "ad" && json["kind"] == kind)
        out.push_back(json["stage"]);
    }
    return out;
  }
  std::vector<std::string> handler_lines() const {
    std::vector<std::string> out;
    for (const std::string& line : game.log.lines()) {
      // A backward search from position 0 can match only at the start of the line, so this keeps
      // the controller's handler messages and passes over other log lines.
      if (line.rfind("Handle", 0) == 0)
        out.push_back(line);
    }
    return out;
  }

  // The members above game are lent to its world, so they are declared first and destroyed after
  // it; events in turn writes into events_text.
  std::ostringstream events_text;
  engine::EventLog events{events_text};
  ScriptedAdService service;
  engine::Audio audio{silent()};
  GameWorld game{engine::WorldDef{.step_seconds = 0.25}};
  GoogleAdsInitialize* ads = nullptr;
};

TEST_F(RewardedAds, TheStartCreatesOneAdvertisementPerUnitEachReadyOnlyOnceItsLoadEnds) {
  // The order of creation matches the kind numbers 0, 1 and 2. EveryOutcome depends on it when it
  // picks an advertisement from this list by its kind.
  ASSERT_EQ(service.ads().size(), 3u);
  EXPECT_EQ(service.ads()[0]->ad_unit_id(), AdsID::_REWARDEDADCONT_ID);
  EXPECT_EQ(service.ads()[1]->ad_unit_id(), AdsID::_REWARDEDADCOIN_ID);
  EXPECT_EQ(service.ads()[2]->ad_unit_id(), AdsID::_REWARDEDADSPIN_ID);
  EXPECT_EQ(ads->rewardedAdCont, service.ads()[0]);
  EXPECT_EQ(ads->rewardedAdCoin, service.ads()[1]);
  EXPECT_EQ(ads->rewardedAdSpin, service.ads()[2]);
  // Twenty steps of 0.25 make five seconds of game time, and still nothing is loaded: the scripted
  // service waits for finish_loads().
  step(20);
  EXPECT_FALSE(ads->rewardedAdCont->IsLoaded()) << "loading takes its time";
  EXPECT_TRUE(handler_lines().empty());

  // The advertisements become ready inside this call, while their loaded events are held back
  // until the next step.
  service.finish_loads();
  EXPECT_TRUE(ads->rewardedAdCont->IsLoaded());
  EXPECT_TRUE(handler_lines().empty()) << "the events wait for a frame";
  step();
  EXPECT_EQ(handler_lines(), std::vector<std::string>(3, "HandleRewardedAdLoaded event received"));
  EXPECT_EQ(ad_events("continue"), std::vector<std::string>{"loaded"});
  EXPECT_EQ(ad_events("coins"), std::vector<std::string>{"loaded"});
  EXPECT_EQ(ad_events("spin"), std::vector<std::string>{"loaded"});
}

TEST_F(RewardedAds, ResumeTimeIsTheStartOfTheDeadRunsTwentySecondBand) {
  struct Case {
    int wave;
    int time_before;
    int resumes_at;
  };
  // Waves 4 to 12 give (wave - 4) * 20, so wave 7 resumes at 60, and 1000 gives 180. Other
  // numbers, such as 3, 13, 999 or -5, return the time that was passed in. Wave 4 starts from 33
  // to show that its 0 is a real result and not such a leftover.
  for (const Case c :
       {Case{4, 33, 0}, Case{5, 33, 20}, Case{6, 0, 40}, Case{7, 0, 60}, Case{8, 0, 80},
        Case{9, 0, 100}, Case{10, 0, 120}, Case{11, 0, 140}, Case{12, 0, 160}, Case{1000, 0, 180},
        Case{3, 33, 33}, Case{13, 33, 33}, Case{0, 7, 7}, Case{999, 7, 7}, Case{-5, 7, 7}}) {
    EXPECT_EQ(GoogleAdsInitialize::resume_time(c.wave, c.time_before), c.resumes_at)
        << "wave " << c.wave;
  }
}

// A continue watched to the end reloads the play scene at the resume time, the run's offer
// still marked used; the time comes from the wave when the reward is earned.
TEST_F(RewardedAds, AWatchedContinueReloadsThePlaySceneAtItsBand) {
  struct Case {
    int seconds;
    int wave;
    int time_before;
    int resumes_at;
  };
  // The wave decides, not the length of the run: 65 seconds with wave 7 resume at 60. Wave 42
  // belongs to no band, so the earlier time of 17 stays.
  for (const Case c :
       {Case{65, 7, 0, 60}, Case{200, 1000, 0, 180}, Case{21, 4, 0, 0}, Case{30, 42, 17, 17}}) {
    // A watched advertisement is replaced by a fresh one that is still loading, so each further
    // pass has to finish that load first.
    service.finish_loads();
    die(c.seconds, c.wave);
    ads->time = c.time_before;
    // Counted after the load made by die(). The play scene is already current, so its number alone
    // could not show that it was loaded again.
    const std::uint64_t loads = game.world.scene_loads();
    show(GoogleAdsInitialize::kContinueReward);
    step(2);
    EXPECT_EQ(game.world.current_scene(), kPlayScene) << "wave " << c.wave;
    EXPECT_EQ(game.world.scene_loads(), loads + 1) << "the play scene loads again";
    EXPECT_EQ(ads->time, c.resumes_at) << "wave " << c.wave;
    EXPECT_TRUE(ads->rewardAdConSt) << "a continued run gets no second offer";
    EXPECT_FALSE(game.memory.has_key("last")) << "the run goes on: nothing stored";
  }
}

// One row of the table. The first four fields set up the showing and the rest state what must
// follow. When load_fails is true nothing can be shown, so the outcome has no effect.
struct OutcomeCase {
  const char* name;
  int kind;
  Outcome outcome;
  bool load_fails;
  // What follows.
  int coins_paid;
  // -1 means that the scene stays the one it was before the showing.
  int scene_after;
  // True for the outcomes that end in a close, watched or not. A failed load or a failed show
  // leaves the old advertisement in place.
  bool replaced;
  // True when a continue ends the run instead of resuming it, by an early close or by failing to
  // show.
  bool run_stored;
  std::vector<std::string> stages;
};

class EveryOutcome : public RewardedAds, public ::testing::WithParamInterface<OutcomeCase> {};

// Every kind with every outcome: watched, closed early, never loaded, failing to show. A
// continue that fails to show after its panel was hidden ends the run as a refusal does.
TEST_P(EveryOutcome, PaysReplacesAndGoesOnAsItShould) {
  const OutcomeCase& c = GetParam();
  service.outcome = c.outcome;
  // The loads end before the scene is entered because the coins button decides once, on entering,
  // whether it shows. Loading afterwards would leave it hidden.
  service.finish_loads(c.load_fails);
  step();
  const bool coins = c.kind == GoogleAdsInitialize::kCoinsReward;
  const bool spin = c.kind == GoogleAdsInitialize::kSpinReward;
  if (c.kind == GoogleAdsInitialize::kContinueReward)
    die(65, 7);
  else if (coins)
    load(kResultScene);
  else {
    load(kWheelScene);
    // As a spin's stop leaves it while the advertisement is loaded.
    game.world.find_first<WhellLogic>()->reSpinBut->set_active(true);
  }
  // Taken after the setup, so that the differences below come from the showing alone.
  const int balance_before = balance();
  const int scene_before = game.world.current_scene();

  show(c.kind);
  step(3);
  EXPECT_EQ(balance() - balance_before, c.coins_paid);
  EXPECT_EQ(game.world.current_scene(), c.scene_after == -1 ? scene_before : c.scene_after);
  EXPECT_EQ(service.ads().size(), c.replaced ? 4u : 3u);
  if (c.replaced) {
    // A replaced advertisement stays in the service's list, marked destroyed. The old one is
    // therefore still found under its kind number, and the fresh one is the fourth entry.
    const auto& fresh = service.ads().back();
    EXPECT_EQ(fresh->state(), LocalRewardedAd::State::kLoading);
    EXPECT_EQ(service.ads()[static_cast<std::size_t>(c.kind)]->state(),
              LocalRewardedAd::State::kDestroyed);
  }
  // The 65 is the length given to die(). Ending the run also sets the resume time back to 0 and
  // frees the offer for the next run.
  if (c.run_stored) {
    EXPECT_EQ(game.memory.get_int("last"), 65);
    EXPECT_EQ(ads->time, 0);
    EXPECT_FALSE(ads->rewardAdConSt);
  }
  const char* kind = c.kind == 0 ? "continue" : coins ? "coins" : "spin";
  EXPECT_EQ(ad_events(kind), c.stages);
  if (spin) {
    // Watched: the wheel turns again; after any close its re-spin button is gone.
    int again = 0;
    std::istringstream lines(events_text.str());
    // This compares raw text instead of parsed JSON, so it relies on the log writing "kind"
    // directly after "event".
    for (std::string line; std::getline(lines, line);)
      again += line.find(R"("event":"wheel_spin","kind":"again")") != std::string::npos;
    EXPECT_EQ(again, c.outcome == Outcome::kWatched && !c.load_fails ? 1 : 0);
    // find() passes over inactive objects, so a hidden button looks the same as a missing one. A
    // failed load or show has no close, and the button stays.
    EXPECT_EQ(game.world.find("ReSpin") != nullptr, !c.replaced);
  }
  // Two cases get here without a close: a failed load has kept the button hidden since the scene
  // began, while a failed show leaves it visible.
  if (coins && c.scene_after == -1) {
    // Right after a close the fresh advertisement is still loading: the button hides.
    const bool shown = !c.replaced && !c.load_fails;
    EXPECT_EQ(game.world.find("AddCoin") != nullptr, shown);
  }
}

// The lists differ only in the "rewarded" stage. Payment hangs on that stage, not on the close,
// which both of them have.
const std::vector<std::string> kWatched = {"loaded", "shown", "rewarded", "closed"};
const std::vector<std::string> kClosedEarly = {"loaded", "shown", "closed"};

// Three kinds by four outcomes. CoinsWatched is the one row that pays, 100 coins. A watched
// continue goes back to the play scene, one closed early or failing to show goes to the after-run
// scene, and one that never loaded stays where it is. The coins and spin rows never change the
// scene.
INSTANTIATE_TEST_SUITE_P(
    RewardedAds, EveryOutcome,
    ::testing::Values(
        OutcomeCase{"ContinueWatched", 0, Outcome::kWatched, false, 0, kPlayScene, true, false,
                    kWatched},
        OutcomeCase{"ContinueClosedEarly", 0, Outcome::kClosedEarly, false, 0, kResultScene, true,
                    true, kClosedEarly},
        OutcomeCase{"ContinueNeverLoaded",
                    0,
                    Outcome::kWatched,
                    true,
                    0,
                    -1,
                    false,
                    false,
                    {"failed_load"}},
        OutcomeCase{"ContinueFailsToShow",
                    0,
                    Outcome::kFailsToShow,
                    false,
                    0,
                    kResultScene,
                    false,
                    true,
                    {"loaded", "failed_show"}},
        OutcomeCase{"CoinsWatched", 1, Outcome::kWatched, false, 100, -1, true, false, kWatched},
        OutcomeCase{"CoinsClosedEarly", 1, Outcome::kClosedEarly, false, 0, -1, true, false,
                    kClosedEarly},
        OutcomeCase{
            "CoinsNeverLoaded", 1, Outcome::kWatched, true, 0, -1, false, false, {"failed_load"}},
        OutcomeCase{"CoinsFailToShow",
                    1,
                    Outcome::kFailsToShow,
                    false,
                    0,
                    -1,
                    false,
                    false,
                    {"loaded", "failed_show"}},
        OutcomeCase{"SpinWatched", 2, Outcome::kWatched, false, 0, -1, true, false, kWatched},
        OutcomeCase{"SpinClosedEarly", 2, Outcome::kClosedEarly, false, 0, -1, true, false,
                    kClosedEarly},
        OutcomeCase{
            "SpinNeverLoaded", 2, Outcome::kWatched, true, 0, -1, false, false, {"failed_load"}},
        OutcomeCase{"SpinFailsToShow",
                    2,
                    Outcome::kFailsToShow,
                    false,
                    0,
                    -1,
                    false,
                    false,
                    {"loaded", "failed_show"}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(RewardedAds, AContinueClosedEarlyStoresTheRunAndOpensTheAfterRunScene) {
  service.outcome = Outcome::kClosedEarly;
  service.finish_loads();
  die(65, 7);
  // A resume time as an earlier continue would leave it; the refusal has to set it back to 0 or
  // the next run would begin at 40.
  ads->time = 40;
  show(GoogleAdsInitialize::kContinueReward);
  step(2);
  EXPECT_TRUE(in_scene("AfterRun"));
  EXPECT_EQ(ads->time, 0);
  EXPECT_EQ(game.memory.get_int("last"), 65);
  EXPECT_FALSE(ads->rewardAdConSt);
  // The next continue is a fresh one: nothing of this showing carries over.
  service.outcome = Outcome::kWatched;
  // The close put a fresh advertisement in place of the used one, and it cannot be shown until its
  // load ends.
  service.finish_loads();
  // Wave 5 resumes at (5 - 4) * 20 = 20, which neither the earlier 40 nor the reset to 0 could
  // leave behind.
  die(30, 5);
  show(GoogleAdsInitialize::kContinueReward);
  step(2);
  EXPECT_EQ(ads->time, 20);
  EXPECT_EQ(game.world.current_scene(), kPlayScene);
}

// The reward (its handler) comes before the close, whatever the frames between them, and every
// event reaches the game on the main thread during a frame, never inside the call to Show().
TEST_F(RewardedAds, TheRewardComesBeforeTheCloseAndEveryEventDuringAFrameOnTheMainThread) {
  std::vector<bool> in_frame;
  std::vector<std::thread::id> threads;
  for (const auto& ad : service.ads()) {
    RewardedAdEvents wrapped;
    // Each listener notes where it runs, then hands over to the controller.
    auto note = [&] {
      in_frame.push_back(game.world.in_frame());
      threads.push_back(std::this_thread::get_id());
    };
    // The lambda note is copied into each listener because it is local to this pass of the loop.
    // The two vectors it fills are held by reference and live until the test ends.
    wrapped.loaded = [&, note](RewardedAd& a) {
      note();
      ads->HandleRewardedAdLoaded(a);
    };
    wrapped.opening = [&, note](RewardedAd& a) {
      note();
      ads->HandleRewardedAdOpening(a);
    };
    wrapped.user_earned_reward = [&, note](RewardedAd& a, const AdReward& r) {
      note();
      ads->HandleUserEarnedReward(a, r);
    };
    wrapped.closed = [&, note](RewardedAd& a) {
      note();
      ads->HandleRewardedAdClosed(a);
    };
    // Subscribing takes the place of the controller's own listeners. If it added to them, each
    // handler message expected below would appear twice.
    ad->Subscribe(wrapped);
  }
  // The advertisement stays on screen until finish_showing(), which lets the test put frames
  // between the opening and the reward.
  service.outcome = Outcome::kStaysOpen;
  service.finish_loads();
  step();
  die(65, 7);
  show(GoogleAdsInitialize::kContinueReward);
  EXPECT_EQ(handler_lines().size(), 3u) << "Show() raised nothing itself";
  // Four frames pass with the advertisement open: the opening arrives, while the reward and the
  // close do not come until it is finished.
  step(4);
  service.finish_showing(true);
  step(2);
  EXPECT_EQ(handler_lines(), (std::vector<std::string>{
                                 "HandleRewardedAdLoaded event received",
                                 "HandleRewardedAdLoaded event received",
                                 "HandleRewardedAdLoaded event received",
                                 "HandleRewardedAdOpening event received",
                                 "HandleRewardedAdRewarded event received for 1 Reward",
                                 "HandleRewardedAdClosed event received",
                             }));
  EXPECT_EQ(game.world.current_scene(), kPlayScene);
  EXPECT_EQ(ads->time, 60);
  // Three loads, one opening, one reward and one close. The replacement made at the close adds
  // nothing, since its load is never finished here.
  ASSERT_EQ(in_frame.size(), 6u);
  EXPECT_TRUE(std::all_of(in_frame.begin(), in_frame.end(), [](bool b) { return b; }));
  EXPECT_TRUE(std::all_of(threads.begin(), threads.end(),
                          [](std::thread::id t) { return t == std::this_thread::get_id(); }));
}

TEST_F(RewardedAds, TheCoinsAdvertisementPaysOnceAndItsButtonHidesRightAfterTheClose) {
  service.finish_loads();
  load(kResultScene);
  // The close hides this button without destroying it, so the pointer stays usable until the scene
  // is loaded again.
  engine::Object* button = game.world.find("AddCoin");
  ASSERT_NE(button, nullptr) << "ready: the button shows";
  EXPECT_EQ(button->get<engine::UiText>()->text, "+100");
  const int before = balance();
  show(GoogleAdsInitialize::kCoinsReward);
  step(10);
  EXPECT_EQ(balance(), before + 100);
  EXPECT_FALSE(button->active());
  // The fresh advertisement loads, but only the next visit of the scene shows the button.
  service.finish_loads();
  step(10);
  EXPECT_FALSE(button->active());
  EXPECT_EQ(balance(), before + 100) << "paid once";
  // Builds the scene and its button anew. The pointer from before must not be used after this
  // load, so the button is looked up by name.
  load(kResultScene);
  EXPECT_NE(game.world.find("AddCoin"), nullptr);
}

// The payment comes under the silenced advertisement; its chime sounds again once the volume is
// back, as the "+100" starts to rise.
TEST_F(RewardedAds, TheCoinsChimeSoundsAgainAtTheCloseOfAPayingShowingOnly) {
  for (const bool watched : {true, false}) {
    service.outcome = Outcome::kStaysOpen;
    service.finish_loads();
    load(kResultScene);
    // Looked up again in each pass because load() makes a new scene with a new sound source, whose
    // count starts at 0.
    const engine::AudioSource* chime = game.world.find_first<AddMoney>()->coinSound;
    show(GoogleAdsInitialize::kCoinsReward);
    step();
    service.finish_showing(watched);
    step();
    // A paying showing plays it once with the payment and once more at the close, which makes 2.
    // An early close pays nothing and stays at 0.
    EXPECT_EQ(chime->plays(), watched ? 2 : 0) << "watched " << watched;
    EXPECT_EQ(audio.master_volume(), 1.0f);
  }
}

TEST_F(RewardedAds, TheMasterVolumeIsSilentDuringTheAdvertisementAndFollowsTheSwitchAfter) {
  for (const char* sound : {"on", "off"}) {
    game.memory.set_string("sound", sound);
    // The controller read the switch when it started, before this change, so the volume is set by
    // hand to where a launch with this switch would have put it.
    audio.set_master_volume(std::string(sound) == "on" ? 1.0f : 0.0f);
    service.outcome = Outcome::kStaysOpen;
    service.finish_loads();
    load(kResultScene);
    show(GoogleAdsInitialize::kCoinsReward);
    step();
    EXPECT_EQ(audio.master_volume(), 0.0f) << "sound " << sound;
    service.finish_showing(true);
    step();
    // The "off" pass is the telling one: a close that simply went back to full volume would sound
    // for a player who had switched the sound off.
    EXPECT_EQ(audio.master_volume(), std::string(sound) == "on" ? 1.0f : 0.0f) << "sound " << sound;
  }
}

TEST_F(RewardedAds, AFailureToShowLeavesTheVolumeAloneAndPaysNothing) {
  service.outcome = Outcome::kFailsToShow;
  // This text must come back at the end of the handler's log message.
  service.show_failure = "no fill";
  service.finish_loads();
  load(kResultScene);
  audio.set_master_volume(1);
  show(GoogleAdsInitialize::kCoinsReward);
  step();
  // A failed show has neither an opening nor a close, so the volume is neither silenced nor
  // restored.
  EXPECT_EQ(audio.master_volume(), 1.0f);
  EXPECT_EQ(handler_lines().back(),
            "HandleRewardedAdFailedToShow event received with message: no fill");
  EXPECT_EQ(balance(), 0);
}

}  // namespace
}  // namespace po
