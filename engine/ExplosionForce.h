#pragma once

#include "engine/Behaviour.h"
#include "engine/Math.h"

namespace engine {

// A blast that throws things about: every dynamic, simulated body of an active object within
// `radius` of the blast is pushed away from it, harder the nearer it is (full force at the
// centre, none at the edge), and lifted a little, as a blast that throws things up and out.
//
// The push is a force acting through the next physics step (an impulse of force × step), so
// it acts on each body's true mass even when the body only joined the world this frame (pieces
// just set loose by SpriteFragments, whose outline is built at the next physics phase).
class ExplosionForce : public Behaviour {
 public:
  // Pushes the bodies around `at`, a point in the world. A body exactly at `at` goes straight up.
  void explode(Vec2 at);

  // Scene data.
  float force = 6;              // newtons at the centre, through one step
  float radius = 3;             // world units; nothing at or beyond it is pushed
  float upliftModifier = 0.4f;  // how much "up" is added to every push's direction (unit length)
};

}  // namespace engine
