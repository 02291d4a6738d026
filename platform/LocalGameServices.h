#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/System.h"
#include "platform/BackgroundWriter.h"
#include "platform/DebugLog.h"
#include "platform/GameServices.h"
#include "platform/GameServicesCatalogue.h"
#include "platform/SqliteFile.h"

struct sqlite3;

namespace po {

struct LocalGameServicesDef {
  // The service's own file, e.g. `<data dir>/services.sqlite3`.
  std::filesystem::path path;
  GameServicesCatalogue catalogue;
  // Start as a player who refused to sign in: sign-in fails, so nothing is posted or shown.
  bool signed_out = false;
  // Empty: the local user's name (see local_player_name).
  std::string player_name;
};

// The game service of a desktop: the player is signed in as the local user, and posted scores
// and achievement progress are kept in an SQLite file in the data folder, with the durability of
// SqliteFile (each report is its own transaction; a damaged
// file is moved aside; a read-only file is shown but never written; with no usable file the
// service keeps this launch's reports in memory). The screens are the service's own,
// drawn in the world the game shows them over.
//
// The file is written on a thread of the service's own, one report after another in the order
// they came, so that a post never holds up a frame. What the service holds changes at the call.
// That thread only counts the rows it has stored: every answer runs on the thread that reports,
// in the order of the reports. The answer of a report that writes a row waits for that row to be
// in the file's log (it then survives the game being killed) and comes from the next
// deliver_answers() (GameServiceAnswers calls it early in every frame), flush() or close.
// A refused report, or one that writes nothing, is answered at once, unless answers of earlier
// reports still wait: then it comes right after them.
//
// The leaderboard keeps each player's best score of each UTC day, with the time it was first
// reached; its screen ranks those, best first (earlier first among equals). Achievements keep
// their highest progress; 100 unlocks; an incremental one keeps its steps, capped at its target,
// and unlocks when they reach it. The moment of unlocking is kept.
class LocalGameServices final : public GameServices {
 public:
  static constexpr std::int32_t kApplicationId = 0x504F6773;  // "POgs"
  static constexpr int kSchemaVersion = 1;

  // `log` must outlive the service; `utc_now` dates posts, unlocks and moved-aside files.
  LocalGameServices(LocalGameServicesDef def, DebugLog& log, UtcClock utc_now);
  ~LocalGameServices() override;
  LocalGameServices(const LocalGameServices&) = delete;
  LocalGameServices& operator=(const LocalGameServices&) = delete;

  void initialise(const ClientConfiguration& configuration) override;
  void set_debug_log(bool on) override;
  void activate() override;
  bool is_activated() const override { return activated_; }
  void authenticate(std::function<void(bool success)> done) override;
  bool is_authenticated() const override { return signed_in_; }
  void report_score(std::int64_t score, std::string_view leaderboard_id, Result done) override;
  void report_progress(std::string_view achievement_id, double progress, Result done) override;
  void increment(std::string_view achievement_id, int steps, Result done) override;
  void show_leaderboard_ui(engine::World& world) override;
  void show_achievements_ui(engine::World& world) override;

  // What the service holds, for its screens and for tests. ------------------------------
  struct Score {
    std::string player;
    std::string day;  // YYYY-MM-DD, UTC
    std::int64_t score = 0;
    std::string posted;  // 2026-12-22T22:30:00Z: when this day's best was first reached
    friend bool operator==(const Score&, const Score&) = default;
  };
  struct Achievement {
    double progress = 0;   // percent, 0 to 100
    int steps = 0;         // incremental ones only
    std::string unlocked;  // when it unlocked, as `posted`; empty while locked
  };
  const std::string& player_name() const { return player_; }
  // The board's scores, best first.
  std::vector<Score> leaderboard() const;
  // The signed-in player's state of an achievement; all zero for one never reported.
  Achievement achievement(std::string_view id) const;
  // False when this launch's reports are not saved.
  bool is_persistent() const { return file_.is_persistent(); }
  // Runs, in report order, the answers whose rows are now in the file; an answer still waiting
  // holds back those after it. Cheap when none waits: the frame loop calls it every frame.
  void deliver_answers();
  // Waits until every report accepted so far is in the file, logs the writes that failed and
  // delivers every answer. Closing the service does this too.
  void flush();

 private:
  // An answer waiting for the writer to have stored the rows of the first `after` posts.
  struct Answer {
    std::uint64_t after = 0;
    Result done;
    bool accepted = false;
  };
  // Answers an accepted report once `write` (none: nothing to write) has stored its row.
  void accept(Result done, std::function<std::string()> write);
  // Answers a report that writes nothing: now, or after the answers that still wait.
  void answer(Result done, bool accepted);
  // Logs why the writer's writes failed, on the caller's thread.
  void log_write_errors();
  SqliteFile::OpenResult load(sqlite3* db);
  SqliteFile::OpenResult load_scores(sqlite3* db);
  SqliteFile::OpenResult load_achievements(sqlite3* db);
  const AchievementDef* find_achievement(std::string_view id) const;
  // Keeps a changed achievement; returns the write of its row to the file (none without one).
  std::function<std::string()> store(const AchievementDef& def, Achievement state);
  // Marks it unlocked now when its progress is full.
  void unlock_when_full(Achievement& state) const;
  // A diagnostic line while the debug log is switched on.
  void debug(const std::string& line) const;

  // Set at construction.
  GameServicesCatalogue catalogue_;
  bool signed_out_;
  std::string player_;
  DebugLog& log_;
  UtcClock utc_now_;
  // Declared before the statements, which must go first.
  SqliteFile file_;
  // Null when this launch keeps its reports in memory only.
  SqliteFile::Statement upsert_score_;
  SqliteFile::Statement upsert_achievement_;

  // Runtime state: the file's rows plus every report of this launch, stored or not.
  std::vector<Score> scores_;
  std::map<std::string, Achievement, std::less<>> achievements_;  // by id, this player's
  bool debug_log_ = false;
  bool activated_ = false;
  bool signed_in_ = false;
  // Writes posted to the writer, and the answers waiting for theirs, in report order.
  std::uint64_t posted_ = 0;
  std::deque<Answer> answers_;
  // Null when this launch keeps its reports in memory only. Last: it goes first.
  std::unique_ptr<BackgroundWriter> writer_;
};

// Hands the game service's answers to the game on the main thread, in every frame's input phase:
// before the frame's per-frame hooks.
class GameServiceAnswers final : public engine::System {
 public:
  explicit GameServiceAnswers(LocalGameServices& services) : services_(services) {}
  void input_phase(engine::World&) override { services_.deliver_answers(); }

 private:
  LocalGameServices& services_;
};

// The local user's name: the password database, then $USER, then "Player".
std::string local_player_name();

}  // namespace po
