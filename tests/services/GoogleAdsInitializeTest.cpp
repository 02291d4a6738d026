/*
 * Launches the advertising controller in a small world and checks what its first frame does to the
 * stored preferences, the master volume and the display density. In the Launch fixture, start()
 * loads the start scene, steps one frame and finds the controller through GetAdds, so a test has
 * to seed the store, the volume or the display metrics before calling it. Later tests load scenes
 * again to show that the first controller survives with its values while a second copy removes
 * itself without running its start steps. The last test covers the lookup itself.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/World.h"
#include "platform/FixedDisplayMetrics.h"
#include "services/GetAdds.h"
#include "services/GoogleAdsInitialize.h"
#include "state/DateText.h"
#include "state/HeadPrefs.h"
#include "state/SceneIndex.h"
#include "state/TagsEnum.h"
#include "state/TagsPrefs.h"
#include "tests/support/GameWorld.h"

namespace po {
namespace {

// The start scene as the game builds it: the controller's object.
void build_start_scene(engine::World& world) {
  engine::Object& ads = world.create_object("GoogleAds");
  // The reload test counts the objects with this tag, so a second controller that stayed alive
  // would show up there.
  ads.set_tag(std::string(name_of(TagsEnum::Adds)));
  ads.add<GoogleAdsInitialize>();
}

// A launch: the start scene holds the controller; scene 1 stands for the play scene with one
// marker object.
class Launch : public ::testing::Test {
 protected:
  Launch() {
    game.world.services().provide(audio);
    game.world.register_scene(kStartScene, build_start_scene);
    game.world.register_scene(kPlayScene, [](engine::World& w) { w.create_object("play"); });
  }

  // Loads the start scene and runs its first frame, in which the controller starts.
  GoogleAdsInitialize& start() {
    game.world.load_scene(kStartScene);
    game.world.step();
    GoogleAdsInitialize* ads = GetAdds::Get(game.world);
    EXPECT_NE(ads, nullptr);
    return *ads;
  }

  std::string text(TagsPrefs key) const { return game.memory.get_string(name_of(key)); }
  // An absent key reads as 0, so a test that must tell a stored 0 from a missing value also asks
  // has_key().
  int number(TagsPrefs key) const { return game.memory.get_int(name_of(key)); }

  // No sound device is opened, yet the master volume can still be set and read.
  static engine::Audio::Def silent() {
    engine::Audio::Def def;
    def.open_device = false;
    return def;
  }

  // Declared before game and therefore destroyed after it: the world is given this object as a
  // service and must not outlive it.
  engine::Audio audio{silent()};
  GameWorld game;
};

TEST_F(Launch, FirstStartGivesAnEmptyStoreItsFirstValues) {
  start();

  EXPECT_EQ(text(TagsPrefs::vibr), "on");
  EXPECT_EQ(text(TagsPrefs::sound), "on");
  EXPECT_EQ(number(TagsPrefs::starlvl), 1);
  EXPECT_EQ(number(TagsPrefs::snowlvl), 1);
  EXPECT_EQ(number(TagsPrefs::bomblvl), 1);
  // The value alone would read as 0 either way; this shows that the 0 was really written.
  EXPECT_TRUE(game.memory.has_key("chHead"));
  EXPECT_EQ(number(TagsPrefs::chHead), 0);
  EXPECT_EQ(number(TagsPrefs::firstStart), 1);
  EXPECT_EQ(text(TagsPrefs::head_status), HeadPrefs::kFirstValue);
  EXPECT_EQ(HeadPrefs::GetPrefs(game.world, 0), 1);
  EXPECT_EQ(HeadPrefs::GetPrefs(game.world, 26), 0);
  EXPECT_EQ(text(TagsPrefs::data), DateText::kZeroDate);
  EXPECT_TRUE(DateText::is_due(game.world, TagsPrefs::data)) << "the gift is ready";
  // Unlike the gift's date, the wheel's gets no first value. An absent date counts as due just as
  // the zero date does.
  EXPECT_FALSE(game.memory.has_key("dataSpin"));
  EXPECT_TRUE(DateText::is_due(game.world, TagsPrefs::dataSpin)) << "the wheel is ready";
  for (TagsPrefs key : {TagsPrefs::coin, TagsPrefs::best, TagsPrefs::last, TagsPrefs::head}) {
    EXPECT_FALSE(game.memory.has_key(name_of(key))) << name_of(key);
    EXPECT_EQ(number(key), 0) << name_of(key);
  }
  EXPECT_FLOAT_EQ(audio.master_volume(), 1);
  EXPECT_TRUE(game.log.lines().empty());
}

TEST_F(Launch, FirstStartWritesNothingOnTheNextLaunch) {
  start();
  // Forgets the first launch's writes, so that the check at the end sees those of the second
  // launch only.
  game.written_keys.clear();

  // A new launch: a fresh world on the same store.
  engine::World next;
  next.services().provide<PreferenceStore>(game.store);
  next.services().provide<DebugLog>(game.log);
  next.register_scene(kStartScene, build_start_scene);
  next.load_scene(kStartScene);
  next.step();

  EXPECT_NE(GetAdds::Get(next), nullptr);
  EXPECT_TRUE(game.written_keys.empty());
}

// First values are filled in key by key, not all or nothing: firstStart is already 1 and starlvl
// is 7, yet the absent snowlvl still receives 1.
TEST_F(Launch, FirstStartKeepsWhatThePlayerAlreadyHas) {
  game.store.set_string("vibr", "off");
  game.store.set_int("starlvl", 7);
  game.store.set_string("head_status", "1;1;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;1");
  game.store.set_string("data", "2024-10-31 21:05:09");
  game.store.set_int("firstStart", 1);
  start();
  EXPECT_EQ(text(TagsPrefs::vibr), "off");
  EXPECT_EQ(number(TagsPrefs::starlvl), 7);
  EXPECT_EQ(number(TagsPrefs::snowlvl), 1);
  EXPECT_EQ(text(TagsPrefs::head_status), "1;1;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;1");
  EXPECT_EQ(text(TagsPrefs::data), "2024-10-31 21:05:09");
}

// The stored sound switch sets the master volume at every launch.
struct SoundCase {
  const char* stored;  // null: absent
  float volume_before;
  float volume_after;
};

class SoundSwitch : public Launch, public ::testing::WithParamInterface<SoundCase> {};

TEST_P(SoundSwitch, SetsTheMasterVolume) {
  const SoundCase& c = GetParam();
  if (c.stored)
    game.store.set_string("sound", c.stored);
  audio.set_master_volume(c.volume_before);
  start();
  EXPECT_FLOAT_EQ(audio.master_volume(), c.volume_after);
}

// An absent switch ends at volume 1 because the start also stores "on" as its first value. "loud"
// and "OFF" match neither exact spelling and leave the volume alone; they begin at 0.5 because a
// wrong match would move it to 0 or 1.
INSTANTIATE_TEST_SUITE_P(Switch, SoundSwitch,
                         ::testing::Values(SoundCase{"off", 1, 0}, SoundCase{"on", 0, 1},
                                           SoundCase{nullptr, 0, 1}, SoundCase{"loud", 0.5f, 0.5f},
                                           SoundCase{"OFF", 0.5f, 0.5f}));

// "off" is stored so that there is a volume to change. Finding no audio service must not keep the
// start from storing firstStart.
TEST(FirstStart, RunsWithoutAnAudioService) {
  GameWorld silent;
  silent.world.register_scene(kStartScene, build_start_scene);
  silent.store.set_string("sound", "off");
  silent.world.load_scene(kStartScene);
  silent.world.step();
  EXPECT_EQ(silent.memory.get_int("firstStart"), 1);
}

TEST_F(Launch, FreshControllerCarriesNothing) {
  const GoogleAdsInitialize& ads = start();
  EXPECT_EQ(ads.time, 0);
  EXPECT_EQ(ads.lastWawe, 0);
  EXPECT_EQ(ads.interadscount, 0);
  EXPECT_EQ(ads.rewardType, 0);
  EXPECT_FALSE(ads.rewardAdConSt);
  // This fixture provides no AdService, and without one the controller creates no advertisements.
  EXPECT_EQ(ads.rewardedAdCont, nullptr);
  EXPECT_EQ(ads.rewardedAdCoin, nullptr);
  EXPECT_EQ(ads.rewardedAdSpin, nullptr);
}

TEST_F(Launch, ReloadingTheStartSceneKeepsTheFirstControllerAndItsValues) {
  GoogleAdsInitialize& first = start();
  // None of these values is what a fresh controller has, so the comparison at the end exposes a
  // reset as well as a replacement.
  first.time = 40;
  first.lastWawe = 7;
  first.interadscount = 3;
  first.rewardType = 2;
  first.rewardAdConSt = true;

  game.world.load_scene(kPlayScene);
  game.world.step();
  game.world.load_scene(kStartScene);
  game.world.step();
  game.world.step();

  EXPECT_EQ(game.world.find_all_with_tag("Adds").size(), 1u);
  EXPECT_EQ(game.world.find_all<GoogleAdsInitialize>().size(), 1u);
  GoogleAdsInitialize* ads = GetAdds::Get(game.world);
  ASSERT_EQ(ads, &first);
  EXPECT_EQ(ads->time, 40);
  EXPECT_EQ(ads->lastWawe, 7);
  EXPECT_EQ(ads->interadscount, 3);
  EXPECT_EQ(ads->rewardType, 2);
  EXPECT_TRUE(ads->rewardAdConSt);
}

TEST_F(Launch, TheSurvivingControllerDoesNotRerunItsStart) {
  start();
  game.world.load_scene(kStartScene);
  // Running the start steps again would read this and drop the volume to 0. The volume staying at
  // 1 shows that neither the survivor nor the copy ran them.
  game.store.set_string("sound", "off");
  game.written_keys.clear();
  game.world.step();
  EXPECT_TRUE(game.written_keys.empty());
  EXPECT_FLOAT_EQ(audio.master_volume(), 1) << "the copy destroyed itself before it started";
}

// Called between frames, GameOver changes the scene at once: there is no step before the checks.
// The next test covers a call made from inside a frame.
TEST_F(Launch, GameOverLoadsThePlayScene) {
  GoogleAdsInitialize& ads = start();
  ads.GameOver();
  EXPECT_EQ(game.world.current_scene(), kPlayScene);
  EXPECT_NE(game.world.find("play"), nullptr);
  EXPECT_EQ(GetAdds::Get(game.world), &ads) << "the controller survives the load";
}

TEST_F(Launch, GameOverDuringAFrameLoadsAtTheFramesEnd) {
  GoogleAdsInitialize& ads = start();
  struct Caller : engine::Behaviour {
    GoogleAdsInitialize* ads = nullptr;
    void on_frame() override { ads->GameOver(); }
  };
  game.world.create_object("caller").add<Caller>().ads = &ads;
  // The load asked for during this frame is complete when step() returns, so no second step is
  // needed.
  game.world.step();
  EXPECT_EQ(game.world.current_scene(), kPlayScene);
}

TEST_F(Launch, DisplayDensityComesFromTheDisplayMetrics) {
  FixedDisplayMetrics metrics(401.5f);
  game.world.services().provide<DisplayMetrics>(metrics);
  start();
  EXPECT_FLOAT_EQ(game.world.display_density(), 401.5f);
}

TEST_F(Launch, DisplayDensityIsZeroWithoutDisplayMetrics) {
  // Starts from 99 so that the 0 below must have been written by the controller and cannot be a
  // value left from the beginning.
  game.world.set_display_density(99);
  start();
  EXPECT_FLOAT_EQ(game.world.display_density(), 0);
}

TEST(GetAdds, FindsNothingBeforeTheStartSceneAndNothingInactive) {
  GameWorld game;
  EXPECT_EQ(GetAdds::Get(game.world), nullptr);
  engine::Object& other = game.world.create_object("GoogleAds");
  EXPECT_EQ(GetAdds::Get(game.world), nullptr) << "an object of that name without the controller";
  // Leaves the controller's object as the only one called "GoogleAds" for the lookups that follow.
  other.set_name("other");
  engine::Object& ads = game.world.create_object("GoogleAds");
  ads.set_tag("Adds");
  auto& controller = ads.add<GoogleAdsInitialize>();
  // No frame has run yet: the lookup finds a controller that has been added but has not started.
  EXPECT_EQ(GetAdds::Get(game.world), &controller);
  ads.set_active(false);
  EXPECT_EQ(GetAdds::Get(game.world), nullptr);
}

}  // namespace
}  // namespace po
