#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace engine {
class World;
}

namespace po {

// The game-services SDK as the game sees it: sign-in, one leaderboard, achievements and the
// service's own two screens. Every report is fire-and-forget; a callback only tells whether the
// service took the call, and the game never waits for it. Answers come on the main thread, during
// a frame: before the call returns, or early in a later frame (before that frame's per-frame
// hooks), and at the latest when the service is flushed or closed; they come in the order of the
// calls. They must be short. A world without this service gives the game no leaderboard and no
// achievements.
//
// The SDK is activated once per app life: the activated state lives here, in the one object the
// app provides, so a later copy of the game's services component finds it already set.
class GameServices {
 public:
  // Tells whether the service took a report.
  using Result = std::function<void(bool accepted)>;

  // The client configuration the game builds for the SDK; it asks for no options.
  struct ClientConfiguration {};

  virtual ~GameServices() = default;

  // Initialises the SDK's platform instance; unavailable SDK: nothing, activation then fails.
  virtual void initialise(const ClientConfiguration& configuration) = 0;
  // Switches the SDK's own diagnostics in the debug log on or off; unavailable: nothing.
  virtual void set_debug_log(bool on) = 0;
  // Activates the platform; a second call does nothing. Failure: stays inactive, sign-in fails.
  virtual void activate() = 0;
  // Whether activation succeeded in this app life. Missing SDK: false.
  virtual bool is_activated() const = 0;

  // Asks the local player to sign in; `done` gets true when signed in. Not activated, signed
  // out or failed: `done(false)`.
  virtual void authenticate(std::function<void(bool success)> done) = 0;
  // Whether the local player is signed in now. Missing or failed service: false.
  virtual bool is_authenticated() const = 0;

  // Posts a score to a leaderboard. Not signed in, unknown board or failure: `done(false)`.
  virtual void report_score(std::int64_t score, std::string_view leaderboard_id, Result done) = 0;
  // Reports progress in percent (100 unlocks) on an achievement; progress never goes back.
  // Not signed in, unknown achievement or failure: `done(false)`, nothing changes.
  virtual void report_progress(std::string_view achievement_id, double progress, Result done) = 0;
  // Adds steps to an incremental achievement. Not signed in, unknown or not incremental, or
  // failure: `done(false)`, nothing changes.
  virtual void increment(std::string_view achievement_id, int steps, Result done) = 0;

  // Opens the service's leaderboard screen over what `world` shows. Not signed in or
  // unavailable: nothing is shown.
  virtual void show_leaderboard_ui(engine::World& world) = 0;
  // Opens the service's achievements screen over what `world` shows. Not signed in or
  // unavailable: nothing is shown.
  virtual void show_achievements_ui(engine::World& world) = 0;
};

}  // namespace po
