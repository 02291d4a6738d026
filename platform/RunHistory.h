#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/System.h"
#include "platform/DebugLog.h"
#include "platform/SqliteFile.h"

struct sqlite3;

namespace po {

class BackgroundWriter;

// One finished run as the history keeps it.
struct RunRecord {
  // When its result was stored, as 2026-10-31T20:01:05Z (UTC).
  std::string ended;
  // Whole seconds survived: the run's score.
  int seconds = 0;
  // The wave it reached, as the banners number them: 1 to 9 for the 20-second waves, 10 for the
  // waves drawn at random from 180 s on.
  int wave = 1;
  // The template name of the hazard that ended it, such as "Tombstone"; empty when unknown.
  std::string hazard;
  // Coins the wallet gained during the run.
  int coins = 0;
  // The head worn (its index, 0 to 26).
  int head = 0;
  // The player watched the continue advertisement and played on: still one run.
  bool continued = false;

  friend bool operator==(const RunRecord&, const RunRecord&) = default;
};

// Every finished run, oldest first, kept in an SQLite file of its own in the data folder
// (`history.sqlite3`) with the durability of SqliteFile: a damaged file is moved aside, a
// read-only one is shown and never written, and without a usable file the launch keeps its runs
// in memory. A row that cannot be read is left out on its own, and the log says how many were.
//
// A run is kept at the call (runs() has it at once) and its row is written on a thread of the
// history's own, so that the end of a run never waits for the disk; a write that fails is logged
// on the thread that adds, from the next deliver_answers() (HistoryAnswers calls it every frame),
// flush() or close.
class RunHistory {
 public:
  static constexpr std::int32_t kApplicationId = 0x504F7268;  // "POrh"
  static constexpr int kSchemaVersion = 1;

  // `log` must outlive the history; `utc_now` dates the runs and moved-aside files.
  RunHistory(std::filesystem::path path, DebugLog& log, UtcClock utc_now);
  ~RunHistory();
  RunHistory(const RunHistory&) = delete;
  RunHistory& operator=(const RunHistory&) = delete;

  // Keeps a finished run; an empty `ended` is filled with the current UTC time.
  void add(RunRecord run);
  // Oldest first.
  const std::vector<RunRecord>& runs() const { return runs_; }
  // False when this launch's runs are not saved.
  bool is_persistent() const { return file_.is_persistent(); }
  // Logs the writes that failed since the last call. Cheap: the frame loop calls it every frame.
  void deliver_answers();
  // Waits until every run added so far is in the file, then logs what failed.
  void flush();
  // From now on the runs added stay in memory: a launch that must leave no trace shows the
  // player's history and adds nothing to the file.
  void keep_in_memory();

  // The run under way, carried over the play scene's reloads (a continue reloads it): the
  // balance when it began. Unset between runs.
  std::optional<int> balance_at_run_start;

 private:
  SqliteFile::OpenResult load(sqlite3* db);

  DebugLog& log_;
  UtcClock utc_now_;
  // Declared before the statement, which must go first.
  SqliteFile file_;
  // Null when this launch keeps its runs in memory only.
  SqliteFile::Statement insert_;
  std::vector<RunRecord> runs_;
  // Null when this launch keeps its runs in memory only. Last: it goes first.
  std::unique_ptr<BackgroundWriter> writer_;
};

// Logs the history's failed writes on the main thread, in every frame's input phase.
class HistoryAnswers final : public engine::System {
 public:
  explicit HistoryAnswers(RunHistory& history) : history_(history) {}
  void input_phase(engine::World&) override { history_.deliver_answers(); }

 private:
  RunHistory& history_;
};

}  // namespace po
