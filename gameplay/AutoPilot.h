#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "engine/Input.h"
#include "engine/Math.h"
#include "engine/System.h"

namespace engine {
class Camera;
class Object;
class World;
}  // namespace engine

namespace po {

class RotatorCsr;
class SphereScr;

struct AutoPilotDef {
  // How long the pilot goes between two looks at the screen, in seconds of game time. It acts
  // at once on what it sees, so a hazard that comes into view is answered within one reaction
  // time; 0.3 s is a player's.
  double reaction_seconds = 0.3;
  // A human is never exactly on time: each wait is the reaction time times a factor drawn
  // evenly from 1 - imprecision .. 1 + imprecision (0 waits exactly), from the cosmetic
  // random source, so the run's own draws are untouched.
  double imprecision = 0.2;
};

// A player of the play scene who looks a little ahead. Every reaction time it reads what is on
// screen, the head on its circle and the falling hazards in view with their velocities (never
// the random source, nor what the spawner is still to drop), foresees a few plans of turning,
// and presses the arrow key of the direction whose plan meets a hazard latest (or misses
// widest). It presses only to change something (to set a standing rotor off, or to turn it
// round) and keeps its choice until the next look. It never aims for pickups: what it takes,
// it takes on the way.
//
// It is a system of the world: its input phase comes after the UI's, where the window or the
// script has fed the frame's input, and it presses its key there, so the rotor reads it in its
// per-frame step as it reads a player's. Outside the play scene, and once the head is hit, it
// does nothing; it finds the play scene's objects again after every scene load.
class AutoPilot : public engine::System {
 public:
  // How far ahead it looks, and how finely.
  static constexpr float kLookAhead = 0.6f;
  static constexpr int kSamples = 18;
  // Its plans: keep a direction, or keep it this long and then turn back.
  static constexpr float kTurnBackAfter[] = {0.15f, 0.3f};
  // No hazard's collider reaches further than this from its object's position.
  static constexpr float kHazardReach = 1.5f;

  // The head on its circle, as read from the scene: where it is and how it can move.
  struct Head {
    engine::Vec2 pivot;
    float angle = 0;  // radians about the pivot, counter-clockwise from the right
    float orbit = 0;  // distance from the pivot
    float radius = 0;
    float turn_rate = 0;  // radians per second
  };

  // Where an object's colliders reach in the world, as an axis-aligned box.
  struct Box {
    float min_x = std::numeric_limits<float>::max();
    float max_x = std::numeric_limits<float>::lowest();
    float min_y = std::numeric_limits<float>::max();
    float max_y = std::numeric_limits<float>::lowest();
    bool empty() const { return min_x > max_x; }
    void add(engine::Vec2 p);
    bool overlaps(const Box& other) const;
  };

  // What the pilot knows of one hazard: where its colliders are now, how it moves, and how
  // much gravity pulls it.
  struct Threat {
    Box box;
    engine::Vec2 velocity;
    float fall = 0;  // downward acceleration, world units per second squared
  };

  explicit AutoPilot(AutoPilotDef def = {});

  void input_phase(engine::World& world) override;

  // A play scene is loaded and its head can still be steered.
  bool playing() const;
  // The play scene's head has been hit; false outside the play scene.
  bool hit() const;
  // The arrow key pressed in this frame's input phase, if any.
  std::optional<engine::Key> pressed() const { return pressed_; }
  const AutoPilotDef& def() const { return def_; }

  // The decision on its own: the direction (+1 counter-clockwise, -1 clockwise) whose best
  // plan foresees the latest hit, or failing any, the widest miss. +1 when nothing threatens.
  static int choose_direction(const std::vector<Threat>& threats, const Head& head);
  // Every armed hazard (and launched shot) under `container` that shows inside `view` and
  // could reach the head's circle within the look-ahead.
  static void collect_threats(const engine::Object& container, const Head& head, const Box& view,
                              std::vector<Threat>& out);
  // Where an object's own colliders are right now.
  static Box world_box(const engine::Object& object);

 private:
  // Finds the play scene's rotor, head, hazard container and camera; all null when one lacks.
  void attach(engine::World& world);
  void look_and_press(engine::World& world);
  double next_wait(engine::World& world) const;

  AutoPilotDef def_;
  // Set by attach() after each scene load, null outside the play scene.
  RotatorCsr* rotor_ = nullptr;
  SphereScr* sphere_ = nullptr;
  engine::Object* block_main_ = nullptr;
  engine::Camera* camera_ = nullptr;
  // Runtime state: the scene load attached to, when the next look is due (game time), the head
  // as last read and the threats of the last look.
  std::uint64_t attached_load_ = std::numeric_limits<std::uint64_t>::max();
  double next_look_ = 0;
  Head head_;
  std::vector<Threat> threats_;
  std::optional<engine::Key> pressed_;
};

}  // namespace po
