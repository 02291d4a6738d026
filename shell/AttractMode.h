#pragma once

#include <functional>
#include <optional>

#include "engine/Behaviour.h"
#include "engine/System.h"
#include "gameplay/AutoPilot.h"
#include "platform/ScratchPreferenceStore.h"
#include "platform/Vibration.h"

namespace engine {
class World;
}

namespace po {

class GameServices;
class Notifications;
class PreferenceStore;

// The arcade's attract mode. After `idle_seconds` on the start scene without a key, a click, a
// touch or a pad button (and with no panel or service screen open), a demo run plays: the play
// scene, steered by the autopilot, under a "Demo" label. Any key, click, touch or pad button
// ends it at once, and so does its head's death a moment after the hit; the start scene then
// comes back and the idle time counts afresh.
//
// A demo leaves no trace. For its whole length, from the frame it starts until the start scene
// is back: the preference store the world offers is a scratch store over the player's (the run
// reads the player's levels and head, and every write stays in memory and goes with the demo);
// the game-service and reminder objects have no platform to post to; nothing vibrates; and the
// run state the advertising controller carries across scene loads is put back as it was.
//
// It lives on an object that survives scene loads. Its work is done by a system of the world,
// whose input phase comes after the UI's (where the frame's input is fed) and before the
// per-frame hooks: it sees the player's input before the autopilot presses its own keys, and
// the demo's ending takes effect at the frame's end, before anything in the start scene could
// see the input that ended it.
class AttractMode : public engine::Behaviour {
 public:
  AttractMode();
  // A demo still running as the game shuts down gives the world its own services back.
  ~AttractMode() override;
  AttractMode(const AttractMode&) = delete;
  AttractMode& operator=(const AttractMode&) = delete;
  // Registers its watch with the world, which outlives the behaviour.
  void on_created() override;

  // A demo is playing, or its end is waiting for the start scene to load.
  bool demo_running() const { return phase_ != Phase::kIdle; }
  // The start scene is being built, the scene before it gone: a demo that was ending is over
  // here, before any of the start scene's hooks run, so that their writes are the player's.
  void start_scene_building(engine::World& world);

  // Scene data, set in scene assembly: the idle time before a demo (0: never), the autopilot's
  // settings, and what dresses the demo's play scene (its label and hint) once it has loaded.
  double idle_seconds = 20;
  AutoPilotDef pilot_def;
  std::function<void(engine::World&)> dress_demo;
  // Scene data: how long the demo's death stays in view before the start scene comes back.
  double after_death_seconds = 2;

 private:
  class Watch : public engine::System {
   public:
    explicit Watch(AttractMode& owner) : owner_(owner) {}
    ~Watch() override;
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;
    void attach(engine::World& world);
    void input_phase(engine::World& world) override { owner_.watch_input(world); }
    void end_of_frame(engine::World& world) override { owner_.settle(world); }

   private:
    AttractMode& owner_;
    engine::World* world_ = nullptr;
  };
  class NoVibration : public Vibration {
   public:
    void Vibrate() override {}
  };
  // What the demo took away, to put back when it is over.
  struct Sealed {
    PreferenceStore* store = nullptr;
    Vibration* vibration = nullptr;
    GameServices* game_services = nullptr;
    Notifications* reminders = nullptr;
    int time = 0;
    int last_wave = 0;
    int ad_count = 0;
    bool continue_reward = false;
    int reward_type = 0;
  };

  enum class Phase {
    kIdle,      // on the start scene or elsewhere, counting idle time on the start scene
    kStarting,  // the play scene is loading for a demo
    kPlaying,   // the demo runs
    kEnding,    // the start scene is loading; the seal holds until it has
  };

  // Input phase of every frame.
  void watch_input(engine::World& world);
  // End of every frame, after scene loads.
  void settle(engine::World& world);
  void finish_ending(engine::World& world);
  void start_demo(engine::World& world);
  void end_demo(engine::World& world);
  void seal(engine::World& world);
  void unseal(engine::World& world);
  // The services part of unseal(), which needs no object of the world.
  void give_services_back(engine::World& world);
  static bool player_acted(const engine::World& world);
  static bool holds_anything(const engine::World& world);

  // Set at construction; `world_` when created.
  engine::World* world_ = nullptr;
  Watch watch_;
  NoVibration no_vibration_;
  // Runtime state: the phase, since when the start scene has been idle (game time), when the
  // demo's head was hit (negative: not yet), the demo's pilot (made afresh for each demo), the
  // scratch store and what the seal took away.
  Phase phase_ = Phase::kIdle;
  double idle_since_ = 0;
  double hit_at_ = -1;
  std::optional<AutoPilot> pilot_;
  std::optional<ScratchPreferenceStore> scratch_;
  Sealed sealed_;
};

}  // namespace po
