// Cost of what the game writes while a run goes on: a new best each second goes to the
// preference store and to the local leaderboard, on the frame that reached it. Each benchmark
// times every write on its own and reports the median, the 99th percentile and the
// slowest, so that the occasional checkpoint shows. The *FullSync ones make the same writes with
// a sync of the disk on every commit, as the stores did before, for comparison. The Purchase
// ones store a shop's purchase (coins and level) as one batch and as two single writes. The
// *InTheBackground ones are the store as the game opens it: what a write costs the frame that
// makes it (the frame then delivers what the writer has finished, as the game's frames do), and,
// UntilStored, what a headless frame waits for its write to be in the file. The History ones keep
// a finished run in the run history. Whole frames with the stores on file are in FrameBench.
//
// The files live in a fresh folder under $PO_BENCH_DIR (default /var/tmp): put it on the disk the
// player's data would be on; a tmpfs makes every sync free.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/LocalGameServices.h"
#include "platform/MemoryDebugLog.h"
#include "platform/RunHistory.h"
#include "platform/SqlitePreferenceStore.h"

namespace {

namespace fs = std::filesystem;

class BenchFolder {
 public:
  BenchFolder() {
    const char* root = std::getenv("PO_BENCH_DIR");
    std::string pattern = std::string(root != nullptr ? root : "/var/tmp") + "/po_store_XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
      throw std::runtime_error("mkdtemp failed for " + pattern);
    }
    path_ = pattern;
  }
  ~BenchFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

std::chrono::system_clock::time_point fixed_now() {
  return std::chrono::sys_days{std::chrono::year{2026} / 10 / 31} + std::chrono::hours{20};
}

// Runs `write(i)` once per iteration, timing each, and reports the spread in microseconds.
void time_each(benchmark::State& state, const std::function<void(std::int64_t)>& write) {
  std::vector<double> micros;
  micros.reserve(static_cast<size_t>(state.max_iterations));
  std::int64_t i = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    write(++i);
    const auto end = std::chrono::steady_clock::now();
    micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
  }
  std::sort(micros.begin(), micros.end());
  auto at = [&micros](double q) {
    return micros[std::min(micros.size() - 1, static_cast<size_t>(q * micros.size()))];
  };
  state.counters["median_us"] = at(0.5);
  state.counters["p99_us"] = at(0.99);
  state.counters["max_us"] = micros.back();
}

// A connection of its own on a store's file, writing as the store does but with `synchronous`.
class RawWriter {
 public:
  RawWriter(const fs::path& path, const char* synchronous, const char* upsert) {
    if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) {
      throw std::runtime_error(sqlite3_errmsg(db_));
    }
    const std::string pragma = std::string("PRAGMA synchronous = ") + synchronous;
    sqlite3_exec(db_, pragma.c_str(), nullptr, nullptr, nullptr);
    if (sqlite3_prepare_v2(db_, upsert, -1, &stmt_, nullptr) != SQLITE_OK) {
      throw std::runtime_error(sqlite3_errmsg(db_));
    }
  }
  ~RawWriter() {
    sqlite3_finalize(stmt_);
    sqlite3_close(db_);
  }
  sqlite3_stmt* stmt() { return stmt_; }
  void step() {
    if (sqlite3_step(stmt_) != SQLITE_DONE) {
      throw std::runtime_error(sqlite3_errmsg(db_));
    }
    sqlite3_reset(stmt_);
  }

 private:
  sqlite3* db_ = nullptr;
  sqlite3_stmt* stmt_ = nullptr;
};

constexpr char kPrefsUpsert[] =
    "INSERT INTO prefs (key, type, value) VALUES ('best', 'int', ?1)"
    " ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value";
constexpr char kScoreUpsert[] =
    "INSERT INTO scores (leaderboard, player, day, score, posted)"
    " VALUES ('board', 'Player', '2026-10-31', ?1, '2026-10-31T20:00:00Z')"
    " ON CONFLICT (leaderboard, player, day) DO UPDATE"
    " SET score = excluded.score, posted = excluded.posted";

po::LocalGameServicesDef services_def(const fs::path& folder) {
  po::LocalGameServicesDef def;
  def.path = folder / "services.sqlite3";
  def.catalogue.leaderboard_id = "board";
  def.player_name = "Player";
  return def;
}

void BM_PreferenceWrite(benchmark::State& state) {
  BenchFolder folder;
  po::MemoryDebugLog log;
  po::SqlitePreferenceStore store(folder.path() / "prefs.sqlite3", log, fixed_now);
  time_each(state, [&store](std::int64_t i) { store.set_int("best", static_cast<int>(i)); });
}
BENCHMARK(BM_PreferenceWrite)->Iterations(3000);

void BM_PreferenceWriteFullSync(benchmark::State& state) {
  BenchFolder folder;
  po::MemoryDebugLog log;
  po::SqlitePreferenceStore store(folder.path() / "prefs.sqlite3", log, fixed_now);
  RawWriter writer(folder.path() / "prefs.sqlite3", "FULL", kPrefsUpsert);
  time_each(state, [&writer](std::int64_t i) {
    sqlite3_bind_int64(writer.stmt(), 1, i);
    writer.step();
  });
}
BENCHMARK(BM_PreferenceWriteFullSync)->Iterations(3000);

