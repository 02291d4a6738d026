#include <gtest/gtest.h>

#include <array>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/EventLog.h"
#include "engine/Physics.h"
#include "engine/RigidBody.h"
#include "gameplay/DestroObj.h"
#include "gameplay/GameControll.h"
#include "gameplay/SphereScr.h"
#include "gameplay/TimerScr.h"
#include "services/GoogleAdsInitialize.h"
#include "tests/support/GameWorld.h"

namespace po {
namespace {

constexpr std::array<float, 5> kLaneX{-1.54f, -0.77f, 0, 0.77f, 1.54f};
// Template names by index, as the spawner's list holds them: the pickups, then the nine waves.
const std::array<std::string, 13> kNames{"coin",   "bomb",   "star",  "snow",  "wave4",
                                         "wave5",  "wave6",  "wave7", "wave8", "wave9",
                                         "wave10", "wave11", "wave12"};
const std::array<std::string, 13> kTags{"coin",  "bomb",  "star",  "snow",  "block",
                                        "block", "block", "block", "block", "block",
                                        "block", "block", "block"};

struct Spawned {
  std::int64_t frame;
  std::string name;
  int lane;
  int wave;
  int seconds;
};

// A play scene reduced to what the spawner touches: the advertising controller, the timer
// (held, so the seconds stay as set), the hazard container and the head's handler. Templates
// are weightless boxes named after their index.
struct PlayArea {
  explicit PlayArea(std::uint64_t seed = 1) : game(engine::WorldDef{.seed = seed}) {
    game.world.add_system(physics);
    game.world.services().provide(physics);
    game.world.set_event_log(&events);

    engine::Object& ads_object = game.world.create_object("GoogleAds");
    ads_object.set_tag("Adds");
    ads = &ads_object.add<GoogleAdsInitialize>();
    timer = &game.world.create_object("Timer").add<TimerScr>();
    block_main = &game.world.create_object("BlockMain");
    sphere = &game.world.create_object("Sphere").add<SphereScr>();

    spawner = &game.world.create_object("GameControll").add<GameControll>();
    for (std::size_t i = 0; i < kNames.size(); ++i) {
      spawner->enemys.push_back([i](engine::World& w) -> engine::Object& {
        engine::Object& made = w.create_object(kNames[i]);
        made.set_tag(kTags[i]);
        made.set_local_position({5, 5});
        made.add<engine::RigidBody>().gravity_scale = 0;
        return made;
      });
    }
    spawner->blockMain = block_main;
    spawner->timerScr = timer;
    spawner->sphereScr = sphere;
  }
  ~PlayArea() { game.world.remove_system(physics); }

  void run(int frames) { game.run(frames); }

  std::vector<Spawned> spawned() const {
    std::vector<Spawned> out;
    std::istringstream lines(log.str());
    for (std::string line; std::getline(lines, line);) {
      const auto e = nlohmann::json::parse(line);
      if (e["event"] == "spawn")
        out.push_back({e["frame"], e["template"], e["lane"], e["wave"], e["seconds"]});
    }
    return out;
  }

  std::ostringstream log;
  engine::EventLog events{log};
  engine::Physics physics;
  GameWorld game;
  GoogleAdsInitialize* ads = nullptr;
  TimerScr* timer = nullptr;
  engine::Object* block_main = nullptr;
  SphereScr* sphere = nullptr;
  GameControll* spawner = nullptr;
};

class Spawner : public ::testing::Test {
 protected:
  explicit Spawner(std::uint64_t seed = 1)
      : area(seed), ads(area.ads), timer(area.timer), spawner(area.spawner) {}

  void run(int frames) { area.run(frames); }
  std::vector<Spawned> spawned() const { return area.spawned(); }

