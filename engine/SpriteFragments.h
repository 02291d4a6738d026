#pragma once

#include <vector>

#include "engine/Behaviour.h"
#include "engine/Math.h"
#include "engine/World.h"

namespace engine {

// Breaks its object's sprite into pieces of the picture that fly apart, for a death that
// shatters. The object needs a SpriteRenderer.
//
// `prepare` cuts the sprite's outline (the ellipse inside its rectangle, as 12 points, or the
// rectangle itself) into convex pieces around cut points: 8 spread around near the rim and
// `extra_points` more inside, one piece each. Each piece is an inactive child object with a dynamic
// RigidBody, a PolygonCollider of the piece and a SpriteRenderer showing just that part of the
// picture, drawn like the sprite (sorting layer, order, tint). `explode` sets them loose: they
// leave the object for the scene root where they are, wake up moving as the object did, and the
// object goes at the frame's end. Loose pieces belong to the scene and go with it.
//
// The cut draws from the cosmetic random source, so breaking something never changes a run.
class SpriteFragments : public Behaviour {
 public:
  // Cuts the sprite now, replacing pieces cut before that are not loose yet.
  void prepare();
  // Sets the pieces loose (cutting first when `prepare` was never called) and destroys the
  // object at the end of the frame. The pieces take the sprite's looks as they are now (its
  // picture, tint, layer and order); their shapes stay those of the cut. Only the first call
  // does anything.
  void explode();
  // The pieces of the last cut, loose or not; a handle is empty once its piece is gone. This
  // behaviour goes with its object at the end of the exploding frame: keep the handles to
  // follow the pieces after that.
  std::vector<ObjectHandle> fragments() const { return fragments_; }
  bool exploded() const { return exploded_; }

  // Scene data.
  int extra_points = 5;    // cut points inside the outline, besides the 8 near its rim
  float density = 1;       // of every piece's collider
  int fragment_layer = 0;  // the physics layer loose pieces are put on
  bool round = true;       // cut the ellipse inside the sprite's rectangle; false: the rectangle
  float lifetime = 0;      // seconds loose pieces last; 0: as long as the scene

 private:
  // Runtime state: the pieces of the last cut, in cutting order.
  std::vector<ObjectHandle> fragments_;
  bool exploded_ = false;
};

}  // namespace engine
