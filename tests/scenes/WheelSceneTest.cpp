// The real wheel of fortune: the start screen's button and its countdown, the way in and out,
// a spin from the press to the prize paid, and the labels sitting on the sectors that pay them.
// Pictures of its screens in four languages, for looking at: run with
// --gtest_also_run_disabled_tests --gtest_filter='*WheelPictures*' (into the temporary folder).
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>

#include <chrono>
#include <cmath>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/EventLog.h"
#include "engine/Object.h"
#include "engine/Physics.h"
#include "engine/UiButton.h"
#include "engine/UiSystem.h"
#include "engine/UiText.h"
#include "engine/WallClock.h"
#include "engine/World.h"
#include "platform/CatalogueLocalisation.h"
#include "platform/RewardedAd.h"
#include "rewards/SectorLabel.h"
#include "rewards/WhellLogic.h"
#include "scenes/Scenes.h"
#include "services/GoogleAdsInitialize.h"
#include "shell/BeatPulse.h"
#include "state/DateText.h"
#include "tests/scenes/SceneCanvas.h"
#include "tests/support/GameWorld.h"
#include "tests/support/UiPress.h"

namespace po {
namespace {

using std::chrono::hours;
using std::chrono::minutes;
using std::chrono::seconds;

// A fixed moment, so the countdown texts can be foretold. It is eight in the evening on the last
// day of a month, so the 1430 minutes until the next free spin lead past midnight into the next
// month.
const engine::UtcTime kNow{std::chrono::sys_days{std::chrono::year{2026} / 10 / 31} + hours(20)};

// Time stands still however many steps the world makes; it moves only when a test changes now.
class HandClock final : public engine::WallClock {
 public:
  engine::UtcTime now_utc() const override { return now; }
  engine::UtcTime now = kNow;
};

// Only counts the showings and never reports a reward, so a test that wants the advertisement
// watched to its end has to pay the spin itself.
class FakeAd final : public RewardedAd {
 public:
  bool IsLoaded() const override { return loaded; }
  void Show() override { ++shows; }
  bool loaded = true;
  int shows = 0;
};

// The game's scenes from launch, with the UI's input and a hand-moved wall clock.
class WheelScene : public ::testing::Test {
 protected:
  // Called by each test rather than from a constructor, so a test can first write saved values
  // such as dataSpin. The clock, the log and the services are in place before the start scene
  // loads.
  void launch() {
    world.set_wall_clock(clock);
    world.set_event_log(&events);
    world.add_system(ui);
    world.add_system(physics);
    world.services().provide(physics);
    scenes::register_scenes(world);
    world.load_scene(scenes::kStartScene);
    step();
  }

  // Opens a new input frame before stepping, so input from an earlier frame is not taken as new.
  void step() {
    world.input().begin_frame();
    world.step();
  }
  void tap(std::string_view name) {
    engine::Object* o = world.find(name);
    // A failed assertion leaves only this helper, not the test that called it. The name must
    // belong to an object with a UiButton, since its rect is read unchecked.
    ASSERT_NE(o, nullptr) << name;
    test::tap(world, o->get<engine::UiButton>()->rect.centre());
    step();
  }
  void key(engine::Key k) { test::key(world, k); }
  bool shown(std::string_view name) const { return world.find(name) != nullptr; }
  std::string text(std::string_view name) const {
    const engine::Object* o = world.find(name);
    // The marker keeps a label that is not found apart from one that is there but empty, which
    // some tests expect.
    return o ? o->get<engine::UiText>()->text : "<hidden>";
  }
  // Dereferenced unchecked, so it may be called only while the wheel scene is loaded.
  WhellLogic& wheel() const { return *world.find_first<WhellLogic>(); }
  // Steps until the wheel stands; the frames that took.
  int run_to_stop() {
    int frames = 0;
    // block is true while the wheel stands. The limit of 700 frames ends the loop for a wheel that
    // never stops; a wheel already standing gives 0.
    while (!wheel().block && frames < 700) {
      step();
      ++frames;
    }
    return frames;
  }
  // Parses the whole log again on each call, one JSON object per line. The order of the log is
  // kept, so back() is the latest event of that name.
  std::vector<nlohmann::json> events_named(std::string_view name) const {
    std::vector<nlohmann::json> out;
    std::istringstream lines(log_text.str());
    for (std::string line; std::getline(lines, line);) {
      nlohmann::json e = nlohmann::json::parse(line);
      if (e["event"] == name)
        out.push_back(e);
    }
    return out;
  }
  // The prize label nearest the pointer, which stands at the top of the disc.
  std::string label_under_pointer() const {
    std::string best;
    float nearest = 1e9f;
    for (SectorLabel* ride : world.find_all<SectorLabel>()) {
      const engine::Vec2 at = ride->place_now();
      // Screen y grows downwards, so the difference is turned round to make up positive. A label
      // straight above the centre then has a bearing of pi/2, where the pointer is.
      const float bearing = std::atan2(ride->centre.y - at.y, at.x - ride->centre.x);
      // remainder brings the difference into half a turn either way. A label at -170 degrees is
      // 260 away from 90 by plain subtraction, but really only 100.
      const float off = std::abs(
          std::remainder(bearing - std::numbers::pi_v<float> / 2, 2 * std::numbers::pi_v<float>));
      if (off < nearest) {
        nearest = off;
        best = ride->object().get<engine::UiText>()->text;
      }
    }
    return best;
  }

