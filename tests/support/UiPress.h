#pragma once

#include <gtest/gtest.h>

#include "engine/Input.h"
#include "engine/UiSystem.h"
#include "engine/World.h"

namespace po::test {

// A tap on the active UI object `name`, as a script's `press` makes it: the pointer goes down on
// its centre in one frame and up in the next, where the click comes.
inline void press(engine::World& world, const char* name) {
  const auto centre = engine::UiSystem::centre_of(world, name);
  ASSERT_TRUE(centre) << name;
  world.input().begin_frame();
  world.input().pointer_down(*centre);
  world.step();
  world.input().begin_frame();
  world.input().pointer_up(*centre);
  world.step();
}

}  // namespace po::test
