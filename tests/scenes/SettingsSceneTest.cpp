// The real settings screen: how a player gets there and back, what each control changes, stores,
// applies and tells, and what it looks like while it does.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Audio.h"
#include "engine/EventLog.h"
#include "engine/Object.h"
#include "engine/Physics.h"
#include "engine/UiButton.h"
#include "engine/UiPanel.h"
#include "engine/UiSystem.h"
#include "engine/UiText.h"
#include "engine/World.h"
#include "platform/CatalogueLocalisation.h"
#include "platform/MemoryNotifications.h"
#include "platform/SettingsFile.h"
#include "scenes/Scenes.h"
#include "services/NotificationsControl.h"
#include "tests/support/GameWorld.h"
#include "tests/support/UiPress.h"

namespace po {
namespace {

namespace fs = std::filesystem;

// The translations come from the build's output folder, so the language tests need that folder to
// be built before they run.
const fs::path kCompiled = fs::path(PO_TEST_BINARY_DIR) / "assets/translations";

class SettingsScene : public ::testing::Test {
 protected:
  // All services and systems are in place before the start scene loads. Each test therefore begins
  // on the start scene, one frame in, with that load already in the event log.
  SettingsScene() {
    world.set_event_log(&events);
    world.add_system(ui);
    world.add_system(physics);
    world.services().provide(physics);
    world.services().provide(audio);
    world.services().provide(settings);
    world.services().provide<Notifications>(reminders);
    // Turns each change the localisation reports into a "language" event, which is what the
    // language test counts.
    localisation.on_change = [this](const std::string& code) {
      world.emit("language", {{"code", code}});
    };
    world.services().provide<Localisation>(localisation);
    world.services().provide(localisation);
    scenes::register_scenes(world);
    world.load_scene(scenes::kStartScene);
    step();
  }
  // The world is cleared in the destructor's body, while every member is still alive. Left to
  // member destruction it would go too late: events, localisation, reminders and settings are
  // declared after game and so are destroyed before the world it holds.
  ~SettingsScene() override {
    world.clear();
    fs::remove_all(folder);
  }

