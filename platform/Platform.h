#pragma once

#include <cassert>

#include "engine/World.h"
#include "platform/DebugLog.h"
#include "platform/PreferenceStore.h"

namespace po {

// The outside services every game component may use. The application (or a test fixture)
// provides them to the world before the first scene loads; a game without them is a
// programming mistake, so these assert.
inline PreferenceStore& prefs(engine::World& world) {
  auto* p = world.services().find<PreferenceStore>();
  assert(p && "no preference store was provided to the world");
  return *p;
}

inline DebugLog& debug_log(engine::World& world) {
  auto* p = world.services().find<DebugLog>();
  assert(p && "no debug log was provided to the world");
  return *p;
}

}  // namespace po
