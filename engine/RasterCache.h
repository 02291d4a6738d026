#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct SDL_Surface;

namespace engine {

// Rasterised SVG pictures kept on disk between runs, so the next start copies pixels instead of
// rasterising them again. An entry is keyed by a hash of the SVG's bytes and the size it was
// rasterised for, and holds the rasteriser's output pixel for pixel: a picture read back is the
// one a fresh rasterisation gives, so nothing drawn depends on whether the cache was there.
//
// The cache is only ever a shortcut. An entry that is damaged (cut short, checksum wrong) or
// stale (made by another rasteriser or for other bytes) is ignored, and the caller's fresh
// rasterisation replaces it. Entries are written to a temporary file and renamed into place, so
// a reader (another copy of the game) never sees half of one. A folder that cannot be made or
// written costs one log line, and the game runs on without the cache.
//
// The cache also lists the entries the first frame drew with. The next start reads those on a
// thread of its own (prefetch_first_frame) while the window and its renderer are being made, so
// the first frame finds them in memory instead of waiting for the disk.
//
// Old entries are pruned, or the folder would grow with every change of the art and every new
// version. An entry's file time says when it was last used: a read sets it to now when it is
// more than a day off, so a launch costs at most one such write per entry, and usually none. A
// windowed run asks for a prune (prune_when_quiet); some seconds in, when the start's reading
// and rasterising is done, it runs on a thread of its own (start_pruning) and its one log line
// is written on the game's thread once it ends (report_pruning). See PruneRules for what goes.
class RasterCache {
 public:
  using LogSink = std::function<void(std::string_view)>;

  // What a prune removes. It looks only at the folder's own files (never into subfolders, never
  // through a symbolic link, never at a name the cache does not make) and leaves every other
  // file alone; the first frame's list stays.
  struct PruneRules {
    // An entry of this rasteriser not used for this long.
    std::chrono::seconds unused_for = std::chrono::hours(24 * 30);
    // An entry of another rasteriser or another layout not used for this long: another version
    // of the game sharing the folder may still be using it, and removing it at once would have
    // the two rebuilding each other's pictures at every start.
    std::chrono::seconds other_version_unused_for = std::chrono::hours(24 * 7);
    // Then, while the entries left hold more bytes than this, the least recently used ones go
    // (except those this copy of the game read or wrote: it is drawing with them).
    std::uint64_t max_bytes = std::uint64_t{64} << 20;
    // A temporary file older than this is what a write cut short (a crash) left; a younger one
    // may be another copy's write under way.
    std::chrono::seconds leftover_after = std::chrono::hours(1);
    // Tests only: called with an entry's name after it is chosen to go and before it is removed,
    // where another copy of the game could write that entry anew.
    std::function<void(const std::string& name)> before_removing;
  };
  // What a prune did.
  struct PruneReport {
    // False when another copy of the game was pruning the folder (or it cannot be opened).
    bool ran = false;
    int unused = 0;         // entries of this rasteriser not used for PruneRules::unused_for
    int other_version = 0;  // entries of another rasteriser or layout
    int damaged = 0;        // files named as entries that are none
    int over_cap = 0;       // entries removed to keep the folder under PruneRules::max_bytes
    int leftovers = 0;      // temporary files of writes cut short
    int failed = 0;         // files that were to go and could not be removed
    std::uint64_t removed_bytes = 0;
    int kept = 0;  // entries left
    std::uint64_t kept_bytes = 0;
    // The rules it pruned by, for its log line.
    std::chrono::seconds unused_for{};
    std::uint64_t max_bytes = 0;
    int removed() const { return unused + other_version + damaged + over_cap + leftovers; }
  };

  // An empty folder turns the cache off.
  explicit RasterCache(std::filesystem::path folder = {}, LogSink log = {});
  ~RasterCache();
  RasterCache(RasterCache&&) noexcept;
  RasterCache& operator=(RasterCache&&) noexcept;

