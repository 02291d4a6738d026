#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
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
class RasterCache {
 public:
  using LogSink = std::function<void(std::string_view)>;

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
};

}  // namespace engine
