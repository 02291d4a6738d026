#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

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
class RasterCache {
 public:
  using LogSink = std::function<void(std::string_view)>;

  // An empty folder turns the cache off.
  explicit RasterCache(std::filesystem::path folder = {}, LogSink log = {});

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

  // Where the entry for that key lives; tests damage it on purpose.
  std::filesystem::path entry_path(std::uint64_t content_hash, int width, int height) const;

 private:
  void log(const std::string& line) const;
  // False, after saying so once, when the folder cannot be made.
  bool ensure_folder();

  std::filesystem::path folder_;
  LogSink log_;
  // Set after the first failure to write: later stores are skipped quietly.
  bool write_failed_ = false;
  bool folder_ready_ = false;
  std::uint64_t temp_counter_ = 0;
};

}  // namespace engine
