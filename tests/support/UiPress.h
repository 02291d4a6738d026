#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/UiButton.h"
#include "engine/UiSystem.h"
#include "engine/World.h"

namespace po::test {

// A tap at a point of the screen: the pointer goes down in one frame and up in the next, where
// a button under it clicks.
inline void tap(engine::World& world, engine::Vec2 at) {
  world.input().begin_frame();
  world.input().pointer_down(at);
  world.step();
  world.input().begin_frame();
  world.input().pointer_up(at);
  world.step();
}

// A tap on the active UI object `name`, as a script's `press` makes it.
inline void press(engine::World& world, const char* name) {
  const auto centre = engine::UiSystem::centre_of(world, name);
  ASSERT_TRUE(centre) << name;
  tap(world, *centre);
}

// A key pressed in one frame and let go before the next, which then runs: what a menu's focus
// keys need to take effect (a scene load at the end of the press's frame has started).
inline void key(engine::World& world, engine::Key k) {
  world.input().begin_frame();
  world.input().press_key(k);
  world.step();
  world.input().release_key(k);
  world.input().begin_frame();
  world.step();
}

// The name of the object whose button shows the focus ring; empty when none does.
inline std::string ring(const engine::World& world) {
  for (const auto& o : world.objects()) {
    if (const auto* b = o->get<engine::UiButton>(); b && b->focus_ring_shown())
      return o->name();
  }
  return "";
}

}  // namespace po::test
