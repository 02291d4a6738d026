// The sound and vibration switches: what a press stores, what it changes and what it shows.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Audio.h"
#include "engine/EventLog.h"
#include "engine/Object.h"
#include "engine/UiImage.h"
#include "engine/World.h"
#include "platform/Vibration.h"
#include "shell/OnOffSound.h"
#include "shell/VibrOnOff.h"
#include "tests/support/GameWorld.h"

namespace po {
namespace {

// Stands in for the device's vibration and counts the calls, so a test can tell one buzz from none
// or two.
class CountingVibration final : public Vibration {
 public:
  void Vibrate() override { ++buzzes; }
  int buzzes = 0;
};

class Switches : public ::testing::Test {
 protected:
  // The services and the log are in place before make creates a switch, so they are there from its
  // first frame. Vibration is named explicitly to register the counter under the interface's type
  // instead of its own.
  Switches() {
    game.world.services().provide(audio);
    game.world.services().provide<Vibration>(vibration);
    game.world.set_event_log(&log);
  }

  // A switch button as the start scene makes it: its image is the scene's "on" picture.
  template <class Switch>
  Switch& make(const std::string& key, const std::string& stored) {
    // The stored text and the switch's fields are set before the one frame that starts it. The key
    // is written through the store, so the list of written keys is cleared afterwards and holds
    // only what a press writes. The image pointer moves to the newest switch on each call.
    game.store.set_string(key, stored);
    engine::Object& o = game.world.create_object(key + "Switch");
    image = &o.add<engine::UiImage>();
    image->sprite = "scene.svg";
    auto& s = o.add<Switch>();
    s.prefs = key;
    s.onSprite = "on.svg";
    s.offSprite = "off.svg";
    game.run(1);
    game.written_keys.clear();
    return s;
  }

  // Reads the whole log text as one JSON object per line and keeps the switch events in order.
  // Nothing empties the log, so the result covers every press since the test began.
  std::vector<std::string> switch_events() {
    std::vector<std::string> found;
    std::istringstream lines(out.str());
    std::string line;
    while (std::getline(lines, line)) {
      const auto e = nlohmann::json::parse(line);
      if (e["event"] == "switch")
        found.push_back(e["name"].get<std::string>() + (e["on"].get<bool>() ? " on" : " off"));
    }
    return found;
  }

  // Members are destroyed in reverse order, so the game goes first, while the stream, log, audio
  // and vibration given to it still exist.
  std::ostringstream out;
  engine::EventLog log{out};
  engine::Audio audio{engine::Audio::Def{.open_device = false}};
  CountingVibration vibration;
  engine::UiImage* image = nullptr;
  GameWorld game;
};

TEST_F(Switches, TheSoundSwitchTurnsTheStoredTextTheMasterVolumeAndTheImageBothWays) {
  auto& sound = make<OnOffSound>("sound", "on");
  // The start alone replaces the scene's picture with the one for the stored text, before any
  // press.
  EXPECT_EQ(image->sprite, "on.svg");

  sound.Ssw();
  EXPECT_EQ(game.store.get_string("sound"), "off");
  EXPECT_EQ(audio.master_volume(), 0);
  EXPECT_EQ(image->sprite, "off.svg");

  sound.Ssw();
  EXPECT_EQ(game.store.get_string("sound"), "on");
  EXPECT_EQ(audio.master_volume(), 1);
  EXPECT_EQ(image->sprite, "on.svg");
  // One write per press, and none for any other key.
  EXPECT_EQ(game.written_keys, (std::vector<std::string>{"sound", "sound"}));
  EXPECT_EQ(switch_events(), (std::vector<std::string>{"sound off", "sound on"}));
}

TEST_F(Switches, TheVibrationSwitchChangesOnlyItsTextAndImageAndBuzzesWhenTurnedOn) {
  // A volume that is neither 0 nor 1 shows up any interference, since the sound switch sets
  // exactly those two values.
  audio.set_master_volume(0.4f);
  auto& vibr = make<VibrOnOff>("vibr", "off");
  EXPECT_EQ(image->sprite, "off.svg");

  vibr.Ssw();
  EXPECT_EQ(game.store.get_string("vibr"), "on");
  EXPECT_EQ(image->sprite, "on.svg");
  EXPECT_EQ(vibration.buzzes, 1) << "turning it on is felt";
  vibr.Ssw();
  EXPECT_EQ(game.store.get_string("vibr"), "off");
  EXPECT_EQ(image->sprite, "off.svg");
  EXPECT_EQ(vibration.buzzes, 1);

  EXPECT_FLOAT_EQ(audio.master_volume(), 0.4f);
  EXPECT_EQ(game.written_keys, (std::vector<std::string>{"vibr", "vibr"}));
  EXPECT_EQ(switch_events(), (std::vector<std::string>{"vibr on", "vibr off"}));
}

TEST_F(Switches, AStoredTextOtherThanOnOrOffIsLeftAloneWithTheScenesImage) {
  // The match is exact and minds upper and lower case, so "On" is as unknown as an empty text.
  for (const char* stored : {"", "On", "yes"}) {
    SCOPED_TRACE(stored);
    audio.set_master_volume(0.7f);
    make<OnOffSound>("sound", stored).Ssw();
    EXPECT_EQ(image->sprite, "scene.svg");
    EXPECT_FLOAT_EQ(audio.master_volume(), 0.7f);
    EXPECT_TRUE(game.written_keys.empty());
    make<VibrOnOff>("vibr", stored).Ssw();
    EXPECT_EQ(image->sprite, "scene.svg");
    EXPECT_TRUE(game.written_keys.empty());
  }
  // Covers all six presses of the loop, two for each stored text.
  EXPECT_TRUE(switch_events().empty());
  EXPECT_EQ(vibration.buzzes, 0);
}

}  // namespace
}  // namespace po
