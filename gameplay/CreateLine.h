#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Math.h"
#include "engine/Sequence.h"
#include "engine/World.h"

namespace engine {
class LineRenderer;
class Object;
}  // namespace engine

namespace po {

class AddMoney;
class RotatorCsr;

// The trail behind the head and the full-circle bonus. While recording, it follows the tracked
// point (the third child of its own object as the scene made it, which circles with the head on
// the rotor; it stays the tracked point when a sibling before it goes) and draws
// the path it has gone since the last reset as the live trail. Once that path is 9.0 world
// units long, a circle counts: the trail fades out where it is, a fresh one starts, an effect
// flashes at the point, 10 to 18 coins are paid and OnSpinFinish is raised.
//
// Recording stays off until the first SetNewVector, which the scene binds to an event, and goes
// off for good once the rotor is blocked (the head died): the trail then stays as it was.
//
// The live trail is one object named and tagged "line" whose line shows exactly `points`; it is
// made by the first recording step and then kept, its points rewritten in place, so a frame
// allocates nothing once the storage has grown to a circle's worth of points.
class CreateLine : public engine::Behaviour {
 public:
  // The recording step (GoCirclMove), then the circle check (CheckFinishCircl): after all other
  // per-frame work, so both see where the head is in this frame.
  void on_after_frame() override;

  // Fades out the current trail and starts a new, empty one with recording on.
  void SetNewVector();

  // The live trail's object; null until the first recording step.
  engine::Object* live_line() const { return live_line_.get(); }

  // A path this long, in world units, is a full circle.
  static constexpr float kCircleLength = 9.0f;
  // Width of every trail line at both ends, world units.
  static constexpr float kWidth = 0.3f;
  // A fading trail gets this much thinner at once and then every kFadeStepSeconds.
  static constexpr float kFadeStep = 0.01f;
  static constexpr double kFadeStepSeconds = 0.1;
  // A fading trail is gone after this long whatever happens to its fade, seconds.
  static constexpr double kFadeBackstopSeconds = 3.5;
  // How long the circle effect stays, seconds.
  static constexpr double kEfectSeconds = 2.0;

  // Scene data, set in scene assembly.
  engine::Template efect;    // made at the tracked point for every circle; may be unset
  std::string material;      // every line's texture, stretched once along it; empty: plain colour
  engine::Color startColor;  // at a line's first (oldest) point
  engine::Color endColor;    // at its last point, by the head
  // Raised after every completed circle.
  std::vector<std::function<void()>> OnSpinFinish;
  AddMoney* addMoney = nullptr;  // pays the circle bonus; unset: the bonus is drawn, not paid
  // The rotor this object is; its block ends recording. Unset: recording never ends that way.
  const RotatorCsr* rotor = nullptr;

  // Runtime state. The recorded path, oldest first, in world units; no two entries are
  // exactly equal.
  std::vector<engine::Vec2> points;
  // Recording is on.
  bool startMove = false;

  // Sorting of every trail line, set in scene assembly: under the head.
  int sortingLayer = 0;
  int sortingOrder = 0;

 private:
  void GoCirclMove();
  void CheckFinishCircl();
  // Gives `line` the trail's look and the given points.
  void AddLine(engine::LineRenderer& line, const std::vector<engine::Vec2>& path,
               const std::string& lineMaterial) const;
  // Thins a finished trail step by step until it is gone, 3.0 s after the circle.
  engine::Sequence UnLine(std::string lineMaterial);
  // Child 2 of this object when first asked for, kept from then on (null once destroyed); null
  // with a log line when the scene gave it fewer children.
  engine::Object* tracked_point();

  engine::ObjectHandle live_line_;
  // Length of `points` as a path: the sum of the distances between neighbours, added in the
  // same order as measuring the whole path again would.
  float length_ = 0;
  // Set by the first tracked_point().
  engine::ObjectHandle point_;
  bool point_looked_up_ = false;
};

}  // namespace po
