/*
 * Keeps a leaderboard of daily best scores and the progress of achievements in memory, backed by
 * an SQLite file. Opening the file loads its rows and prepares two upsert statements; reports are
 * then judged against the rows in memory, which change at once, while the write is handed to a
 * background writer. An answer to an accepted report waits for its write and is handed over by
 * deliver_answers() or flush(), in the order of the reports. Reports and screens need a sign-in,
 * and that needs activate() before authenticate(). Without a persistent file the same rules run in
 * memory alone and answers come immediately.
 */
#include "platform/LocalGameServices.h"

#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cassert>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <limits>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/BackgroundWriter.h"
#include "platform/ServiceScreens.h"

namespace po {
namespace {

// The key of scores allows one row per board, player and day, which is what the upsert's conflict
// clause relies on. A null unlocked time marks an achievement not yet complete.
constexpr char kCreateTables[] =
    "CREATE TABLE IF NOT EXISTS scores ("
    " leaderboard TEXT NOT NULL, player TEXT NOT NULL, day TEXT NOT NULL,"
    " score INTEGER NOT NULL, posted TEXT NOT NULL,"
    " PRIMARY KEY (leaderboard, player, day)"
    ") WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS achievements ("
    " achievement TEXT NOT NULL, player TEXT NOT NULL,"
    " progress REAL NOT NULL, steps INTEGER NOT NULL, unlocked TEXT,"
    " PRIMARY KEY (achievement, player)"
    ") WITHOUT ROWID";
// Overwrites the day's row without comparing scores: report_score() has already turned away
// anything that is not higher.
constexpr char kUpsertScore[] =
    "INSERT INTO scores (leaderboard, player, day, score, posted) VALUES (?1, ?2, ?3, ?4, ?5)"
    " ON CONFLICT (leaderboard, player, day) DO UPDATE"
    " SET score = excluded.score, posted = excluded.posted";
// Replaces the whole row, so the caller must pass the merged state, not just what changed.
constexpr char kUpsertAchievement[] =
    "INSERT INTO achievements (achievement, player, progress, steps, unlocked)"
    " VALUES (?1, ?2, ?3, ?4, ?5)"
    " ON CONFLICT (achievement, player) DO UPDATE"
    " SET progress = excluded.progress, steps = excluded.steps, unlocked = excluded.unlocked";
// Scores of other boards stay in the file, untouched; so do other players' achievements.
constexpr char kSelectScores[] =
    "SELECT player, day, score, posted FROM scores WHERE leaderboard = ?1";
constexpr char kSelectAchievements[] =
    "SELECT achievement, progress, steps, unlocked FROM achievements WHERE player = ?1";

constexpr double kFull = 100;
// Places shown on the board; the player's best is added below them when it ranks lower.
constexpr std::size_t kTopRows = 10;

SqliteFile::Def file_def(std::filesystem::path path) {
  return {.path = std::move(path),
          .application_id = LocalGameServices::kApplicationId,
          .schema_version = LocalGameServices::kSchemaVersion,
          .create_tables = kCreateTables,
          .label = "Game-services file",
          .loss = "scores and achievements will not be saved"};
}

// SQLite column types are preferences, not guarantees: a TEXT column can still hold a blob, so
// rows are checked value by value.
bool is_text(sqlite3_stmt* stmt, int column) {
  return sqlite3_column_type(stmt, column) == SQLITE_TEXT;
}

// Best first; among equals the one reached first.
bool ranks_before(const LocalGameServices::Score& a, const LocalGameServices::Score& b) {
  if (a.score != b.score)
    return a.score > b.score;
  // The times share one ISO format in UTC, so comparing them as text puts the earlier first. Two
  // equal scores give false both ways, as std::sort requires.
  return a.posted < b.posted;
}

// The date is the first ten characters of an ISO time. An empty time gives an empty day, which the
// achievements screen gets for one still locked.
std::string day_of(const std::string& iso_time) {
  return iso_time.substr(0, 10);
}

}  // namespace

// Tries the account database, then USER, then a fixed name, so the result is never empty.
std::string local_player_name() {
  // sysconf gives -1 when the system states no limit; the buffer then gets 16384 bytes.
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::string buffer(size > 0 ? static_cast<std::size_t>(size) : 16384, '\0');
  passwd entry{};
  passwd* found = nullptr;
  // A return of 0 with a null result means that the user has no entry, so both are tested. The
  // name points into the buffer and is copied out by the return.
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
      found->pw_name && found->pw_name[0] != '\0') {
    return found->pw_name;
  }
  if (const char* user = std::getenv("USER"); user && user[0] != '\0') {
    return user;
  }
  return "Player";
}

