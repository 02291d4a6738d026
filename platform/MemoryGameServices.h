#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/GameServices.h"

namespace po {

// A game service for tests: it records every call and answers as its settings say. It keeps no
// scores of its own; a report is accepted exactly when the player is signed in.
class MemoryGameServices final : public GameServices {
 public:
  enum class Kind { Score, Progress, Increment, LeaderboardUi, AchievementsUi };
  // One report or screen that reached the service; `value` is the score, progress or steps.
  struct Call {
    Kind kind;
    std::string id;
    double value = 0;
    friend bool operator==(const Call&, const Call&) = default;
  };

  void initialise(const ClientConfiguration&) override { ++initialisations; }
  void set_debug_log(bool on) override { debug_log = on; }
  void activate() override {
    ++activations;
    activated = true;
  }
  bool is_activated() const override { return activated; }

  void authenticate(std::function<void(bool)> done) override {
    ++authentications;
    signed_in = activated && sign_in_succeeds;
    if (done)
      done(signed_in);
  }
  bool is_authenticated() const override { return signed_in; }

  void report_score(std::int64_t score, std::string_view leaderboard_id, Result done) override {
    record({Kind::Score, std::string(leaderboard_id), static_cast<double>(score)}, done);
  }
  void report_progress(std::string_view achievement_id, double progress, Result done) override {
    record({Kind::Progress, std::string(achievement_id), progress}, done);
  }
  void increment(std::string_view achievement_id, int steps, Result done) override {
    record({Kind::Increment, std::string(achievement_id), static_cast<double>(steps)}, done);
  }
  void show_leaderboard_ui(engine::World&) override { record({Kind::LeaderboardUi, {}, 0}, {}); }
  void show_achievements_ui(engine::World&) override { record({Kind::AchievementsUi, {}, 0}, {}); }

  // Settings.
  bool sign_in_succeeds = true;

  // What happened, in order.
  int initialisations = 0;
  int activations = 0;
  int authentications = 0;
  bool debug_log = false;
  bool activated = false;
  bool signed_in = false;
  std::vector<Call> calls;

 private:
  void record(Call call, const Result& done) {
    calls.push_back(std::move(call));
    if (done)
      done(signed_in);
  }
};

}  // namespace po
