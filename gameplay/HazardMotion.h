#pragma once

#include <optional>

#include "engine/Object.h"
#include "engine/Random.h"
#include "engine/Sequence.h"

namespace engine {
class RigidBody;
}

namespace po {

// The random draws and motions the hazard behaviours share, so that each kind draws in the
// same way and order.

// +1 or -1, each with probability one half.
int draw_spin_direction(engine::Random& random);

// Turns `object` by `seconds` × `rate` × `direction` degrees (positive counter-clockwise).
void spin(engine::Object& object, double seconds, int rate, int direction);

// A gravity scale from 0.1 to 0.7 in tenths; the two ends are half as likely as the values
// between, since only half a tenth of the drawn range rounds to each of them.
float draw_fall_rate(engine::Random& random);

// Sets the size the way every pulse does: the same scale on both axes.
void set_size(engine::Object& object, float size);

// The sizes of a hazard that pulses before it grows: a, b, a, b, a, each held for one 0.2 s
// pulse, then the full size for good.
struct SizePulse {
  float a;
  float b;
  float full;
};

// Waits 1 or 2 s, drawn from `random` at once (the sequence's first step), then pulses
// `object`. The caller's behaviour owns the sequence; the object and the world's random source
// outlive it.
engine::Sequence pulse_then_grow(engine::Object& object, engine::Random& random, SizePulse sizes);

// Gives `object` a fall rate drawn now. A hazard built by a template has its RigidBody when
// its created hooks run; one assembled piece by piece may get the body after the behaviour,
// so the rate that found no body is kept and given to the body when the object starts.
class FallRate {
 public:
  void draw(engine::Object& object, engine::Random& random);
  // Applies a rate still waiting for its body; nothing when there is none.
  void apply_pending(engine::Object& object);

 private:
  std::optional<float> pending_;
};

}  // namespace po