  PlayArea area;
  GoogleAdsInitialize* ads;
  TimerScr* timer;
  GameControll* spawner;
};

TEST_F(Spawner, DropsTheFirstObjectInItsStartingFrameAndOneEveryFourFifthsOfASecond) {
  run(48 * 3 + 1);
  const auto s = spawned();
  ASSERT_EQ(s.size(), 4u);
  EXPECT_EQ(s[0].frame, 0);
  EXPECT_EQ(s[1].frame, 48);
  EXPECT_EQ(s[2].frame, 96);
  EXPECT_EQ(s[3].frame, 144);
  EXPECT_NE(spawner->spblock, 0u);
}

TEST_F(Spawner, EachObjectFallsFromItsLaneUnderTheContainerOnLayerNine) {
  run(1);
  const auto s = spawned();
  ASSERT_EQ(s.size(), 1u);
  ASSERT_EQ(area.block_main->children().size(), 1u);
  engine::Object& made = *area.block_main->children().front();
  EXPECT_EQ(made.name(), s[0].name);
  EXPECT_EQ(made.layer(), 9);
  EXPECT_NE(made.get<DestroObj>(), nullptr);
  // One frame of falling at 1 unit/s from the lane's top.
  EXPECT_NEAR(made.world_position().x, kLaneX[static_cast<std::size_t>(s[0].lane)], 1e-5f);
  EXPECT_NEAR(made.world_position().y, 6 - 1.0f / 60, 1e-4f);
  EXPECT_NEAR(made.get<engine::RigidBody>()->velocity().y, -1, 1e-5f);
}

TEST_F(Spawner, AfterBloTheNextStepCreatesNothingAndClearsItsHandle) {
  run(49);  // the drops of frames 0 and 48
  spawner->blo = true;
  run(48 * 3);
  EXPECT_EQ(spawned().size(), 2u);
  EXPECT_EQ(spawner->spblock, 0u);

  // The snowflake's way back: release, then a new sequence drops at once.
  spawner->blo = false;
  spawner->Spawn();
  EXPECT_EQ(spawned().size(), 3u);
  EXPECT_NE(spawner->spblock, 0u);
}

TEST_F(Spawner, SpawnWhileBlockedEndsAtOnce) {
  spawner->blo = true;
  run(100);
  EXPECT_TRUE(spawned().empty());
  EXPECT_EQ(spawner->spblock, 0u);
}

class SpawnerSeeds : public Spawner, public ::testing::WithParamInterface<int> {
 protected:
  SpawnerSeeds() : Spawner(static_cast<std::uint64_t>(GetParam())) {}
};

TEST_P(SpawnerSeeds, TheFirstLaneIsNeverZeroAndNoLaneComesTwiceInARow) {
  run(48 * 30);
  const auto s = spawned();
  ASSERT_EQ(s.size(), 30u);
  EXPECT_NE(s[0].lane, 0);
  std::set<int> lanes;
  for (std::size_t i = 0; i < s.size(); ++i) {
    lanes.insert(s[i].lane);
    if (i > 0) {
      EXPECT_NE(s[i].lane, s[i - 1].lane) << "drop " << i;
    }
  }
  EXPECT_EQ(lanes.size(), 5u) << "every lane is used";
}

INSTANTIATE_TEST_SUITE_P(Seeds, SpawnerSeeds, ::testing::Range(1, 13));

struct WaveCase {
  int time;       // the carried start time of the run
  int wave;       // expected wave; 0: drawn 4..12
  int last_wawe;  // what the continue offer reads
};

class SpawnerWaves : public Spawner, public ::testing::WithParamInterface<WaveCase> {};

TEST_P(SpawnerWaves, TheSurvivalTimePicksTheWaveAndTheRecordedWave) {
  const WaveCase c = GetParam();
  ads->time = c.time;
  run(48 * 39 + 1);  // 40 drops; the timer is held, so all at the same seconds
  EXPECT_EQ(timer->seconds, c.time);
  const auto s = spawned();
  ASSERT_EQ(s.size(), 40u);
  std::set<int> waves;
  for (const auto& one : s) {
    waves.insert(one.wave);
    EXPECT_EQ(one.seconds, c.time);
    // A pickup may take the hazard's place; otherwise the hazard is the wave's own.
    const bool pickup =
        one.name == "coin" || one.name == "bomb" || one.name == "star" || one.name == "snow";
    if (!pickup) {
      EXPECT_EQ(one.name, "wave" + std::to_string(one.wave));
    }
  }
  if (c.wave != 0) {
    EXPECT_EQ(waves, std::set<int>{c.wave});
  } else {
    EXPECT_GT(waves.size(), 3u) << "drawn anew at each step";
    EXPECT_GE(*waves.begin(), 4);
    EXPECT_LE(*waves.rbegin(), 12);
  }
  EXPECT_EQ(ads->lastWawe, c.last_wawe);
}

INSTANTIATE_TEST_SUITE_P(Times, SpawnerWaves,
                         ::testing::Values(WaveCase{0, 4, 4}, WaveCase{19, 4, 4},
                                           WaveCase{20, 5, 5}, WaveCase{40, 6, 6},
                                           WaveCase{179, 12, 12}, WaveCase{180, 0, 1000},
                                           WaveCase{500, 0, 1000}),
                         [](const ::testing::TestParamInfo<WaveCase>& p) {
                           return "At" + std::to_string(p.param.time) + "s";
                         });

// The same seed drops the same sequence; with a pickup of one kind already falling, or its
// power-up running, exactly that kind's drops turn into coins and nothing else changes.
struct VetoCase {
  std::string kind;
  bool by_power_up;  // false: a pickup of that kind is already falling
};

std::vector<Spawned> drops(const VetoCase* veto) {
  PlayArea area;
  // Fast drops over many steps, so that each kind is offered several times.
  area.spawner->resp_time = 0.1f;
  if (veto && !veto->by_power_up) {
    // Stays in the container: it has no DestroObj and nothing moves it.
    area.game.world.create_object("falling", area.block_main).set_tag(veto->kind);
  }
  if (veto && veto->by_power_up) {
    if (veto->kind == "bomb")
      area.sphere->BombActive(true);
    if (veto->kind == "star")
      area.sphere->StarActive(true);
    if (veto->kind == "snow")
      area.sphere->SnowActive(true);
  }
  area.run(6 * 300);
  return area.spawned();
}

class SpawnerVeto : public ::testing::TestWithParam<VetoCase> {};

TEST_P(SpawnerVeto, APickupThatMayNotFallBecomesACoin) {
  const VetoCase veto = GetParam();
  const auto free = drops(nullptr);
  const auto held = drops(&veto);
  ASSERT_EQ(free.size(), held.size());
  int offered = 0;
  for (std::size_t i = 0; i < free.size(); ++i) {
    EXPECT_EQ(held[i].lane, free[i].lane);
    if (free[i].name == veto.kind) {
      ++offered;
      EXPECT_EQ(held[i].name, "coin") << "drop " << i;
    } else {
      EXPECT_EQ(held[i].name, free[i].name) << "drop " << i;
    }
  }
  ASSERT_GT(offered, 0) << "the seed must offer a " << veto.kind;
}

INSTANTIATE_TEST_SUITE_P(Kinds, SpawnerVeto,
                         ::testing::Values(VetoCase{"bomb", false}, VetoCase{"bomb", true},
                                           VetoCase{"star", false}, VetoCase{"star", true},
                                           VetoCase{"snow", false}, VetoCase{"snow", true}),
                         [](const ::testing::TestParamInfo<VetoCase>& p) {
                           return p.param.kind +
                                  (p.param.by_power_up ? "ByPowerUp" : "ByFallingPickup");
                         });

TEST(SpawnerCoins, AFallingCoinHoldsNothingBack) {
  const VetoCase coin{"coin", false};
  const auto free = drops(nullptr);
  const auto held = drops(&coin);
  ASSERT_EQ(free.size(), held.size());
  int coins = 0;
  for (std::size_t i = 0; i < free.size(); ++i) {
    EXPECT_EQ(held[i].name, free[i].name) << "drop " << i;
    coins += free[i].name == "coin" ? 1 : 0;
  }
  EXPECT_GT(coins, 1);
}

}  // namespace
}  // namespace po
