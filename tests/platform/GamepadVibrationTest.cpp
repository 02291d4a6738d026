/*
 * Checks that each Vibrate() call asks for one short rumble while a pad is plugged in and
 * otherwise only logs a skip. FakePads supplies the two callbacks the vibration works through and
 * records every rumble asked for, so the tests can compare that list with the log lines. The last
 * test uses the engine's own pads instead.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/Gamepads.h"
#include "platform/GamepadVibration.h"
#include "platform/MemoryDebugLog.h"

namespace po {
namespace {

// Stands in for the pads: whether one is plugged in, and the rumbles asked of them.
struct FakePads {
  bool plugged = false;
  std::vector<std::pair<float, double>> rumbles;

  // Both callbacks capture this, so the FakePads must stay in place and outlive the
  // GamepadVibration using them; a later change of plugged shows at the next query.
  GamepadVibration::Pads pads() {
    return {[this] { return plugged; },
            [this](float strength, double seconds) { rumbles.emplace_back(strength, seconds); }};
  }
};

TEST(GamepadVibration, APluggedPadRumblesOnceBrieflyPerBuzz) {
  FakePads fake;
  fake.plugged = true;
  MemoryDebugLog log;
  GamepadVibration vibration(fake.pads(), log);

  vibration.Vibrate();
  vibration.Vibrate();

  ASSERT_EQ(fake.rumbles.size(), 2u);
  EXPECT_FLOAT_EQ(fake.rumbles[0].first, 0.8f);
  EXPECT_DOUBLE_EQ(fake.rumbles[0].second, 0.4);
  EXPECT_EQ(log.lines(),
            (std::vector<std::string>{"Vibrate: gamepad rumble", "Vibrate: gamepad rumble"}));
}

TEST(GamepadVibration, WithoutAPadNothingRumblesAndTheSkipIsLogged) {
  FakePads fake;
  MemoryDebugLog log;
  GamepadVibration vibration(fake.pads(), log);

  vibration.Vibrate();
  fake.plugged = true;  // plugged in mid-game: the next buzz finds it
  vibration.Vibrate();

  EXPECT_EQ(fake.rumbles.size(), 1u);
  EXPECT_EQ(log.lines(),
            (std::vector<std::string>{"Vibrate: no gamepad, skipped", "Vibrate: gamepad rumble"}));
}

TEST(GamepadVibration, TheRealPadsWithNonePluggedInAreSkipped) {
  engine::Gamepads pads;
  MemoryDebugLog log;
  GamepadVibration vibration(pads, log);
  vibration.Vibrate();
  EXPECT_EQ(log.lines(), std::vector<std::string>{"Vibrate: no gamepad, skipped"});
}

}  // namespace
}  // namespace po
