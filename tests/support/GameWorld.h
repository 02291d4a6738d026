#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/World.h"
#include "platform/DebugLog.h"
#include "platform/MemoryDebugLog.h"
#include "platform/MemoryPreferenceStore.h"
#include "platform/ObservedPreferenceStore.h"
#include "platform/PreferenceStore.h"

namespace po {

// A world with the outside services every game component expects: an in-memory store (whose
// writes are recorded, key by key, so a test can tell what was rewritten) and a debug log
// that keeps its lines.
struct GameWorld {
  GameWorld() : GameWorld(engine::WorldDef{}) {}
  explicit GameWorld(engine::WorldDef def) : world(def) {
    world.services().provide<PreferenceStore>(store);
    world.services().provide<DebugLog>(log);
  }

  // Steps `count` frames.
  void run(int count) {
    for (int i = 0; i < count; ++i) world.step();
  }

  MemoryPreferenceStore memory;
  std::vector<std::string> written_keys;
  ObservedPreferenceStore store{memory, [this](std::string_view key, const nlohmann::json&) {
                                  written_keys.emplace_back(key);
                                }};
  MemoryDebugLog log;
  // Declared last so its objects go before the services they use.
  engine::World world;
};

}  // namespace po