LocalGameServices::LocalGameServices(LocalGameServicesDef def, DebugLog& log, UtcClock utc_now)
    : catalogue_(std::move(def.catalogue)),
      signed_out_(def.signed_out),
      player_(def.player_name.empty() ? local_player_name() : std::move(def.player_name)),
      log_(log),
      utc_now_(utc_now),
      file_(file_def(std::move(def.path)), log, std::move(utc_now)) {
  assert(utc_now_);
  file_.open([this](sqlite3* db) { return load(db); });
  // Without lasting storage the statements serve no purpose, and store() takes an empty
  // upsert_achievement_ as the sign to make no write.
  if (!file_.is_persistent()) {
    upsert_score_.reset();
    upsert_achievement_.reset();
  }
  if (!file_.loaded()) {
    // Rows read from a file that then failed to open are not this launch's.
    scores_.clear();
    achievements_.clear();
  }
  if (file_.is_persistent())
    writer_ = std::make_unique<BackgroundWriter>();
}

// Answers still waiting are called from here, so whatever their callbacks use must outlive this
// object.
LocalGameServices::~LocalGameServices() {
  // Every report accepted is written before the statements and the file go.
  flush();
  writer_.reset();
}

// Blocks until the writer has no work left, then hands out the answers. A callback whose report
// queues a new write sends the loop round again, so it ends only when callbacks stop doing so.
void LocalGameServices::flush() {
  // An answer may report again; the answer of that report comes too.
  do {
    if (writer_) {
      writer_->wait_idle();
      log_write_errors();
    }
    deliver_answers();
  } while (!answers_.empty());
}

// Calls the answers whose writes are finished, without waiting for the others. With three writes
// posted and two done, answers marked 1 and 2 go out and one marked 3 stays for a later call.
void LocalGameServices::deliver_answers() {
  if (answers_.empty())
    return;
  // Read once for the whole pass: a report made by a callback gets a higher mark than this and
  // waits for its own write.
  const std::uint64_t stored = writer_ ? writer_->jobs_done() : posted_;
  if (answers_.front().after > stored)
    return;
  // A failed write is logged before the answer of its report comes.
  log_write_errors();
  while (!answers_.empty() && answers_.front().after <= stored) {
    // Taken off first: an answer may report again, or flush.
    Answer next = std::move(answers_.front());
    answers_.pop_front();
    next.done(next.accepted);
  }
}

// Answers a report that needs no write. It may call back before the report returns, but if earlier
// answers are waiting it queues behind them with the latest mark, so a quick refusal cannot
// overtake them.
void LocalGameServices::answer(Result done, bool accepted) {
  if (!done)
    return;
  if (answers_.empty()) {
    done(accepted);
    return;
  }
  answers_.push_back({posted_, std::move(done), accepted});
}

// Write jobs return their errors as text and the log is written here, by the caller, rather than
// from within the job.
void LocalGameServices::log_write_errors() {
  if (!writer_)
    return;
  for (const std::string& error : writer_->take_errors()) log_.write(error);
}

// Common end of the reports that are taken. The answer is true even if the write later fails: it
// says that the report counted, and the failure goes to the log.
void LocalGameServices::accept(Result done, std::function<std::string()> write) {
  log_write_errors();
  if (!writer_ || !write) {
    answer(std::move(done), true);
    return;
  }
  writer_->post(std::move(write));
  // Kept in step with the writer's count of finished jobs, so the two can be compared. It must
  // rise before the answer is marked, or the answer would go out one write too early.
  ++posted_;
  if (done)
    answers_.push_back({posted_, std::move(done), true});
}

void LocalGameServices::initialise(const ClientConfiguration&) {
  // The local service has no options to take.
}

void LocalGameServices::set_debug_log(bool on) {
  debug_log_ = on;
}

void LocalGameServices::activate() {
  if (activated_)
    return;
  activated_ = true;
  debug("Game services: activated");
}

// Works out the sign-in afresh on each call and answers before returning. A call made before
// activate() is refused and has to be repeated afterwards.
void LocalGameServices::authenticate(std::function<void(bool)> done) {
  signed_in_ = activated_ && !signed_out_;
  if (!activated_) {
    debug("Game services: sign-in refused: the service is not activated");
  } else if (signed_out_) {
    debug("Game services: sign-in refused: the player stays signed out");
  }
  if (done)
    done(signed_in_);
}

