#pragma once

#include <string_view>

namespace engine {
class World;
}

namespace po {

class DebugLog;
class PreferenceStore;

// The head-status list under `head_status`: 27 codes separated by ";" (0 locked, 1 open),
// read and written one head at a time. No state of its own.
//
// The list is the player's collection, so a stored text that is not 27 codes of 0 or 1 is
// repaired rather than trusted or thrown away: every entry that still reads as 0 or 1 keeps
// its place, a missing or unreadable entry becomes locked (head 0, the free one, open), extra
// entries are dropped. The repaired list is written back and the log keeps the old text.
class HeadPrefs {
 public:
  static constexpr int kHeadCount = 27;
  // The list of a new player: head 0 open, every other head locked.
  static constexpr std::string_view kFirstValue =
      "1;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0";

  HeadPrefs() = delete;

  // The status code of head `num` (0 to 26). A `num` outside that range is a caller's mistake:
  // it asserts, and in a release build reads as locked (0) with a log line.
  static int GetPrefs(engine::World& world, int num);
  static int GetPrefs(PreferenceStore& store, DebugLog& log, int num);

  // Stores `new_value` (0 or 1) as the status of head `num` (0 to 26). Other values are a
  // caller's mistake: they assert, and in a release build change nothing and log a line.
  static void SetPrefs(engine::World& world, int num, int new_value);
  static void SetPrefs(PreferenceStore& store, DebugLog& log, int num, int new_value);
};

}  // namespace po
