#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/UiText.h"
#include "shell/fps.h"
#include "tests/support/GameWorld.h"

namespace po {
namespace {

// The readout on its own object, run for `frames` frames; returns the text after each frame.
std::vector<std::string> run_readout(double step_seconds, int frames) {
  GameWorld game(engine::WorldDef{.step_seconds = step_seconds});
  engine::Object& o = game.world.create_object("fps");
  auto& text = o.add<engine::UiText>();
  auto& readout = o.add<fps>();
  std::vector<std::string> shown;
  for (int i = 0; i < frames; ++i) {
    game.world.step();
    shown.push_back(text.text);
  }
  EXPECT_GT(readout.deltaTime, 0);
  return shown;
}

// The distinct values in the order they appeared.
std::vector<int> refreshes(const std::vector<std::string>& shown) {
  std::vector<int> values;
  std::string last;
  for (const auto& s : shown) {
    if (s != last)
      values.push_back(std::stoi(s));
    last = s;
  }
  return values;
}

TEST(FrameRate, TheFirstValueIsTenTimesTheRateThenItSettles) {
  for (int rate : {60, 30}) {
    SCOPED_TRACE(rate);
    const auto shown = run_readout(1.0 / rate, rate * 30);
    const auto values = refreshes(shown);
    ASSERT_GE(values.size(), 3u);
    // The average starts at 0 and moves a tenth of the way at each refresh.
    EXPECT_EQ(values[0], 10 * rate);
    EXPECT_EQ(values[1], static_cast<int>(std::ceil(rate / 0.19)));
    EXPECT_EQ(values[2], static_cast<int>(std::ceil(rate / 0.271)));
    for (std::size_t i = 1; i < values.size(); ++i) EXPECT_LE(values[i], values[i - 1]);
    EXPECT_GE(values.back(), rate);
    EXPECT_LE(values.back(), rate + 1);
  }
}

TEST(FrameRate, RefreshesAboutTenTimesASecond) {
  const auto shown = run_readout(1.0 / 60, 60 * 3);
  EXPECT_EQ(shown.front(), "600") << "the first refresh is in the first frame";
  // Each refresh waits a tenth of a second of game time, then the next begins in the frame
  // after: never two within a tenth of a second, and no fewer than eight a second.
  std::vector<int> change_frames{0};
  for (std::size_t i = 1; i < shown.size(); ++i) {
    if (shown[i] != shown[i - 1])
      change_frames.push_back(static_cast<int>(i));
  }
  for (std::size_t i = 1; i < change_frames.size(); ++i) {
    EXPECT_GE(change_frames[i] - change_frames[i - 1], 6);
  }
  EXPECT_GE(change_frames.size(), 24u);
}

TEST(FrameRate, WithoutATextItStillAverages) {
  GameWorld game;
  auto& readout = game.world.create_object("fps").add<fps>();
  game.world.step();
  EXPECT_FLOAT_EQ(readout.deltaTime, 0.1f / 60);
}

}  // namespace
}  // namespace po