  // `$XDG_CACHE_HOME/pumpkin-orbit`, or `$HOME/.cache/pumpkin-orbit` when XDG_CACHE_HOME is
  // unset or relative; empty when neither gives a folder.
  static std::filesystem::path default_folder();

  // A 64-bit hash of some bytes, the same on every run and machine.
  static std::uint64_t hash(std::string_view bytes);

  bool enabled() const { return !folder_.empty(); }
  const std::filesystem::path& folder() const { return folder_; }

  // The stored picture of the SVG with `content_hash` rasterised for width×height (0 for "as
  // the artwork's proportions give"), as a new surface the caller frees; null when there is no
  // whole, current entry.
  SDL_Surface* load(std::uint64_t content_hash, int width, int height);
  // Keeps `surface` (a 32-bit rasteriser output) as that entry, replacing any there.
  void store(std::uint64_t content_hash, int width, int height, const SDL_Surface& surface);

  // Starts reading the entries the last run's first frame used, on a thread; load() takes them
  // from memory once it is done (waiting for it if need be). Damaged or stale entries are left
  // for load() to find and report.
  void prefetch_first_frame();
  // Ends the first frame: the entries loaded or stored so far are listed for the next start's
  // prefetch (rewritten only when the list changed).
  void finish_first_frame();
  // Where that list lives.
  std::filesystem::path first_frame_list() const;

  // Where the entry for that key lives; tests damage it on purpose.
  std::filesystem::path entry_path(std::uint64_t content_hash, int width, int height) const;

  // Asks for a prune by these rules once start_pruning() is called; without it that does
  // nothing (a headless run's log must not depend on what earlier runs left in the folder).
  void prune_when_quiet(PruneRules rules);
  void prune_when_quiet();  // by the default rules
  // Begins the prune asked for, on a thread; called once the first frames are drawn.
  void start_pruning();
  // Once the prune has ended (at once if `wait`), logs what it removed, in one line, on the
  // calling thread; a prune that removed nothing stays quiet. Cheap to call every frame.
  void report_pruning(bool wait = false);
  // Prunes the folder now, on the calling thread: what the thread of start_pruning() runs. Only
  // one copy of the game prunes at a time (a lock file in the folder says which); an entry that
  // another copy writes anew while it is being removed stays.
  PruneReport prune(const PruneRules& rules);
  // The line report_pruning() logs for that report; empty when it removed nothing.
  std::string prune_line(const PruneReport& report) const;

 private:
  void log(const std::string& line) const;
  // False, after saying so once, when the folder cannot be made.
  bool ensure_folder();

  struct Key {
    std::uint64_t content_hash;
    int width;
    int height;
    friend bool operator==(const Key&, const Key&) = default;
  };
  struct Prefetched {
    Key key;
    SDL_Surface* surface;  // null once taken
  };
  static std::vector<Prefetched> read_listed(std::filesystem::path folder);
  SDL_Surface* take_prefetched(const Key& key);
  void release_prefetched();
  void note_use(const Key& key);
  // What the pruning thread shares with this one.
  struct Shared;
  void note_in_use(const Key& key);

  std::filesystem::path folder_;
  LogSink log_;
  std::future<std::vector<Prefetched>> prefetching_;
  std::vector<Prefetched> prefetched_;
  bool recording_ = true;  // until the first frame ends
  std::vector<Key> used_;  // by the first frame, in order
  // Set after the first failure to write: later stores are skipped quietly.
  bool write_failed_ = false;
  bool folder_ready_ = false;
  std::uint64_t temp_counter_ = 0;
  // The entries read or written this launch (kept by a prune), and the pruning thread's stop
  // signal; shared with that thread.
  std::shared_ptr<Shared> shared_;
  std::unique_ptr<PruneRules> prune_rules_;  // null until a prune is asked for
  std::future<PruneReport> pruning_;
};

}  // namespace engine
