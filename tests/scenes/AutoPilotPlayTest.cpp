// The autopilot in the real play scene: it steers through the arrow keys, on its own beat, and
// never draws on the run's random source.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/Input.h"
#include "engine/Physics.h"
#include "engine/Random.h"
#include "engine/UiSystem.h"
#include "engine/World.h"
#include "gameplay/AutoPilot.h"
#include "gameplay/RotatorCsr.h"
#include "gameplay/SphereScr.h"
#include "scenes/Scenes.h"
#include "tests/support/GameWorld.h"

namespace po {
namespace {

constexpr double kStep = 1.0 / 60.0;

// A fresh store, the start scene's survivors, then the play scene, with `pilot` as a system.
class PilotedRun {
 public:
  PilotedRun(std::uint64_t seed, AutoPilot* pilot)
      : game_(engine::WorldDef{.step_seconds = kStep, .seed = seed}) {
    engine::World& w = world();
    w.add_system(ui_);
    w.add_system(physics_);
    if (pilot)
      w.add_system(*pilot);
    w.services().provide(physics_);
    scenes::register_scenes(w);
    w.load_scene(scenes::kStartScene);
    w.step();
    w.load_scene(scenes::kPlayScene);
  }

  engine::World& world() { return game_.world; }
  // One frame, its input starting afresh as a back end's does.
  void step() {
    world().input().begin_frame();
    world().step();
  }

 private:
  engine::Physics physics_;
  engine::UiSystem ui_;
  GameWorld game_;
};

TEST(AutoPilotPlay, PressesAnArrowKeyTheRotorReadsOnlyWhenALookIsDue) {
  struct Case {
    AutoPilotDef def;
    double shortest_gap;  // seconds between two presses, at least
    bool on_the_beat;     // every press a whole number of reaction times after the first
  };
  for (const Case& c : {Case{{.reaction_seconds = 0.5, .imprecision = 0}, 0.5, true},
                        Case{{.reaction_seconds = 0.3, .imprecision = 0.2}, 0.24, false}}) {
    SCOPED_TRACE(c.def.reaction_seconds);
    AutoPilot pilot(c.def);
    PilotedRun run(5, &pilot);
    auto* rotor = run.world().find_first<RotatorCsr>();
    ASSERT_NE(rotor, nullptr);
    std::vector<std::int64_t> pressed_on;
    for (int frame = 0; frame < 600 && !pilot.hit(); ++frame) {
      run.step();
      const std::optional<engine::Key> key = pilot.pressed();
      if (!key)
        continue;
      pressed_on.push_back(run.world().frame());
      // The key went down in this frame's input, and the rotor took it as a player's.
      EXPECT_TRUE(run.world().input().key_went_down(*key));
      EXPECT_FALSE(run.world().input().key_held(*key));
      EXPECT_FALSE(rotor->stop);
      EXPECT_EQ(rotor->state, *key == engine::Key::Left ? -1 : 1);
    }
    // The first look comes on the scene's first frame, and sets the standing head off.
    ASSERT_GE(pressed_on.size(), 3u);
    EXPECT_EQ(pressed_on.front(), 2);
    for (std::size_t i = 1; i < pressed_on.size(); ++i) {
      const double gap = static_cast<double>(pressed_on[i] - pressed_on[i - 1]) * kStep;
      EXPECT_GE(gap, c.shortest_gap - 1e-9);
      if (c.on_the_beat) {
        const double beats = gap / c.def.reaction_seconds;
        EXPECT_NEAR(beats, std::round(beats), 1e-6)
            << "pressed off the beat at frame " << pressed_on[i];
      }
    }
  }
}

TEST(AutoPilotPlay, ALookDrawsOnlyOnTheCosmeticRandomSource) {
  // Nobody steers this run: its draws are the spawner's alone, and the head soon dies.
  PilotedRun run(11, nullptr);
  const auto* sphere = run.world().find_first<SphereScr>();
  ASSERT_NE(sphere, nullptr);
  int looked = 0;
  for (int frame = 0; frame < 600 && !sphere->detect; ++frame) {
    run.step();
    if (frame % 20 != 19 || sphere->detect)
      continue;
    // A fresh pilot looks at once.
    AutoPilot pilot({.reaction_seconds = 0.3, .imprecision = 0.2});
    engine::Random gameplay = run.world().random();
    engine::Random cosmetic = run.world().cosmetic_random();
    pilot.input_phase(run.world());
    ASSERT_TRUE(pilot.playing());
    ++looked;
    EXPECT_EQ(run.world().random().next_u64(), gameplay.next_u64()) << "frame " << frame;
    // Its imprecision came from here: the cosmetic source moved on.
    EXPECT_NE(run.world().cosmetic_random().next_u64(), cosmetic.next_u64()) << "frame " << frame;
  }
  EXPECT_GE(looked, 3);
  // Once the head is hit, a look finds nothing to steer, and presses nothing.
  while (!sphere->detect) run.step();
  AutoPilot late{AutoPilotDef{}};
  late.input_phase(run.world());
  EXPECT_TRUE(late.hit());
  EXPECT_FALSE(late.playing());
  EXPECT_FALSE(late.pressed());
}

}  // namespace
}  // namespace po