  void step() {
    world.input().begin_frame();
    world.step();
  }
  void run(int frames) {
    for (int i = 0; i < frames; ++i) step();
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
  // Reads the whole log again on each call, one JSON object per line, and returns the matching
  // events oldest first. Counts therefore run from the fixture's start, not from the last call.
  // The ordered type keeps the keys as written, so a dump can be compared as text.
  std::vector<nlohmann::ordered_json> named(std::string_view event) const {
    std::vector<nlohmann::ordered_json> out;
    std::istringstream lines(log_text.str());
    for (std::string line; std::getline(lines, line);) {
      nlohmann::ordered_json e = nlohmann::ordered_json::parse(line);
      if (e["event"] == event)
        out.push_back(e);
    }
    return out;
  }
  std::string text_of(std::string_view name) const {
    const engine::Object* o = world.find(name);
    return o ? o->get<engine::UiText>()->text : "<none>";
  }
  void open_settings() {
    tap("SettingsButton");
    ASSERT_EQ(world.current_scene(), scenes::kSettingsScene);
  }

  engine::Physics physics;
  engine::UiSystem ui;
  // No sound device is opened; the tests read only the levels that the settings put on the audio.
  engine::Audio audio{engine::Audio::Def{.open_device = false}};
  // The process id and the test's name keep tests that run at the same time out of each other's
  // settings file. Members are initialised in the order declared, so folder and game must stay
  // above settings, which uses both.
  fs::path folder = fs::temp_directory_path() /
                    ("po-settings-scene-" + std::to_string(::getpid()) + "-" +
                     std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
  GameWorld game;
  SettingsFile settings{{.path = folder / "settings.toml"}, game.log};
  // The clock stands still: every call gives the same instant, so nothing here depends on when the
  // test runs.
  MemoryNotifications reminders{[] {
    return std::chrono::sys_seconds{std::chrono::sys_days{std::chrono::year{2026} / 10 / 31}};
  }};
  CatalogueLocalisation localisation{kCompiled, game.log};
  engine::World& world = game.world;
  std::ostringstream log_text;
  // Writes into log_text, which must be declared first so that it exists before the log and
  // outlives it.
  engine::EventLog events{log_text};
};

TEST_F(SettingsScene, TheGearOpensItAndBackOrEitherBackKeyLeadsHome) {
  // Three ways out, each from a fresh visit: 0 taps the button, 1 presses Escape, 2 presses the
  // pad's east button.
  for (int way = 0; way < 3; ++way) {
    SCOPED_TRACE(way);
    open_settings();
    if (way == 0)
      tap("BackButton");
    else
      key(way == 1 ? engine::Key::Escape : engine::Key::PadEast);
    EXPECT_EQ(world.current_scene(), scenes::kStartScene);
  }
  EXPECT_EQ(named("scene_loaded").back()["index"], 0);
}

TEST_F(SettingsScene, TheVolumeButtonsStepByTenStopAtTheEndsAndReachTheAudioAtOnce) {
  open_settings();
  EXPECT_EQ(text_of("MusicPercent"), "100 %");
  tap("MusicUp");
  EXPECT_TRUE(named("setting").empty()) << "already at 100 %: nothing changes";
  for (int i = 0; i < 3; ++i) tap("MusicDown");
  EXPECT_EQ(settings.settings().music_volume, 70);
  EXPECT_FLOAT_EQ(audio.music_level(), 0.7f);
  EXPECT_EQ(text_of("MusicPercent"), "70 %");
  // Two taps more than needed: from 100 the tenth reaches 0, and the last two must neither go
  // below it nor log an event.
  for (int i = 0; i < 12; ++i) tap("EffectsDown");
  EXPECT_EQ(settings.settings().effects_volume, 0);
  EXPECT_FLOAT_EQ(audio.effects_level(), 0);
  EXPECT_EQ(settings.settings().music_volume, 70) << "each row has its own level";

  const std::vector<nlohmann::ordered_json> told = named("setting");
  ASSERT_EQ(told.size(), 13u) << "three music steps, ten effects steps, none past the end";
  // The frame number is copied from the event itself, as its value does not matter here;
  // everything else, key order included, must match exactly. The first step down from 100 gives
  // 90.
  EXPECT_EQ(told[0].dump(), R"({"frame":)" + told[0]["frame"].dump() +
                                R"(,"event":"setting","name":"music","value":90})");
  EXPECT_EQ(told[12]["name"], "effects");
  EXPECT_EQ(told[12]["value"], 0);

  // The bar slides to 70 % of its track.
  run(30);
  const auto* track = world.find("MusicTrack")->get<engine::UiPanel>();
  const auto* meter = world.find("MusicMeter")->get<engine::UiPanel>();
  // A panel's x is its centre, so the left end is x - width / 2. As the bar shrinks, its centre
  // has to move left too for that end to stay put.
  EXPECT_FLOAT_EQ(meter->rect.width, track->rect.width * 0.7f);
  EXPECT_FLOAT_EQ(meter->rect.x - meter->rect.width / 2, track->rect.x - track->rect.width / 2)
      << "the bar grows from the track's left end";

  // Stored in the file: the next launch starts at these levels.
  MemoryDebugLog log;
  // A second reader opens the same path while the first is still alive, so the levels must already
  // have been written by then, not saved on closing.
  const SettingsFile again({.path = folder / "settings.toml"}, log);
  EXPECT_EQ(again.settings().music_volume, 70);
  EXPECT_EQ(again.settings().effects_volume, 0);
}

TEST_F(SettingsScene, EachSwitchFlipsStoresTellsAndSlidesItsKnob) {
  open_settings();
  struct Case {
    const char* object;
    const char* name;
    bool on_after;
  };
  // The last column is the state after one tap, so shake and reminders start on and flashing
  // starts off.
  const Case cases[] = {
      {"Shake", "shake", false}, {"Flashing", "flashing", true}, {"Reminders", "reminders", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string object = c.object;
    // This pointer is used again after the tap and the slide, which works only as long as flipping
    // a switch does not rebuild the scene.
    const auto* knob = world.find(object + "Knob")->get<engine::UiPanel>();
    const float before = knob->rect.x;
    tap(object + "Switch");
    const nlohmann::ordered_json told = named("switch").back();
    EXPECT_EQ(told["name"], c.name);
    EXPECT_EQ(told["on"], c.on_after);
    EXPECT_EQ(text_of(object + "State"), c.on_after ? "On" : "Off");
    // Read right after the tap, when the slide should still be under way; twenty frames later the
    // knob has to be somewhere else.
    const float moving = knob->rect.x;
    run(20);
    const float after = knob->rect.x;
    EXPECT_NE(moving, after) << "the knob slides rather than jumps";
    EXPECT_EQ(after > before, c.on_after) << "on is to the right";
  }
  EXPECT_FALSE(settings.settings().screen_shake);
  // The flashing switch counts the other way from its name: on means that flashing is reduced.
  EXPECT_TRUE(settings.settings().reduced_flashing);
  EXPECT_FALSE(settings.settings().reminders);
  EXPECT_EQ(named("switch").size(), 3u);
}

TEST_F(SettingsScene, RemindersOffCancelsWhatIsScheduledAndSchedulesNothingUntilOn) {
  // Found on the start scene but still called after the settings scene has opened, so the control
  // has to outlive the scene change.
  auto* control = world.find_first<NotificationsControl>();
  ASSERT_NE(control, nullptr);
  control->AddNotifications(60, "Gift", "Ready", "notifications_gift_id");
  // AddNotifications keeps the id of what it scheduled under the key passed last; 0 there means
  // that nothing is scheduled.
  const int gift = game.memory.get_int("notifications_gift_id");
  ASSERT_NE(gift, 0);
  open_settings();

  tap("RemindersSwitch");
  EXPECT_EQ(reminders.status(gift), Notifications::Status::kUnavailable);
  const std::vector<nlohmann::ordered_json> told = named("notification");
  ASSERT_FALSE(told.empty());
  EXPECT_EQ(told.back()["id"], gift);
  EXPECT_EQ(told.back()["stage"], "cancelled");
  control->AddNotifications(60, "Gift", "Ready", "notifications_gift_id");
  EXPECT_EQ(game.memory.get_int("notifications_gift_id"), 0) << "off schedules nothing";

  tap("RemindersSwitch");
  control->AddNotifications(60, "Gift", "Ready", "notifications_gift_id");
  EXPECT_NE(game.memory.get_int("notifications_gift_id"), 0) << "on again, they come back";
}

TEST_F(SettingsScene, ALanguageChangeStoresItTellsItAndShowsTheScreenInIt) {
  open_settings();
  EXPECT_EQ(text_of("LanguageName"), "System");
  EXPECT_EQ(localisation.language(), "en");
  // System, English (the same texts: no reload), Deutsch.
  tap("LanguageNext");
  EXPECT_EQ(text_of("LanguageName"), "English");
  // The choice has moved from System to English, but the language in use was "en" already, so no
  // change is reported.
  EXPECT_TRUE(named("language").empty());
  tap("LanguageNext");
  EXPECT_EQ(settings.settings().language, "de");
  ASSERT_EQ(named("language").size(), 1u);
  EXPECT_EQ(named("language")[0]["code"], "de");
  EXPECT_EQ(named("scene_loaded").back()["index"], scenes::kSettingsScene)
      << "the screen is built again";
  EXPECT_EQ(text_of("LanguageName"), "Deutsch");
  EXPECT_EQ(text_of("MusicLabel"), "Musik");
  EXPECT_EQ(text_of("ShakeState"), "An");

  // Back past System the list wraps round to the last language, shown in its own name.
  tap("LanguagePrev");
  tap("LanguagePrev");
  // Two presses back from Deutsch: the first gives English, the second System.
  EXPECT_EQ(settings.settings().language, "");
  tap("LanguagePrev");
  EXPECT_EQ(text_of("LanguageName"), "Русский");
  EXPECT_EQ(text_of("MusicLabel"), "Музыка");
}

TEST_F(SettingsScene, TheKeysWalkEveryControlRowByRowAndPressTheFocusedOne) {
  open_settings();
  std::string walk;
  // Ten controls and eleven presses: the first only shows the ring on Back, the next nine visit
  // the rest, and the last wraps round to Back.
  for (int i = 0; i < 11; ++i) {
    key(engine::Key::Down);
    walk += ring() + " ";
  }
  EXPECT_EQ(walk,
            "BackButton MusicDown MusicUp EffectsDown EffectsUp ShakeSwitch FlashingSwitch "
            "RemindersSwitch LanguagePrev LanguageNext BackButton ");
  key(engine::Key::Down);
  key(engine::Key::Down);
  ASSERT_EQ(ring(), "MusicUp");
  // Left moves within the row, from MusicUp to MusicDown, so Return takes the volume from 100 to
  // 90.
  key(engine::Key::Left);
  key(engine::Key::Return);
  EXPECT_EQ(settings.settings().music_volume, 90);
}

TEST_F(SettingsScene, ALanguageChangedWithTheKeysKeepsTheFocusOnTheArrowPressed) {
  open_settings();
  // The first press shows the ring on Back and nine more reach LanguageNext, the tenth control.
  for (int i = 0; i < 10; ++i) key(engine::Key::Down);
  ASSERT_EQ(ring(), "LanguageNext");
  key(engine::Key::Return);  // English: the same texts, no reload
  key(engine::Key::Return);  // Deutsch: the screen is built again
  ASSERT_EQ(settings.settings().language, "de");
  // The reload has replaced the button that was pressed, so the focus must have been carried over
  // to the new one.
  EXPECT_EQ(ring(), "LanguageNext");
  key(engine::Key::Left);
  EXPECT_EQ(ring(), "LanguagePrev");
  key(engine::Key::Return);
  ASSERT_EQ(settings.settings().language, "en");
  // Going from Deutsch back to English changes the texts again, so the focus has to be kept for
  // this arrow as well.
  EXPECT_EQ(ring(), "LanguagePrev");
  // Leaving and coming back is a new visit: the focus starts on Back again.
  key(engine::Key::Escape);
  ASSERT_EQ(world.current_scene(), scenes::kStartScene);
  tap("SettingsButton");
  key(engine::Key::Down);
  EXPECT_EQ(ring(), "BackButton");
}

}  // namespace
}  // namespace po
