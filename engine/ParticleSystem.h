#pragma once

#include <string>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Math.h"

namespace engine {

// Sparks, dust and glows. Particles are looks only: they draw from the world's cosmetic random
// source and never touch gameplay state, so adding an effect never changes a run.
class ParticleSystem : public Behaviour {
 public:
  struct Def {
    float rate = 10;  // particles per second while playing
    int burst = 0;    // particles emitted at once each time it starts playing
    float lifetime_min = 0.5f;
    float lifetime_max = 1;
    float speed_min = 1;  // world units per second
    float speed_max = 2;
    float direction = 90;   // degrees in the object's frame, 0 along +x, counter-clockwise
    float spread = 360;     // full width of the cone of directions, degrees
    float emit_radius = 0;  // particles start anywhere in this disc around the object
    // When both sides are above zero, particles start anywhere in this rectangle (width,
    // height in the object's frame, centred on it) instead of the disc: a bar, a strip.
    Vec2 emit_box;
    Vec2 gravity;             // world units per second², in the world
    float start_size = 0.2f;  // diameter, world units
    float end_size = 0;
    Color start_color;
    Color end_color{255, 255, 255, 0};
    std::string sprite;  // empty: a soft round dot
    int max_particles = 200;
    bool world_space = true;  // false: particles move with the object
    bool looping = true;      // false: emits for `duration` seconds, then stops by itself
    float duration = 1;
    bool play_on_start = true;
    bool additive = false;  // adds light instead of covering, for glows
  };

  // Where a particle is: in the world, or relative to the object for a local system.
  struct Particle {
    Vec2 position;
    Vec2 velocity;
    float age = 0;
    float lifetime = 1;
  };

  void on_started() override;
  void on_frame() override;

  // Starts emitting: the burst at once, then `rate` per second.
  void play();
  // Stops emitting; live particles run out their lives.
  void stop();
  void emit(int count);
  void clear() { particles_.clear(); }
  bool playing() const { return playing_; }
  const std::vector<Particle>& particles() const { return particles_; }
  // How far through its life a particle is, 0 at birth to 1 at its end; its size and colour go
  // from start to end along it.
  static float progress(const Particle& p);
  float size_of(const Particle& p) const;
  Color color_of(const Particle& p) const;
  // The turn by `degrees` a new particle flies off or sits out at: within a few units in the
  // last place of Turn::of_degrees (the cosine's and sine's own rounding), which no drawn pixel
  // shows, and worked out without libm's call, because a blast starts a few hundred particles in
  // one frame. Exact at the quarter turns. emit() works out four of these at once, in vector
  // lanes that give each bit for bit.
  static Turn direction(float degrees);

  // Scene data.
  Def def;
  int sorting_layer = 0;
  int order = 0;
  bool visible = true;

 private:
  // Runtime state.
  std::vector<Particle> particles_;
  bool playing_ = false;
  float pending_ = 0;      // fraction of a particle carried to the next frame
  double played_for_ = 0;  // seconds since play() for a one-shot system
};

}  // namespace engine