// Keeps one score per player and day, the highest. After 500, a 300 on the same day is accepted
// but changes nothing, while a 700 replaces the row and its time.
void LocalGameServices::report_score(std::int64_t score, std::string_view leaderboard_id,
                                     Result done) {
  if (!signed_in_) {
    debug("Game services: score not posted: not signed in");
    return answer(std::move(done), false);
  }
  if (leaderboard_id != catalogue_.leaderboard_id) {
    log_.write("Game services: no leaderboard '" + std::string(leaderboard_id) +
               "'; score not posted");
    return answer(std::move(done), false);
  }
  // The clock is read once, so the day and the time of posting cannot fall on different sides of
  // midnight.
  const std::string now = utc_iso_time(utc_now_());
  Score posted{player_, day_of(now), score, now};
  auto same_day = std::find_if(scores_.begin(), scores_.end(), [&posted](const Score& s) {
    return s.player == posted.player && s.day == posted.day;
  });
  if (same_day != scores_.end() && same_day->score >= score) {
    return accept(std::move(done), {});  // the day's best stands
  }
  if (same_day != scores_.end()) {
    *same_day = posted;
  } else {
    scores_.push_back(posted);
  }
  // The job holds its own copy of the score, so a later report may change scores_ while this one
  // is still waiting to be written.
  accept(std::move(done), [this, posted]() -> std::string {
    sqlite3_stmt* stmt = upsert_score_.get();
    SqliteFile::bind_text(stmt, 1, catalogue_.leaderboard_id);
    SqliteFile::bind_text(stmt, 2, posted.player);
    SqliteFile::bind_text(stmt, 3, posted.day);
    sqlite3_bind_int64(stmt, 4, posted.score);
    SqliteFile::bind_text(stmt, 5, posted.posted);
    if (std::string error = SqliteFile::step_write(stmt); !error.empty()) {
      return "Could not save score " + std::to_string(posted.score) + " to " + file_.name() + ": " +
             error + "; it is kept for this launch only";
    }
    return {};
  });
}

void LocalGameServices::report_progress(std::string_view achievement_id, double progress,
                                        Result done) {
  if (!signed_in_) {
    debug("Game services: progress not reported: not signed in");
    return answer(std::move(done), false);
  }
  const AchievementDef* def = find_achievement(achievement_id);
  if (!def) {
    log_.write("Game services: no achievement '" + std::string(achievement_id) +
               "'; progress not reported");
    return answer(std::move(done), false);
  }
  // Tested before the clamp, which would let a NaN through because its comparisons are all false.
  if (std::isnan(progress)) {
    log_.write("Game services: progress for '" + def->id + "' is not a number; ignored");
    return answer(std::move(done), false);
  }
  progress = std::clamp(progress, 0.0, kFull);
  Achievement state = achievement(def->id);
  Achievement next = state;
  // The small addition below keeps a product that rounding left just under a whole number from
  // losing a step. With 10 steps, 35 percent gives 3.5 and counts as 3.
  if (def->steps > 0) {
    // An incremental one counts in steps; a percentage stands for the steps it amounts to.
    const int steps = static_cast<int>(std::floor(progress * def->steps / kFull + 1e-9));
    // Progress never goes back: with 4 of 10 steps held, a report worth 3 leaves 4. The percentage
    // is then derived from the steps, so 35 percent on a fresh achievement is kept as 30.
    next.steps = std::max(state.steps, std::min(steps, def->steps));
    next.progress = kFull * next.steps / def->steps;
  } else {
    next.progress = std::max(state.progress, progress);
  }
  unlock_when_full(next);
  // Progress is compared as well as steps because a changed target alters it: 5 steps stored as 50
  // percent of 10 become 25 percent of 20 and need writing.
  if (next.progress != state.progress || next.steps != state.steps) {
    return accept(std::move(done), store(*def, next));
  }
  accept(std::move(done), {});
}

// Adds to the count, unlike report_progress(), which states a total. It takes only achievements
// counted in steps, and only positive amounts.
void LocalGameServices::increment(std::string_view achievement_id, int steps, Result done) {
  if (!signed_in_) {
    debug("Game services: steps not added: not signed in");
    return answer(std::move(done), false);
  }
  const AchievementDef* def = find_achievement(achievement_id);
  if (!def || def->steps <= 0) {
    log_.write("Game services: no incremental achievement '" + std::string(achievement_id) +
               "'; steps not added");
    return answer(std::move(done), false);
  }
  if (steps <= 0) {
    log_.write("Game services: " + std::to_string(steps) + " steps for '" + def->id +
               "' cannot be added; ignored");
    return answer(std::move(done), false);
  }
  Achievement next = achievement(def->id);
  if (next.steps >= def->steps) {
    return accept(std::move(done), {});  // already complete
  }
  // Added in 64 bits so that a huge amount cannot overflow int before the cap: 8 of 10 plus 5
  // gives 10.
  next.steps = static_cast<int>(
      std::min<std::int64_t>(def->steps, static_cast<std::int64_t>(next.steps) + steps));
  next.progress = kFull * next.steps / def->steps;
  unlock_when_full(next);
  accept(std::move(done), store(*def, next));
}

