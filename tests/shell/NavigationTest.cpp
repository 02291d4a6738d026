#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/Input.h"
#include "engine/UiButton.h"
#include "engine/UiModal.h"
#include "engine/UiSystem.h"
#include "platform/Application.h"
#include "services/GetAdds.h"
#include "services/GoogleAdsInitialize.h"
#include "shell/CloseSceneESC.h"
#include "shell/GoPlayScn.h"
#include "shell/GoSelectScenes.h"
#include "shell/Reset.h"
#include "shell/Restart.h"
#include "state/TagsEnum.h"
#include "tests/support/GameWorld.h"

namespace po {
namespace {

constexpr engine::Vec2 kButtonCentre{270, 740};

class RecordingApplication : public Application {
 public:
  void Quit() override { ++quits; }
  int quits = 0;
};

// A launch with stand-in scenes: 0 carries the advertising controller, as the start scene does;
// every scene carries one marker object named after its index and whatever the test puts in it
// through `dress`, so a button or key can be there whichever scene is loaded.
class Navigation : public ::testing::Test {
 protected:
  Navigation() {
    game.world.add_system(ui);
    for (int index : {0, 1, 2, 3}) {
      game.world.register_scene(index, [this, index](engine::World& w) {
        if (index == 0 && with_controller) {
          engine::Object& ads = w.create_object("GoogleAds");
          ads.set_tag(std::string(name_of(TagsEnum::Adds)));
          ads.add<GoogleAdsInitialize>();
        }
        w.create_object("scene " + std::to_string(index));
        if (dress)
          dress(w);
        ++builds[index];
      });
    }
  }

  void launch() {
    game.world.load_scene(0);
    game.world.step();
  }

  // A button at the usual place whose click calls `action` on behaviour T.
  template <class T, class Action>
  static T& button(engine::World& w, Action action) {
    engine::Object& o = w.create_object("Button");
    auto& b = o.add<engine::UiButton>();
    b.rect = {kButtonCentre.x, kButtonCentre.y, 200, 80};
    T& target = o.add<T>();
    b.on_click.push_back([&target, action] { (target.*action)(); });
    return target;
  }

  // A tap on the button: down in one frame, up in the next; a scene load waits for the end of
  // the frame of the click.
  void click() {
    engine::Input& input = game.world.input();
    input.begin_frame();
    input.pointer_down(kButtonCentre);
    game.world.step();
    input.begin_frame();
    input.pointer_up(kButtonCentre);
    game.world.step();
  }

  void press(engine::Key key) {
    engine::Input& input = game.world.input();
    input.begin_frame();
    input.press_key(key);
    game.world.step();
    input.begin_frame();
    input.release_key(key);
    game.world.step();
  }

  GoogleAdsInitialize& ads() {
    GoogleAdsInitialize* a = GetAdds::Get(game.world);
    EXPECT_NE(a, nullptr);
    return *a;
  }