  HandClock clock;
  engine::Physics physics;
  engine::UiSystem ui;
  GameWorld game;
  engine::World& world = game.world;
  std::ostringstream log_text;
  engine::EventLog events{log_text};
};

TEST_F(WheelScene, AFreeSpinFromTheStartScreenLandsOnItsLabelAndPaysOnceWhateverTheKeys) {
  // No dataSpin has been saved, and that counts as a free spin on offer.
  launch();
  EXPECT_EQ(text("WheelCountdown"), "Free spin!");
  EXPECT_TRUE(world.find("WheelButton")->get<BeatPulse>()->beating());

  tap("WheelButton");
  ASSERT_EQ(world.current_scene(), scenes::kWheelScene);
  EXPECT_TRUE(shown("SpinButton"));
  EXPECT_TRUE(shown("FreeSpinLights"));
  EXPECT_FALSE(shown("ReSpinButton"));
  EXPECT_EQ(text("NextFreeSpin"), "") << "the spin button stands there";

  tap("SpinButton");
  ASSERT_TRUE(wheel().turning());
  EXPECT_FALSE(shown("BackButton"));
  key(engine::Key::Escape);
  EXPECT_EQ(world.current_scene(), scenes::kWheelScene) << "no way out while it turns";

  run_to_stop();
  const auto stops = events_named("wheel_stop");
  ASSERT_EQ(stops.size(), 1u);
  const int prize = stops[0]["prize"];
  EXPECT_EQ(label_under_pointer(), std::to_string(prize));
  step();
  EXPECT_TRUE(shown("PrizeFlash"));
  EXPECT_FALSE(shown("CollectButton")) << "first the landing";

  // The back key during the landing opens the popup, and on the popup collects.
  key(engine::Key::Escape);
  EXPECT_EQ(world.current_scene(), scenes::kWheelScene);
  EXPECT_TRUE(shown("CollectButton"));
  // The prize is not paid when the wheel stops or when the popup opens, only when it is collected.
  EXPECT_EQ(game.memory.get_int("coin"), 0);
  key(engine::Key::Escape);
  EXPECT_EQ(game.memory.get_int("coin"), prize);
  // 1430 minutes are 23 hours 50 minutes. The clock has not moved since launch, so the expected
  // date follows exactly from clock.now.
  EXPECT_EQ(game.memory.get_string("dataSpin"), DateText::format(clock.now + minutes(1430)));
  step();
  EXPECT_FALSE(shown("PrizeReveal"));
  EXPECT_FALSE(shown("PrizeFlash"));
  // Nothing more on offer without an advertisement: the lights go out and the wait shows.
  EXPECT_FALSE(shown("FreeSpinLights"));
  EXPECT_FALSE(shown("ReSpinButton"));
  EXPECT_TRUE(
      std::regex_match(text("NextFreeSpin"), std::regex("Next free spin in 23:(49|50):[0-5][0-9]")))
      << text("NextFreeSpin");

  key(engine::Key::Escape);
  ASSERT_EQ(world.current_scene(), scenes::kStartScene);
  // Still the single prize: leaving the scene with the same key that collected it does not pay
  // again.
  EXPECT_EQ(game.memory.get_int("coin"), prize);
  EXPECT_TRUE(std::regex_match(text("WheelCountdown"), std::regex("23:(49|50):[0-5][0-9]")));
  EXPECT_FALSE(world.find("WheelButton")->get<BeatPulse>()->beating());
}

TEST_F(WheelScene, EverySectorShowsThePrizeItPaysUnderThePointer) {
  launch();
  tap("WheelButton");
  engine::Object* disc = world.find("WheelDisc");
  ASSERT_NE(disc, nullptr);
  for (int k = 0; k < 10; ++k) {
    // Each sector's middle and both ends just inside it.
    for (float inside : {0.5f, 18.0f, 35.5f}) {
      // Sectors are 36 degrees wide, with borders starting at 21. For k = 9 and 18 inside, 21 +
      // 324 + 18 = 363, which wraps to 3. Offsets 0.5 and 35.5 stay just off the borders, where
      // rounding could pick the neighbour.
      const float angle = std::fmod(21.0f + 36.0f * static_cast<float>(k) + inside, 360.0f);
      // The disc is turned by hand, so every sector is covered without depending on where a random
      // spin would land.
      disc->set_local_rotation(angle);
      step();
      EXPECT_EQ(label_under_pointer(), std::to_string(WhellLogic::PrizeMoney(angle))) << angle;
    }
  }
}

TEST_F(WheelScene, TheButtonsCountdownTurnsToTheOfferAsTheClockComesRound) {
  // 61 seconds make both the minutes and the seconds field show something. After 60 of them one
  // second is left, and at exactly zero the spin is already on offer.
  game.memory.set_string("dataSpin", DateText::format(kNow + seconds(61)));
  launch();
  EXPECT_EQ(text("WheelCountdown"), "0:01:01");
  EXPECT_FALSE(world.find("WheelButton")->get<BeatPulse>()->beating());
  clock.now += seconds(60);
  step();
  EXPECT_EQ(text("WheelCountdown"), "0:00:01");
  clock.now += seconds(1);
  step();
  EXPECT_EQ(text("WheelCountdown"), "Free spin!");
  EXPECT_TRUE(world.find("WheelButton")->get<BeatPulse>()->beating());

  // Inside, the spin button waits only for a scene made while the offer stands.
  tap("WheelButton");
  EXPECT_TRUE(shown("SpinButton"));
}

TEST_F(WheelScene, AfterAStopTheReSpinButtonShowsTheAdvertisementForOneMoreSpin) {
  launch();
  auto ad = std::make_shared<FakeAd>();
  // The advertisement is put in place before the wheel scene is entered. The test keeps its own
  // shared pointer to read the count of showings.
  world.find_first<GoogleAdsInitialize>()->rewardedAdSpin = ad;
  tap("WheelButton");
  tap("SpinButton");
  run_to_stop();
  tap("PrizeReveal");  // a tap skips the landing
  tap("CollectButton");
  ASSERT_TRUE(shown("ReSpinButton"));
  EXPECT_TRUE(shown("FreeSpinLights")) << "a spin is still on offer";
  EXPECT_EQ(text("NextFreeSpin"), "");

  // Kept to show at the end that a spin earned by an advertisement does not push the next free one
  // further away.
  const std::string wait = game.memory.get_string("dataSpin");
  tap("ReSpinButton");
  EXPECT_EQ(ad->shows, 1);
  EXPECT_EQ(world.find_first<GoogleAdsInitialize>()->rewardType, 2);
  // The advertisement watched to the end: the controller pays the spin and hides the button.
  wheel().ReSpin();
  wheel().ReSpinBut()->set_active(false);
  step();
  EXPECT_TRUE(wheel().turning());
  EXPECT_FALSE(shown("BackButton"));
  EXPECT_EQ(events_named("wheel_spin").back()["kind"], "again");
  run_to_stop();
  EXPECT_EQ(events_named("wheel_stop").size(), 2u);
  EXPECT_EQ(game.memory.get_string("dataSpin"), wait);
}

TEST_F(WheelScene, ByKeysAloneEnterSpinsAndEscapeLeavesOnceItStands) {
  launch();
  tap("WheelButton");
  // No tap comes before this in the wheel scene, so the key reaches the spin button only through
  // the focus the scene sets itself.
  key(engine::Key::Return);
  ASSERT_TRUE(wheel().turning()) << "the focus starts on the spin button";
  run_to_stop();
  key(engine::Key::Return);  // the landing: straight to the popup
  key(engine::Key::Return);  // the popup's collect button has the focus
  EXPECT_EQ(game.memory.get_int("coin"), events_named("wheel_stop").at(0)["prize"].get<int>());
  EXPECT_EQ(world.current_scene(), scenes::kWheelScene);
  // Leaves by the gamepad's east button, which has to work as a way back just as Escape does.
  key(engine::Key::PadEast);
  EXPECT_EQ(world.current_scene(), scenes::kStartScene);
}

// GoogleTest skips tests with the DISABLED_ prefix unless asked to run them. This one checks
// little and is there for the pictures it writes.
TEST_F(WheelScene, DISABLED_WheelPictures) {
  ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
  CatalogueLocalisation words(std::filesystem::path(PO_TEST_BINARY_DIR) / "assets/translations",
                              game.log);
  // Provided before launch, so the first scene already finds the catalogue when it is built.
  world.services().provide<Localisation>(words);
  launch();
  auto ad = std::make_shared<FakeAd>();
  world.find_first<GoogleAdsInitialize>()->rewardedAdSpin = ad;
  test::SceneCanvas canvas;
  const auto save = [&](const std::string& state, const std::string& code) {
    std::vector<std::uint32_t> pixels = canvas.draw(world);
    // SDL does not copy the pixels here, so the vector has to outlive the surface. The pitch is in
    // bytes, four to a pixel; freeing the surface leaves the vector's memory alone.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        pixels.data(), test::SceneCanvas::kWidth, test::SceneCanvas::kHeight, 32,
        test::SceneCanvas::kWidth * 4, SDL_PIXELFORMAT_ARGB8888);
    const auto path =
        std::filesystem::temp_directory_path() / ("wheel_" + state + "_" + code + ".png");
    IMG_SavePNG(surface, path.c_str());
    SDL_FreeSurface(surface);
  };
  for (const char* code : {"en", "de", "ru", "pl"}) {
    words.use(code);
    // All languages share one world, and the previous round left a waiting time behind. Resetting
    // the date brings the free spin back, and the language is chosen before the scene loads so its
    // texts are built in it.
    game.memory.set_string("dataSpin", std::string(DateText::kZeroDate));
    world.load_scene(scenes::kStartScene);
    step();
    save("start", code);
    tap("WheelButton");
    save("ready", code);
    tap("SpinButton");
    for (int i = 0; i < 30; ++i) step();
    save("turning", code);
    run_to_stop();
    for (int i = 0; i < 20; ++i) step();
    save("landing", code);
    // No tap skips the landing here: these further frames let the popup open by itself.
    for (int i = 0; i < 60; ++i) step();
    save("popup", code);
    tap("CollectButton");
    save("respin", code);
    // With no advertisement loaded, nothing is on offer after the next stop, which gives the
    // waiting picture. The spin itself is started directly below, and loaded is set back for the
    // next language.
    ad->loaded = false;
    tap("ReSpinButton");
    wheel().ReSpin();
    run_to_stop();
    tap("PrizeReveal");
    tap("CollectButton");
    save("waiting", code);
    ad->loaded = true;
  }
}

}  // namespace
}  // namespace po
