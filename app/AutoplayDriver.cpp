#include "app/AutoplayDriver.h"

#include "engine/Input.h"
#include "engine/World.h"
#include "state/SceneIndex.h"

namespace po {

namespace {

// A key that goes down and up between two frames, as a quick tap of a player's.
void tap(engine::World& world, engine::Key key) {
  engine::Input& input = world.input();
  if (input.key_held(key))
    return;
  input.press_key(key);
  input.release_key(key);
}

}  // namespace

AutoplayDriver::AutoplayDriver(engine::World& world, AutoPilot& pilot)
    : world_(world), pilot_(pilot) {
  world.add_system(pilot);
}

AutoplayDriver::~AutoplayDriver() {
  world_.remove_system(pilot_);
}

void AutoplayDriver::feed(engine::World& world) {
  const double now = world.time();
  if (world.scene_loads() != seen_load_) {
    seen_load_ = world.scene_loads();
    pressed_at_ = now;
    presses_ = 0;
  }
  if (world.current_scene() == kPlayScene) {
    if (!pilot_.hit()) {
      pressed_at_ = now;
      return;
    }
    // The death stays in view a moment; then the round button, then the back key, which
    // turns the continue offer down, until the run has gone.
    if (now - pressed_at_ < kReadSeconds * 1.5)
      return;
    tap(world, presses_ == 0 ? engine::Key::Return : engine::Key::Escape);
    ++presses_;
    pressed_at_ = now;
    return;
  }
  if (now - pressed_at_ < kReadSeconds)
    return;
  // Start plays from the start scene and restarts after a run; any other screen is left.
  const bool start = world.current_scene() == kStartScene || world.current_scene() == kResultScene;
  tap(world, start ? engine::Key::PadStart : engine::Key::Escape);
  pressed_at_ = now;
}

}  // namespace po
