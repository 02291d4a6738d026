#pragma once

#include <string>

#include "engine/Behaviour.h"
#include "engine/Sequence.h"
#include "engine/World.h"
#include "state/AchieveName.h"

namespace engine {
class Object;
}

namespace po {

class AddMoney;
class ButRot;
class GameControll;
class RotatorCsr;
class TimerScr;

// What the head touched, sorted by tag. A hazard ("block") either breaks harmlessly while the
// star power-up runs, or kills the head: the head shatters, the hazard tumbles and freezes,
// steering, spawner and timer stop, every falling object freezes 0.3 s later and the steering
// button becomes the end-of-run button. The head dies once; later hazards are ignored.
//
// The object carrying this also carries the AudioSource on which all these sounds play.
class SphereScr : public engine::Behaviour {
 public:
  // The head's collider began to touch `other`. Pickups (coin, bomb, star, snowflake) are not
  // handled yet; only hazards act.
  void Detect(engine::Object& other);

  // The power-up flags. The spawner reads them to hold back a pickup of a running power-up.
  bool BombActive() const { return bombActive; }
  void BombActive(bool value) { bombActive = value; }
  bool StarActive() const { return starActive; }
  void StarActive(bool value) { starActive = value; }
  bool SnowActive() const { return snowActive; }
  void SnowActive(bool value) { snowActive = value; }

 private:
  // A hazard touched the head: breaks it under the star, otherwise the death.
  void DetectEnemy(engine::Object& other);
  // Removes every motion behaviour of a hazard; DestroObj stays.
  void DetectDestroyComponent(engine::Object& other);
  // The hazard that hit: free to tumble for 0.3 s, then static.
  engine::Sequence Det(engine::ObjectHandle other);
  // 0.3 s after the death: freezes every falling object and ends every sequence here.
  engine::Sequence Stop();
  // Reports achievement progress through the game services; nothing when they are absent.
  void ProgressAchivement(AchieveName achivementId, int progress);

  // Plays `clip` on this object's audio source; silent when it has none.
  void play(const std::string& clip);
  // Makes a copy of an effect at `at`, turned at random, gone after 1.5 s.
  void show_effect(const engine::Template& effect, engine::Vec2 at);

 public:
  // Scene data, all set in scene assembly; pointers are to objects of the play scene.
  AddMoney* addMoney = nullptr;
  engine::Object* camera = nullptr;
  GameControll* gameControll = nullptr;
  RotatorCsr* rotatorCsr = nullptr;
  engine::Object* blMain = nullptr;
  TimerScr* timerScr = nullptr;
  // The current head's death effect: filled at the death from GetHead.
  engine::Template explo;
  engine::Template starEffect;
  ButRot* butRot = nullptr;
  std::string smash;
  std::string explou;
  engine::Template bombEffect;
  engine::Template icewall;
  std::string smowSou;
  std::string starSou;
  std::string starBoom;
  engine::Template snowexplo;
  engine::Template coinBom;
  // The head: carries TikvaScr and SpriteFragments; its first child is the star glow.
  engine::Object* tikva = nullptr;

  // True once the head has died; never false again in this scene.
  bool detect = false;

 private:
  bool snowActive = false;
  bool bombActive = false;
  bool starActive = false;

 public:
  // Power-up strengths, read when the head is created.
  int BOMB_LVL = 0;
  float STAR_LVL = 0;
  float SNOW_LVL = 0;
};

}  // namespace po