void BM_PreferenceWriteInTheBackground(benchmark::State& state) {
  BenchFolder folder;
  po::MemoryDebugLog log;
  po::SqlitePreferenceStore store(folder.path() / "prefs.sqlite3", log, fixed_now,
                                  po::SqlitePreferenceStore::Writing::kInTheBackground);
  time_each(state, [&store](std::int64_t i) {
    store.set_int("best", static_cast<int>(i));
    store.when_written([] {});
    store.deliver_written();
  });
  store.wait_written();
}
BENCHMARK(BM_PreferenceWriteInTheBackground)->Iterations(3000);

void BM_PreferenceWriteInTheBackgroundUntilStored(benchmark::State& state) {
  BenchFolder folder;
  po::MemoryDebugLog log;
  po::SqlitePreferenceStore store(folder.path() / "prefs.sqlite3", log, fixed_now,
                                  po::SqlitePreferenceStore::Writing::kInTheBackground);
  time_each(state, [&store](std::int64_t i) {
    store.set_int("best", static_cast<int>(i));
    store.wait_written();
  });
}
BENCHMARK(BM_PreferenceWriteInTheBackgroundUntilStored)->Iterations(3000);

// A purchase in the upgrades shop: the coins and the level, stored together in one batch.
void BM_PurchaseBatch(benchmark::State& state) {
  BenchFolder folder;
  po::MemoryDebugLog log;
  po::SqlitePreferenceStore store(folder.path() / "prefs.sqlite3", log, fixed_now);
  time_each(state, [&store](std::int64_t i) {
    po::PreferenceStore::Batch purchase(store);
    store.set_int("coin", static_cast<int>(-i));
    store.set_int("bomblvl", static_cast<int>(i));
    purchase.commit();
  });
}
BENCHMARK(BM_PurchaseBatch)->Iterations(3000);

void BM_PurchaseBatchInTheBackground(benchmark::State& state) {
  BenchFolder folder;
  po::MemoryDebugLog log;
  po::SqlitePreferenceStore store(folder.path() / "prefs.sqlite3", log, fixed_now,
                                  po::SqlitePreferenceStore::Writing::kInTheBackground);
  time_each(state, [&store](std::int64_t i) {
    po::PreferenceStore::Batch purchase(store);
    store.set_int("coin", static_cast<int>(-i));
    store.set_int("bomblvl", static_cast<int>(i));
    store.when_written([] {});
    purchase.commit();
    store.deliver_written();
  });
  store.wait_written();
}
BENCHMARK(BM_PurchaseBatchInTheBackground)->Iterations(3000);

// The same two writes, each on its own, as a purchase was stored before batches.
void BM_PurchaseTwoWrites(benchmark::State& state) {
  BenchFolder folder;
  po::MemoryDebugLog log;
  po::SqlitePreferenceStore store(folder.path() / "prefs.sqlite3", log, fixed_now);
  time_each(state, [&store](std::int64_t i) {
    store.set_int("coin", static_cast<int>(-i));
    store.set_int("bomblvl", static_cast<int>(i));
  });
}
BENCHMARK(BM_PurchaseTwoWrites)->Iterations(3000);

void BM_LeaderboardPost(benchmark::State& state) {
  BenchFolder folder;
  po::MemoryDebugLog log;
  po::LocalGameServices services(services_def(folder.path()), log, fixed_now);
  services.activate();
  services.authenticate({});
  time_each(state, [&services](std::int64_t i) { services.report_score(i, "board", {}); });
}
BENCHMARK(BM_LeaderboardPost)->Iterations(3000);

void BM_LeaderboardPostFullSync(benchmark::State& state) {
  BenchFolder folder;
  po::MemoryDebugLog log;
  po::LocalGameServices services(services_def(folder.path()), log, fixed_now);
  RawWriter writer(folder.path() / "services.sqlite3", "FULL", kScoreUpsert);
  time_each(state, [&writer](std::int64_t i) {
    sqlite3_bind_int64(writer.stmt(), 1, i);
    writer.step();
  });
}
BENCHMARK(BM_LeaderboardPostFullSync)->Iterations(3000);

// The end of a run keeps it in the run history: what the frame that ends it pays, with the
// history's writer behind it, against the same row inserted on the frame with normal syncs.
constexpr char kRunInsert[] =
    "INSERT INTO runs (ended, seconds, wave, hazard, coins, head, continued)"
    " VALUES ('2026-10-31T20:00:00Z', ?1, 3, 'Skull', 17, 0, 0)";

void BM_HistoryAdd(benchmark::State& state) {
  BenchFolder folder;
  po::MemoryDebugLog log;
  po::RunHistory history(folder.path() / "history.sqlite3", log, fixed_now);
  time_each(state, [&history](std::int64_t i) {
    history.add({"", static_cast<int>(i), 3, "Skull", 17, 0, false});
  });
}
BENCHMARK(BM_HistoryAdd)->Iterations(3000);

void BM_HistoryInsertOnTheFrame(benchmark::State& state) {
  BenchFolder folder;
  po::MemoryDebugLog log;
  po::RunHistory history(folder.path() / "history.sqlite3", log, fixed_now);
  RawWriter writer(folder.path() / "history.sqlite3", "NORMAL", kRunInsert);
  time_each(state, [&writer](std::int64_t i) {
    sqlite3_bind_int64(writer.stmt(), 1, i);
    writer.step();
  });
}
BENCHMARK(BM_HistoryInsertOnTheFrame)->Iterations(3000);

}  // namespace

BENCHMARK_MAIN();