void LocalGameServices::show_leaderboard_ui(engine::World& world) {
  if (!signed_in_) {
    debug("Game services: leaderboard not shown: not signed in");
    return;
  }
  if (service_screen_open(world))
    return;
  LeaderboardScreen screen;
  screen.title = catalogue_.leaderboard_title;
  screen.player = player_;
  const std::vector<Score> ranked = leaderboard();
  bool mine_shown = false;
  for (std::size_t i = 0; i < ranked.size(); ++i) {
    const Score& s = ranked[i];
    // Only the player's best is picked out, however many of their days made the board.
    const bool mine = !mine_shown && s.player == player_;
    // Past the tenth place only the player's best still gets a row. If it ranks 14th, the board
    // shows places 1 to 10 and then 14; if the player already appears higher up, nothing is added.
    if (i >= kTopRows && !mine)
      continue;
    screen.rows.push_back({static_cast<int>(i) + 1, s.player, s.score, s.day, mine});
    mine_shown = mine_shown || mine;
    if (i >= kTopRows)
      break;
  }
  show_leaderboard_screen(world, screen);
}

void LocalGameServices::show_achievements_ui(engine::World& world) {
  if (!signed_in_) {
    debug("Game services: achievements not shown: not signed in");
    return;
  }
  if (service_screen_open(world))
    return;
  AchievementsScreen screen;
  screen.player = player_;
  // Rows follow the catalogue, so an achievement never reported still appears, with no steps and
  // no day.
  for (const AchievementDef& def : catalogue_.achievements) {
    const Achievement state = achievement(def.id);
    screen.rows.push_back(
        {def.title, def.description, day_of(state.unlocked), state.steps, def.steps});
  }
  show_achievements_screen(world, screen);
}

std::vector<LocalGameServices::Score> LocalGameServices::leaderboard() const {
  std::vector<Score> ranked = scores_;
  std::sort(ranked.begin(), ranked.end(), ranks_before);
  return ranked;
}

LocalGameServices::Achievement LocalGameServices::achievement(std::string_view id) const {
  auto it = achievements_.find(id);
  return it == achievements_.end() ? Achievement{} : it->second;
}

// Runs while the file is being opened. It clears first so that a repeated load cannot double the
// scores, and stops at the first failure, handing that result back to the file.
SqliteFile::OpenResult LocalGameServices::load(sqlite3* db) {
  scores_.clear();
  achievements_.clear();
  for (auto [sql, statement] : {std::pair{kUpsertScore, &upsert_score_},
                                std::pair{kUpsertAchievement, &upsert_achievement_}}) {
    if (SqliteFile::OpenResult prepared = SqliteFile::prepare(db, sql, *statement);
        prepared.kind != SqliteFile::OpenKind::kOpened) {
      return prepared;
    }
  }
  if (SqliteFile::OpenResult scores = load_scores(db);
      scores.kind != SqliteFile::OpenKind::kOpened) {
    return scores;
  }
  return load_achievements(db);
}

// Reads the scores of all players on this board. A row with a wrong type is skipped and counted,
// giving one log line for them all, whereas an SQLite error fails the whole load.
SqliteFile::OpenResult LocalGameServices::load_scores(sqlite3* db) {
  SqliteFile::Statement select;
  if (SqliteFile::OpenResult prepared = SqliteFile::prepare(db, kSelectScores, select);
      prepared.kind != SqliteFile::OpenKind::kOpened) {
    return prepared;
  }
  sqlite3_stmt* stmt = select.get();
  SqliteFile::bind_text(stmt, 1, catalogue_.leaderboard_id);
  int rc;
  int unreadable = 0;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    if (!is_text(stmt, 0) || !is_text(stmt, 1) || !is_text(stmt, 3) ||
        sqlite3_column_type(stmt, 2) != SQLITE_INTEGER) {
      ++unreadable;
      continue;
    }
    scores_.push_back({SqliteFile::column_string(stmt, 0), SqliteFile::column_string(stmt, 1),
                       sqlite3_column_int64(stmt, 2), SqliteFile::column_string(stmt, 3)});
  }
  if (rc != SQLITE_DONE) {
    return SqliteFile::open_failure(rc, db);
  }
  if (unreadable > 0) {
    log_.write(file_.label() + " " + file_.name() + ": " + std::to_string(unreadable) +
               " unreadable scores left out of the leaderboard");
  }
  return {};
}