  engine::UiSystem ui;
  GameWorld game;
  bool with_controller = true;
  std::function<void(engine::World&)> dress;
  std::map<int, int> builds;
};

TEST_F(Navigation, ThePlayButtonGoesToItsSceneThreeTimesThenAlwaysToThePlayScene) {
  dress = [](engine::World& w) { button<GoPlayScn>(w, &GoPlayScn::Go).sceneId = 3; };
  launch();
  std::vector<int> loaded;
  for (int i = 0; i < 6; ++i) {
    click();
    loaded.push_back(game.world.current_scene());
  }
  EXPECT_EQ(loaded, (std::vector<int>{3, 3, 3, 1, 1, 1}));
  EXPECT_EQ(ads().interadscount, 6) << "the count is never reset";
}

TEST_F(Navigation, ThePlayButtonCountsPressesFromEveryScene) {
  // One press from the start scene, two from the scene it leads to: the fourth press of the
  // app's life goes to the play scene, whichever button it is.
  dress = [](engine::World& w) { button<GoPlayScn>(w, &GoPlayScn::Go).sceneId = 2; };
  launch();
  click();
  click();
  click();
  EXPECT_EQ(game.world.current_scene(), 2);
  click();
  EXPECT_EQ(game.world.current_scene(), 1);
}

TEST_F(Navigation, ThePlayButtonWithoutTheControllerStillLoadsItsScene) {
  with_controller = false;
  dress = [](engine::World& w) { button<GoPlayScn>(w, &GoPlayScn::Go).sceneId = 3; };
  launch();
  for (int i = 0; i < 4; ++i) click();
  EXPECT_EQ(game.world.current_scene(), 3);
  EXPECT_EQ(game.log.lines().size(), 4u);
}

TEST_F(Navigation, ASceneButtonLoadsItsSceneEveryTime) {
  for (int target : {2, 0, 3}) {
    SCOPED_TRACE(target);
    dress = [target](engine::World& w) {
      button<GoSelectScenes>(w, &GoSelectScenes::Go).sceneId = target;
    };
    launch();
    for (int i = 0; i < 4; ++i) {
      click();
      EXPECT_EQ(game.world.current_scene(), target);
    }
  }
  EXPECT_EQ(ads().interadscount, 0) << "only the play button counts";
}

TEST_F(Navigation, RestartStartsAFreshRunInThePlayScene) {
  dress = [](engine::World& w) { button<Restart>(w, &Restart::Rest); };
  launch();
  ads().time = 47;  // seconds a continue would carry over
  click();
  EXPECT_EQ(game.world.current_scene(), 1);
  EXPECT_EQ(ads().time, 0);
  EXPECT_EQ(ads().interadscount, 0);
}

TEST_F(Navigation, RestartWithoutTheControllerStillLoadsThePlayScene) {
  with_controller = false;
  dress = [](engine::World& w) { button<Restart>(w, &Restart::Rest); };
  launch();
  click();
  EXPECT_EQ(game.world.current_scene(), 1);
  EXPECT_EQ(game.log.lines().size(), 1u);
}

TEST_F(Navigation, EscapeLoadsTheSceneSetInAssembly) {
  struct Case {
    int scene_id;
    bool by_setter;
  };
  for (Case c : {Case{0, false}, Case{2, false}, Case{3, true}, Case{0, true}}) {
    SCOPED_TRACE(c.scene_id);
    dress = [c](engine::World& w) {
      engine::Object& o = w.create_object("Back");
      if (c.by_setter)
        o.add<CloseSceneESC>().set_scene_id(c.scene_id);
      else
        o.add<CloseSceneESC>(c.scene_id);
    };
    game.world.load_scene(1);
    game.world.step();
    const int builds_before = builds[c.scene_id];
    press(engine::Key::Escape);
    EXPECT_EQ(game.world.current_scene(), c.scene_id);
    EXPECT_EQ(builds[c.scene_id], builds_before + 1);
  }
}

TEST_F(Navigation, OnlyANewPressOfEscapeLeavesTheScene) {
  dress = [](engine::World& w) { w.create_object("Back").add<CloseSceneESC>(2); };
  game.world.load_scene(3);
  game.world.step();
  for (engine::Key key : {engine::Key::Space, engine::Key::Return, engine::Key::Left}) {
    press(key);
  }
  EXPECT_EQ(game.world.current_scene(), 3);

  // Held down: one load, however long it is held, although the new scene has the key too.
  engine::Input& input = game.world.input();
  input.begin_frame();
  input.press_key(engine::Key::Escape);
  game.world.step();
  for (int i = 0; i < 10; ++i) {
    input.begin_frame();
    game.world.step();
  }
  EXPECT_EQ(game.world.current_scene(), 2);
  EXPECT_EQ(builds[2], 1);
}

TEST_F(Navigation, EscapeInTheStartSceneQuitsTheGame) {
  RecordingApplication app;
  game.world.services().provide<Application>(app);
  dress = [](engine::World& w) {
    w.create_object("Back").add<CloseSceneESC>(CloseSceneESC::kQuitGame);
  };
  launch();
  const int builds_before = builds[0];
  press(engine::Key::Escape);
  EXPECT_EQ(app.quits, 1);
  EXPECT_EQ(game.world.current_scene(), 0);
  EXPECT_EQ(builds[0], builds_before) << "quitting loads no scene";
}

TEST_F(Navigation, EitherBackKeyClosesTheNewestOpenPanelBeforeItLeavesTheScene) {
  RecordingApplication app;
  game.world.services().provide<Application>(app);
  engine::Object* hidden_panel = nullptr;
  int screen_closes = 0;
  dress = [&](engine::World& w) {
    w.create_object("Back").add<CloseSceneESC>(CloseSceneESC::kQuitGame);
    hidden_panel = &w.create_object("Panel");
    hidden_panel->add<engine::UiModal>();
    w.create_object("Screen").add<engine::UiModal>();
    // A closed panel does not count.
    engine::Object& closed = w.create_object("Closed");
    closed.add<engine::UiModal>();
    closed.set_active(false);
  };
  launch();
  // The newest: a screen that closes its own way.
  game.world.find("Screen")->get<engine::UiModal>()->on_close = [&] {
    ++screen_closes;
    game.world.find("Screen")->set_active(false);
  };
  press(engine::Key::Escape);
  EXPECT_EQ(screen_closes, 1);
  EXPECT_TRUE(hidden_panel->active());
  // The pad's east button is the same back key.
  press(engine::Key::PadEast);
  EXPECT_FALSE(hidden_panel->active());
  EXPECT_EQ(app.quits, 0);
  press(engine::Key::PadEast);
  EXPECT_EQ(app.quits, 1);
}

TEST_F(Navigation, EscapeAskingToQuitWithoutAnApplicationIsLoggedAndIgnored) {
  dress = [](engine::World& w) {
    w.create_object("Back").add<CloseSceneESC>(CloseSceneESC::kQuitGame);
  };
  launch();
  press(engine::Key::Escape);
  EXPECT_EQ(game.world.current_scene(), 0);
  ASSERT_EQ(game.log.lines().size(), 1u);
  EXPECT_NE(game.log.lines()[0].find("Escape"), std::string::npos);
}

TEST_F(Navigation, RReloadsTheCurrentScene) {
  dress = [](engine::World& w) { w.create_object("Reset").add<Reset>(); };
  for (int scene : {3, 0}) {
    SCOPED_TRACE(scene);
    game.world.load_scene(scene);
    game.world.step();
    const engine::Object* before = game.world.find("scene " + std::to_string(scene));
    ASSERT_NE(before, nullptr);
    const engine::ObjectId id = before->id();
    const int builds_before = builds[scene];
    press(engine::Key::R);
    EXPECT_EQ(game.world.current_scene(), scene);
    EXPECT_EQ(builds[scene], builds_before + 1);
    EXPECT_NE(game.world.find("scene " + std::to_string(scene))->id(), id) << "a fresh copy";
  }
  // The controller survives the start scene's reload and its newer copy removes itself.
  EXPECT_EQ(game.world.find_all<GoogleAdsInitialize>().size(), 1u);
}

}  // namespace
}  // namespace po
