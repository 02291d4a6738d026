#pragma once

#include <vector>

#include "engine/Behaviour.h"
#include "engine/Math.h"
#include "engine/Sequence.h"
#include "engine/World.h"

namespace engine {
class Object;
}

namespace po {

class SphereScr;
class TimerScr;

// The play scene's spawner: from the start of the scene until the run ends it drops one object
// every `resp_time` seconds into one of five lanes, never the same lane twice in a row. As a
// rule that is a hazard of the wave the survival time has reached; one step in ten offers a
// pickup instead, turned into a coin when one of its kind is already falling or its power-up
// runs. It also hands the current wave to the advertising controller (the continue offer reads
// it) and resumes the survival time of a continued run.
//
// Template list `enemys`: 0 coin, 1 bomb, 2 star, 3 snowflake, 4..12 the hazards of waves one
// to nine. Each carries a RigidBody.
class GameControll : public engine::Behaviour {
 public:
  GameControll();

  // Stops the menu music that survived the load into the play scene.
  void on_created() override;
  // Resumes the survival time where the run starts (0, or the continued wave) and drops the
  // first object at once.
  void on_started() override;

  // Starts a new spawn sequence. The snowflake power-up calls it when it ends, after setting
  // `blo` back to false.
  void Spawn();

  // Scene data: the 13 templates, as listed above.
  std::vector<engine::Template> enemys;
  // Scene data: the hazard container ("BlockMain"); every dropped object becomes its child.
  engine::Object* blockMain = nullptr;
  // Scene data: the survival timer, whose whole seconds choose the wave.
  TimerScr* timerScr = nullptr;
  // Scene data: the head's collision handler, whose power-up flags veto pickups.
  SphereScr* sphereScr = nullptr;

  // The running spawn sequence; 0 when none runs.
  engine::SequenceId spblock = 0;
  // While true the spawn sequence ends at its next step: set at the head's death for good, and
  // during the snowflake power-up.
  bool blo = false;
  // Seconds between two dropped objects.
  float resp_time = 0.8f;

 private:
  // Repeats: end if `blo`; pick the wave, record it, maybe swap in a pickup, drop it; wait.
  engine::Sequence SpawnBlock();
  // The wave's template index 4..12 by the survival time; random past 180 s. Draws one
  // number every call, whether or not the time alone decides, so the draws of a run do not
  // depend on how long it has lasted.
  int SelectEnemyIndex();
  // Records the wave for the continue offer; 1000 once past the last scripted wave.
  void SaveLastWave(int x);
  // `x`, or on one step in ten a pickup index 0..3 (a coin when the pickup is not allowed).
  int SelectBuffIndex(int x);
  // Makes template `x`, drops it in a fresh lane under the container, falling at 1 unit/s.
  engine::Object& CreateEnemy(int x);
  // A lane 0..4 other than the previous one.
  int SpawnPositionIndex();

  // Lane of the previous object; 0 at the start, so the first object never uses lane 0.
  int oldPos = 0;
  // The five lane positions at the top of the play area, left to right.
  std::vector<engine::Vec2> startPositions;
};

}  // namespace po
