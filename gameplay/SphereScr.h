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
// star power-up runs, or kills the head: the head shatters, the hazard takes a small tumbling
// knock and freezes inside the part of the screen the player sees (`viewMin`..`viewMax`), so
// the player sees what hit them; steering, spawner and timer stop, every falling object freezes 0.3
// s later and the steering button becomes the end-of-run button. The head dies once; later hazards
// are ignored.
//
// The pickups: a coin pays 10..18 coins at once; a bomb blows up the oldest falling objects
// and pays for each, one payment every half second; a star makes hazards break on the head for
// a while; a snowflake raises an ice wall above the orbit and pauses the spawner. A pickup taken
// while its power-up runs shows, sounds and counts, but neither restarts nor lengthens it.
// Their strengths are the shop's levels, read when this is created.
//
// The object carrying this also carries the AudioSource on which all these sounds play.
class SphereScr : public engine::Behaviour {
 public:
  // Reads the power-up levels: they hold for the whole run.
  void on_created() override;

  // The head's collider began to touch `other`: the pickup handlers, then the hazard handler,
  // each acting only on its own tag. Something already on its way out (blown up by a bomb in
  // this same frame) is neither taken nor deadly.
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
  // The hazard that hit: knocked up and away from the head, free to tumble for 0.3 s, then
  // static.
  engine::Sequence Det(engine::ObjectHandle other, engine::Vec2 head_at);
  // Every frame until the freeze: keeps the whole of the hazard that hit inside the view.
  engine::Sequence KeepInView(engine::ObjectHandle other);
  // 0.3 s after the death: freezes every falling object and ends every sequence here.
  engine::Sequence Stop();
  // Reports achievement progress through the game services; nothing when they are absent.
  void ProgressAchivement(AchieveName achivementId, int progress);

  // The pickups, each acting only on its own tag ("coin", "bomb", "star", "snow").
  void DetectCoin(engine::Object& other);
  void DetectBomb(engine::Object& other);
  void DetectStar(engine::Object& other);
  void DetectSnow(engine::Object& other);
  // Blows up to BOMB_LVL falling objects, oldest first, the bomb pickup itself in its place.
  engine::Sequence Bomb(engine::ObjectHandle pickup);
  // The coins for one object the bomb destroyed, `tm` seconds after the bomb.
  engine::Sequence BombMoney(double tm);
  // The star glow, dense for STAR_LVL seconds, then thin for one more.
  engine::Sequence Star();
  // The ice wall and the spawner's pause, SNOW_LVL seconds whole and one more thinning.
  engine::Sequence Snows();

  // What the three power-up pickups share: their effect, sound, removal and achievement, and
  // the start of their sequence when their power-up is idle.
  struct PowerUp;
  void take_power_up(engine::Object& pickup, const PowerUp& kind);
  // Logs `power_up` with its kind and state (start, thinning, end).
  void power_up_event(const char* kind, const char* state);
  // Pays through the wallet; nothing when the scene has none.
  void pay(int coins);

  // Plays `clip` on this object's audio source; silent when it has none.
  void play(const std::string& clip);
  // Makes a copy of an effect at `at`, turned at random, gone after 1.5 s.
  void show_effect(const engine::Template& effect, engine::Vec2 at);

 public:
  // Scene data, set in scene assembly; the pointers are to objects of the play scene and may be
  // null (what they would do is then skipped).
  engine::Object* camera = nullptr;  // shaken at the death
  GameControll* gameControll = nullptr;
  RotatorCsr* rotatorCsr = nullptr;
  engine::Object* blMain = nullptr;  // the hazard container, frozen 0.3 s after the death
  TimerScr* timerScr = nullptr;
  ButRot* butRot = nullptr;
  // The head: carries TikvaScr and SpriteFragments; its first child is the star glow.
  engine::Object* tikva = nullptr;
  std::string smash;     // the death
  std::string starBoom;  // a hazard breaking on the star
  // The world rectangle the player sees of the play area (below the top of the screen, above
  // the steering buttons); the hazard that hit freezes inside it. The whole screen by default.
  engine::Vec2 viewMin{-2.8125f, -5};
  engine::Vec2 viewMax{2.8125f, 5};

  // Scene data of the pickups and power-ups; what is unset (null, empty) is skipped: no wallet
  // pays nothing, an empty template shows nothing, an empty clip plays nothing.
  AddMoney* addMoney = nullptr;
  engine::Template starEffect;
  std::string explou;
  engine::Template bombEffect;
  engine::Template icewall;
  std::string smowSou;
  std::string starSou;
  engine::Template snowexplo;
  engine::Template coinBom;
  // Power-up strengths, read when this is created from the shop's levels (PowerUpLevels): BOMB_LVL
  // objects a bomb destroys at most (1..11; also the top of each payment, halved), STAR_LVL and
  // SNOW_LVL seconds of the star's and the snowflake's full phase (0..10).
  int BOMB_LVL = 0;
  float STAR_LVL = 0;
  float SNOW_LVL = 0;

  // Runtime state, fresh with every load of the play scene.
  // False until the head dies; never false again in this scene.
  bool detect = false;
  // The current head's death effect: empty until the death fills it from GetHead.
  engine::Template explo;
  // The template name of the hazard that killed the head; empty while it lives.
  std::string killer;

 private:
  // The power-up flags behind BombActive, StarActive and SnowActive: false until the pickups
  // and power-ups set them.
  bool snowActive = false;
  bool bombActive = false;
  bool starActive = false;
  // The head on screen, noted when this is created: its death effect is the one shown.
  int headWorn_ = 0;
};

}  // namespace po
