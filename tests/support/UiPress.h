#pragma once

#include <gtest/gtest.h>

#include "engine/Input.h"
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

}  // namespace po::test
