#pragma once

#include <cstdint>
#include <vector>

#include "engine/Math.h"
#include "engine/Sequence.h"

namespace engine {

class Object;
class World;

using SequenceId = std::uint64_t;

// A piece of behaviour attached to an object. The world calls the hooks below, in this order
// over an object's life: created (once, when the object has been made), started (once, before
// the first frame in which the object is active), became active (each time the object becomes
// active again), then every frame: collision begins, per frame, after everything.
// Hooks never run for an inactive object or one waiting to be destroyed.
class Behaviour {
 public:
  virtual ~Behaviour() = default;

  virtual void on_created() {}
  virtual void on_started() {}
  virtual void on_became_active() {}
  virtual void on_collision_begin(Object& /*other*/) {}
  // These two are called only for behaviours that override them: the world stops calling one
  // the first time it gets this default. An override must not call the default.
  virtual void on_frame() { skips_ |= kSkipsFrame; }
  virtual void on_after_frame() { skips_ |= kSkipsAfterFrame; }
  // The pointer went down on this object's UI button, and a click (down and up on it).
  virtual void on_pointer_down() {}
  virtual void on_click() {}
  // The pointer came up after going down on this object's UI element (the top-most one under
  // it, button or not), wherever it came up and whether or not it moved; positions in logical
  // screen pixels, y down.
  virtual void on_drag_end(Vec2 /*pressed_at*/, Vec2 /*released_at*/) {}

  Object& object() const { return *object_; }
  World& world() const;
  bool started() const { return started_; }
  bool removed() const { return removed_; }

  // Takes a sequence whose first step has already run; the world resumes it from now on.
  SequenceId start_sequence(Sequence sequence);
  // Ends a sequence; it never resumes again. Safe to call from inside that sequence.
  void stop_sequence(SequenceId id);
  void stop_all_sequences();
  bool sequence_running(SequenceId id) const;
  std::size_t running_sequences() const;

 private:
  friend class Object;
  friend class World;

  // For a behaviour that signs up with a system as it is created and leaves it as it is freed (a
  // rigid body, a collider): leaves now, so that its destructor has nothing more to do outside
  // the behaviour. The world calls it, in the order the destructors would run, when the object
  // goes but is freed some frames later (Object::set_freed_late).
  virtual void leave_systems() {}

  struct Running {
    SequenceId id;
    Sequence sequence;
    bool stopped = false;
  };

  // Resumes every sequence whose wait is over; returns after one pass.
  void resume_sequences(std::int64_t frame, double time);
  void arm(Sequence::promise_type& p, std::int64_t frame, double time);

  Object* object_ = nullptr;  // set when added; the object owns this behaviour
  std::uint64_t order_ = 0;   // set when added: the world's count of behaviours added so far
  std::vector<Running> sequences_;
  SequenceId next_sequence_ = 1;
  // Hooks found not overridden (the default ran once).
  enum : std::uint8_t { kSkipsFrame = 1, kSkipsAfterFrame = 2 };
  std::uint8_t skips_ = 0;
  bool holds_sequences_listed_ = false;  // in the world's list of behaviours with sequences
  bool created_ = false;
  bool started_ = false;
  bool removed_ = false;
};

}  // namespace engine
