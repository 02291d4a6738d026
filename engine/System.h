#pragma once

namespace engine {

class World;

// A part of the engine that runs at fixed points of every frame (physics, the UI's pointer
// handling, audio). Systems are registered with the world and outlive its objects.
class System {
 public:
  virtual ~System() = default;
  // After the started hooks of new objects, so that a button that came with a scene load takes
  // a press on its first frame: pointer events on UI buttons.
  virtual void input_phase(World&) {}
  // After the started hooks of objects that input handlers made, before the per-frame hooks:
  // step the simulation and dispatch collision-begin hooks.
  virtual void physics_phase(World&) {}
  // After deferred destruction and scene loads, once the frame's objects are settled.
  virtual void end_of_frame(World&) {}
};

}  // namespace engine
