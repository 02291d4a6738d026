// The start scene's attract mode: a demo run after 20 idle seconds, ended by any input or by
// its own death, that leaves nothing behind in the store or at the game service.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Behaviour.h"
#include "engine/EventLog.h"
#include "engine/Input.h"
#include "engine/Physics.h"
#include "engine/UiSystem.h"
#include "engine/UiText.h"
#include "engine/World.h"
#include "gameplay/SphereScr.h"
#include "platform/MemoryGameServices.h"
#include "platform/PreferenceStore.h"
#include "scenes/Scenes.h"
#include "services/GetAdds.h"
#include "services/GoogleAdsInitialize.h"
#include "services/PlayGames.h"
#include "shell/AttractMode.h"
#include "state/TagsPrefs.h"
#include "tests/support/GameWorld.h"

namespace po {
namespace {

constexpr double kStep = 1.0 / 60.0;
constexpr int kIdleFrames = 20 * 60;

// The game from its start scene, with the attract mode on, a signed-in game service that keeps
// what it is sent, and the event log kept in memory.
class AttractGame {
 public:
  explicit AttractGame(std::uint64_t seed = 1)
      : events_(lines_), game_(engine::WorldDef{.step_seconds = kStep, .seed = seed}) {
    engine::World& w = world();
    w.set_event_log(&events_);
    w.add_system(ui_);
    w.add_system(physics_);
    w.services().provide(physics_);
    w.services().provide<GameServices>(services_);
    w.services().provide(options_);
    scenes::register_scenes(w);
    w.load_scene(scenes::kStartScene);
  }

  engine::World& world() { return game_.world; }

  // One frame; `feed` plays the back end, filling the frame's input.
  void step(const std::function<void(engine::Input&)>& feed = {}) {
    world().input().begin_frame();
    if (feed)
      feed(world().input());
    world().step();
  }
  void steps(int count) {
    for (int i = 0; i < count; ++i) step();
  }
  // Steps until the demo has started; false when it did not within `frames`.
  bool until_demo(int frames = kIdleFrames + 2) {
    for (int i = 0; i < frames; ++i) {
      step();
      if (world().current_scene() == scenes::kPlayScene)
        return true;
    }
    return false;
  }

  // The frames of the `demo` events with the given state.
  std::vector<std::int64_t> demo_frames(const std::string& state) {
    std::vector<std::int64_t> out;
    std::istringstream in(lines_.str());
    for (std::string line; std::getline(in, line);) {
      const auto e = nlohmann::json::parse(line);
      if (e["event"] == "demo" && e["state"] == state)
        out.push_back(e["frame"]);
    }
    return out;
  }
  int coins_events() const {
    int count = 0;
    std::istringstream in(lines_.str());
    for (std::string line; std::getline(in, line);)
      count += nlohmann::json::parse(line)["event"] == "coins";
    return count;
  }