SqliteFile::OpenResult LocalGameServices::load_achievements(sqlite3* db) {
  SqliteFile::Statement select;
  if (SqliteFile::OpenResult prepared = SqliteFile::prepare(db, kSelectAchievements, select);
      prepared.kind != SqliteFile::OpenKind::kOpened) {
    return prepared;
  }
  sqlite3_stmt* stmt = select.get();
  SqliteFile::bind_text(stmt, 1, player_);
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    const std::string id = SqliteFile::column_string(stmt, 0);
    const int progress_type = sqlite3_column_type(stmt, 1);
    const double progress = sqlite3_column_double(stmt, 1);
    const std::int64_t steps = sqlite3_column_int64(stmt, 2);
    const int unlocked_type = sqlite3_column_type(stmt, 3);
    // Steps stay in 64 bits until they are known to fit, so the cast to int below cannot cut them.
    const bool readable = (progress_type == SQLITE_FLOAT || progress_type == SQLITE_INTEGER) &&
                          progress >= 0 && progress <= kFull &&
                          sqlite3_column_type(stmt, 2) == SQLITE_INTEGER && steps >= 0 &&
                          steps <= std::numeric_limits<int>::max() &&
                          (unlocked_type == SQLITE_NULL || unlocked_type == SQLITE_TEXT);
    if (!readable) {
      log_.write(file_.label() + " " + file_.name() + ": achievement '" + id +
                 "' holds unreadable progress; it reads as not started until reported again");
      // With no entry in the map, achievement() returns an empty state, and the next report that
      // advances it overwrites the row.
      continue;
    }
    Achievement state{progress, static_cast<int>(steps), SqliteFile::column_string(stmt, 3)};
    // A build may lower a target; steps past it count as the target.
    if (const AchievementDef* def = find_achievement(id); def && def->steps > 0) {
      state.steps = std::min(state.steps, def->steps);
    }
    achievements_[id] = state;
  }
  if (rc != SQLITE_DONE) {
    return SqliteFile::open_failure(rc, db);
  }
  return {};
}

// Returns null for an unknown id. The pointer leads into catalogue_, so it holds only while that
// list is unchanged.
const AchievementDef* LocalGameServices::find_achievement(std::string_view id) const {
  for (const AchievementDef& def : catalogue_.achievements) {
    if (def.id == id)
      return &def;
  }
  return nullptr;
}

// Updates memory at once and returns the write for accept() to post. The job carries copies of the
// id and state, so later reports do not alter it.
std::function<std::string()> LocalGameServices::store(const AchievementDef& def,
                                                      Achievement state) {
  achievements_[def.id] = state;
  if (!upsert_achievement_)
    return {};  // Opening already said that nothing will be saved.
  return [this, id = def.id, state]() -> std::string {
    sqlite3_stmt* stmt = upsert_achievement_.get();
    SqliteFile::bind_text(stmt, 1, id);
    SqliteFile::bind_text(stmt, 2, player_);
    sqlite3_bind_double(stmt, 3, state.progress);
    sqlite3_bind_int64(stmt, 4, state.steps);
    if (state.unlocked.empty()) {
      sqlite3_bind_null(stmt, 5);
    } else {
      SqliteFile::bind_text(stmt, 5, state.unlocked);
    }
    if (std::string error = SqliteFile::step_write(stmt); !error.empty()) {
      return "Could not save achievement '" + id + "' to " + file_.name() + ": " + error +
             "; it is kept for this launch only";
    }
    return {};
  };
}

// Sets the time only once, so later reports keep the first unlocking. A full step count gives
// exactly 100, since 100 * n / n has no rounding here, so the plain comparison is enough.
void LocalGameServices::unlock_when_full(Achievement& state) const {
  if (state.progress >= kFull && state.unlocked.empty()) {
    state.unlocked = utc_iso_time(utc_now_());
  }
}

// For expected refusals, such as not being signed in, which show only with debug logging on. Wrong
// ids and unusable amounts go straight to log_ instead.
void LocalGameServices::debug(const std::string& line) const {
  if (debug_log_)
    log_.write(line);
}

}  // namespace po