  engine::Physics physics_;
  engine::UiSystem ui_;
  MemoryGameServices services_;
  scenes::SceneOptions options_{.attract_seconds = 20};
  std::stringstream lines_;
  engine::EventLog events_;
  // Last, so its objects go before everything they use.
  GameWorld game_;
};

TEST(AttractMode, ADemoStartsAfterTwentySecondsWithoutInputAndInputPutsItOff) {
  struct Case {
    const char* what;
    std::function<void(engine::World&)> at_ten_seconds;
    int starts_after;  // frames from the start, or 0 for no demo within a minute
  };
  const Case cases[] = {
      {"nothing", {}, kIdleFrames},
      {"a key", [](engine::World& w) { w.input().press_key(engine::Key::Tab); }, 600 + kIdleFrames},
      {"a pad button", [](engine::World& w) { w.input().press_key(engine::Key::PadEast); },
       600 + kIdleFrames},
      {"a click on nothing",
       [](engine::World& w) {
         w.input().pointer_down({270, 560});
       },
       600 + kIdleFrames},
      // An open panel is someone reading it.
      {"the how-to panel opened",
       [](engine::World& w) {
         for (const auto& o : w.objects())
           if (o->name() == "HowToPlay")
             o->set_active(true);
       },
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AttractGame run;
    run.steps(600);
    run.step([&](engine::Input&) {
      if (c.at_ten_seconds)
        c.at_ten_seconds(run.world());
    });
    // Let go of what was pressed.
    run.step([](engine::Input& input) {
      input.release_key(engine::Key::Tab);
      input.release_key(engine::Key::PadEast);
      input.pointer_up({270, 560});
    });
    const bool started = run.until_demo(3600);
    ASSERT_EQ(started, c.starts_after > 0);
    if (!started)
      continue;
    const auto starts = run.demo_frames("start");
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_NEAR(static_cast<double>(starts[0]), c.starts_after, 2);
    // The demo's play scene: the label, and no buttons that would lead anywhere.
    run.step();
    engine::Object* label = run.world().find("DemoLabel");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->get<engine::UiText>()->text, "Demo");
    EXPECT_NE(run.world().find("DemoHint"), nullptr);
    for (const char* button : {"ButRot", "ButScrLeft", "ButScrRight"})
      EXPECT_EQ(run.world().find(button), nullptr) << button;
    EXPECT_EQ(run.world().find("AddMoney"), nullptr) << "no balance that seems to earn";
  }
}

TEST(AttractMode, AnyKeyClickTouchOrPadButtonEndsTheDemoAtOnce) {
  struct Case {
    const char* what;
    std::function<void(engine::Input&)> press;
  };
  const Case cases[] = {
      {"Escape", [](engine::Input& i) { i.press_key(engine::Key::Escape); }},
      // The autopilot's own keys are the player's too.
      {"Left", [](engine::Input& i) { i.press_key(engine::Key::Left); }},
      {"Enter", [](engine::Input& i) { i.press_key(engine::Key::Return); }},
      {"the pad's south button", [](engine::Input& i) { i.press_key(engine::Key::PadSouth); }},
      {"the pad's Start", [](engine::Input& i) { i.press_key(engine::Key::PadStart); }},
      // Where the start scene's Play button will be a frame later.
      {"a click or touch",
       [](engine::Input& i) {
         i.pointer_down({270, 700});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AttractGame run;
    ASSERT_TRUE(run.until_demo());
    run.steps(120);
    ASSERT_EQ(run.world().current_scene(), scenes::kPlayScene);
    run.step(c.press);
    const std::int64_t pressed_on = run.world().frame() - 1;
    EXPECT_EQ(run.world().current_scene(), scenes::kStartScene);
    EXPECT_EQ(run.demo_frames("end"), std::vector<std::int64_t>{pressed_on});
    // The input that ended the demo does nothing more: the start scene stays, idle again.
    run.step([](engine::Input& i) {
      for (const engine::Key k : {engine::Key::Escape, engine::Key::Left, engine::Key::Return,
                                  engine::Key::PadSouth, engine::Key::PadStart})
        i.release_key(k);
      i.pointer_up({270, 700});
    });
    run.steps(60);
    EXPECT_EQ(run.world().current_scene(), scenes::kStartScene);
    EXPECT_EQ(run.world().find("DemoLabel"), nullptr);
  }
}

TEST(AttractMode, ADemoWritesNothingPostsNothingPaysNothingAndEndsAfterItsDeath) {
  AttractGame g;
  // A player with something to lose.
  PreferenceStore& store = g.game_.memory;
  store.set_int(name_of(TagsPrefs::coin), 500);
  store.set_int(name_of(TagsPrefs::best), 30);
  g.steps(1);
  g.services_.calls.clear();
  g.game_.written_keys.clear();
  GoogleAdsInitialize* ads = GetAdds::Get(g.world());
  ASSERT_NE(ads, nullptr);
  ads->lastWawe = 7;
  const std::string heads = store.get_string(name_of(TagsPrefs::head_status));

  ASSERT_TRUE(g.until_demo());
  const auto* sphere = g.world().find_first<SphereScr>();
  ASSERT_NE(sphere, nullptr);
  // The demo runs until its head is hit, past the first wave's time achievement; two seconds
  // later the start scene is back.
  int frames = 0;
  while (!sphere->detect && frames++ < 60 * 300) g.step();
  ASSERT_TRUE(sphere->detect);
  const std::int64_t died_on = g.world().frame();
  for (int i = 0; i < 180 && g.world().current_scene() != scenes::kStartScene; ++i) g.step();
  ASSERT_EQ(g.world().current_scene(), scenes::kStartScene);
  EXPECT_NEAR(static_cast<double>(g.world().frame() - died_on), 120, 2);
  ASSERT_EQ(g.demo_frames("end").size(), 1u);

  // It earned coins and outlived whole seconds, and none of it reached the store or the service.
  EXPECT_GT(g.coins_events(), 0);
  EXPECT_GT(frames, 25 * 60) << "too short a demo to show much";
  EXPECT_TRUE(g.game_.written_keys.empty()) << g.game_.written_keys.front();
  EXPECT_TRUE(g.services_.calls.empty());
  EXPECT_EQ(store.get_int(name_of(TagsPrefs::coin)), 500);
  EXPECT_EQ(store.get_int(name_of(TagsPrefs::best)), 30);
  EXPECT_FALSE(store.has_key(name_of(TagsPrefs::last)));
  EXPECT_EQ(store.get_string(name_of(TagsPrefs::head_status)), heads);
  EXPECT_EQ(ads->lastWawe, 7);
  EXPECT_EQ(ads->time, 0);

  // What the demo took away is back: the store and the service are the player's again.
  EXPECT_EQ(g.world().services().find<PreferenceStore>(), &g.game_.store);
  EXPECT_EQ(g.world().find_first<PlayGames>()->platform, &g.services_);
  // And the idle time counts afresh.
  ASSERT_TRUE(g.until_demo());
  EXPECT_NEAR(static_cast<double>(g.demo_frames("start")[1] - g.demo_frames("end")[0]), kIdleFrames,
              2);
}

// Writes the moment it is made, as a start-scene object that stores something when the scene
// opens would.
class WritesWhenCreated : public engine::Behaviour {
 public:
  void on_created() override {
    world().services().find<PreferenceStore>()->set_int("opened", 1 + opened_before());
  }

 private:
  int opened_before() { return world().services().find<PreferenceStore>()->get_int("opened"); }
};

TEST(AttractMode, TheStartSceneThatComesBackWritesToThePlayersStoreFromItsFirstHook) {
  AttractGame g;
  g.world().register_scene(scenes::kStartScene, [](engine::World& w) {
    scenes::build_start_scene(w);
    w.create_object("Probe").add<WritesWhenCreated>();
  });
  g.world().load_scene(scenes::kStartScene);
  ASSERT_EQ(g.game_.memory.get_int("opened"), 1);
  ASSERT_TRUE(g.until_demo());
  g.steps(60);
  g.step([](engine::Input& i) { i.press_key(engine::Key::Escape); });
  ASSERT_EQ(g.world().current_scene(), scenes::kStartScene);
  EXPECT_EQ(g.game_.memory.get_int("opened"), 2);
}

}  // namespace
}  // namespace po
