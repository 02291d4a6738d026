#include "engine/RasterCache.h"

#include <SDL.h>
#include <SDL_image.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <system_error>
#include <utility>

namespace engine {

namespace {

// What every entry starts with. kFormat changes whenever the layout below does; the rasteriser's
// version is in the header too, since a newer one may draw the same bytes differently.
constexpr std::array<char, 8> kMagic = {'P', 'O', 'R', 'A', 'S', 'T', 'E', 'R'};
constexpr std::uint32_t kFormat = 1;
// Nothing larger is ever rasterised; a header claiming more is damaged.
constexpr int kMaxSide = 4096;

struct Header {
  std::array<char, 8> magic;
  std::uint32_t format;
  std::uint32_t rasteriser;  // SDL_image's version, major·10000 + minor·100 + patch
  std::uint64_t content_hash;
  std::int32_t asked_width;
  std::int32_t asked_height;
  std::int32_t width;
  std::int32_t height;
  std::uint32_t pixel_format;
  std::uint32_t reserved;
  std::uint64_t pixels_hash;
};
static_assert(sizeof(Header) == 56);

std::uint32_t rasteriser_version() {
  const SDL_version* v = IMG_Linked_Version();
  return static_cast<std::uint32_t>(v->major * 10000 + v->minor * 100 + v->patch);
}

// A mix of words good enough to tell damage from data; a cryptographic hash would cost more than
// the rasterisation it saves.
constexpr std::uint64_t kMul = 0x9e3779b97f4a7c15ULL;

std::uint64_t mix(std::uint64_t h, std::uint64_t word) {
  h ^= word * kMul;
  h = (h << 31) | (h >> 33);
  return h * 0xbf58476d1ce4e5b9ULL;
}

std::uint64_t hash_bytes(const void* data, std::size_t size) {
  const auto* p = static_cast<const unsigned char*>(data);
  std::uint64_t h = mix(0x243f6a8885a308d3ULL, size);
  std::size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, p + i, 8);
    h = mix(h, word);
  }
  if (i < size) {
    std::uint64_t tail = 0;
    std::memcpy(&tail, p + i, size - i);
    h = mix(h, tail);
  }
  h ^= h >> 29;
  return h;
}

}  // namespace

namespace {
std::string entry_name(std::uint64_t content_hash, int width, int height);
}  // namespace

RasterCache::RasterCache(std::filesystem::path folder, LogSink log)
    : folder_(std::move(folder)), log_(std::move(log)) {}

std::filesystem::path RasterCache::default_folder() {
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && xdg[0] == '/')
    return std::filesystem::path(xdg) / "pumpkin-orbit";
  if (const char* home = std::getenv("HOME"); home && home[0] == '/')
    return std::filesystem::path(home) / ".cache" / "pumpkin-orbit";
  return {};
}

std::uint64_t RasterCache::hash(std::string_view bytes) {
  return hash_bytes(bytes.data(), bytes.size());
}

std::filesystem::path RasterCache::entry_path(std::uint64_t content_hash, int width,
                                              int height) const {
  return folder_ / entry_name(content_hash, width, height);
}

void RasterCache::log(const std::string& line) const {
  if (log_)
    log_(line);
}

namespace {

// The picture of the entry at `path` for that key; null when there is none, or when it is damaged
// or stale (then `wrong` says which). Touches nothing but the file, so any thread may call it.
SDL_Surface* read_entry(const std::filesystem::path& path, std::uint64_t content_hash, int width,
                        int height, const char** wrong) {
  *wrong = nullptr;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f)
    return nullptr;  // not made yet: the usual miss
  Header h{};
  SDL_Surface* surface = nullptr;
  if (std::fread(&h, sizeof h, 1, f) != 1 || h.magic != kMagic) {
    *wrong = "damaged";
  } else if (h.format != kFormat || h.rasteriser != rasteriser_version() ||
             h.content_hash != content_hash || h.asked_width != width || h.asked_height != height) {
    *wrong = "stale";
  } else if (h.width <= 0 || h.height <= 0 || h.width > kMaxSide || h.height > kMaxSide ||
             SDL_BITSPERPIXEL(h.pixel_format) != 32 || SDL_BYTESPERPIXEL(h.pixel_format) != 4) {
    *wrong = "damaged";
  } else {
    surface = SDL_CreateRGBSurfaceWithFormat(0, h.width, h.height, 32, h.pixel_format);
    if (!surface) {
      std::fclose(f);
      return nullptr;
    }
    const std::size_t row = static_cast<std::size_t>(h.width) * 4;
    auto* pixels = static_cast<unsigned char*>(surface->pixels);
    bool whole = true;
    for (int y = 0; y < h.height && whole; ++y)
      whole = std::fread(pixels + static_cast<std::size_t>(y) * surface->pitch, row, 1, f) == 1;
    // Rows are hashed as stored; a surface's pitch equals its row for 32-bit pixels.
    if (!whole || static_cast<std::size_t>(surface->pitch) != row ||
        hash_bytes(pixels, row * static_cast<std::size_t>(h.height)) != h.pixels_hash ||
        std::fgetc(f) != EOF) {
      SDL_FreeSurface(surface);
      surface = nullptr;
      *wrong = "damaged";
    }
  }
  std::fclose(f);
  return surface;
}

std::string entry_name(std::uint64_t content_hash, int width, int height) {
  char name[64];
  std::snprintf(name, sizeof name, "%016llx-%dx%d.raster",
                static_cast<unsigned long long>(content_hash), width, height);
  return name;
}

// The list of the first frame's entries: one "HASH WIDTH HEIGHT" line each.
constexpr const char* kFirstFrameList = "first-frame.list";
// A list longer than this is not a first frame's; it is damaged, and read no further.
constexpr std::size_t kMaxListed = 512;

}  // namespace

RasterCache::~RasterCache() {
  release_prefetched();
}

void RasterCache::release_prefetched() {
  if (prefetching_.valid())
    prefetched_ = prefetching_.get();
  for (auto& p : prefetched_) {
    if (p.surface)
      SDL_FreeSurface(p.surface);
  }
  prefetched_.clear();
}

RasterCache::RasterCache(RasterCache&& other) noexcept
    : folder_(std::move(other.folder_)),
      log_(std::move(other.log_)),
      prefetching_(std::move(other.prefetching_)),
      prefetched_(std::move(other.prefetched_)),
      recording_(other.recording_),
      used_(std::move(other.used_)),
      write_failed_(other.write_failed_),
      folder_ready_(other.folder_ready_),
      temp_counter_(other.temp_counter_) {
  other.prefetched_.clear();
}

RasterCache& RasterCache::operator=(RasterCache&& other) noexcept {
  if (this != &other) {
    release_prefetched();
    folder_ = std::move(other.folder_);
    log_ = std::move(other.log_);
    prefetching_ = std::move(other.prefetching_);
    prefetched_ = std::move(other.prefetched_);
    other.prefetched_.clear();
    recording_ = other.recording_;
    used_ = std::move(other.used_);
    write_failed_ = other.write_failed_;
    folder_ready_ = other.folder_ready_;
    temp_counter_ = other.temp_counter_;
  }
  return *this;
}

std::filesystem::path RasterCache::first_frame_list() const {
  return folder_ / kFirstFrameList;
}

std::vector<RasterCache::Prefetched> RasterCache::read_listed(std::filesystem::path folder) {
  std::vector<Prefetched> read;
  std::FILE* f = std::fopen((folder / kFirstFrameList).c_str(), "r");
  if (!f)
    return read;
  unsigned long long hash = 0;
  int width = 0;
  int height = 0;
  while (read.size() < kMaxListed && std::fscanf(f, "%llx %d %d", &hash, &width, &height) == 3) {
    const Key key{hash, width, height};
    const char* wrong = nullptr;
    SDL_Surface* surface =
        read_entry(folder / entry_name(hash, width, height), hash, width, height, &wrong);
    if (surface)
      read.push_back({key, surface});
  }
  std::fclose(f);
  return read;
}

void RasterCache::prefetch_first_frame() {
  if (!enabled() || prefetching_.valid())
    return;
  prefetching_ = std::async(std::launch::async, read_listed, folder_);
}

SDL_Surface* RasterCache::take_prefetched(const Key& key) {
  if (prefetching_.valid())
    prefetched_ = prefetching_.get();
  for (auto& p : prefetched_) {
    if (p.surface && p.key == key) {
      SDL_Surface* s = p.surface;
      p.surface = nullptr;
      return s;
    }
  }
  return nullptr;
}

void RasterCache::note_use(const Key& key) {
  if (recording_ && used_.size() < kMaxListed &&
      std::find(used_.begin(), used_.end(), key) == used_.end())
    used_.push_back(key);
}

void RasterCache::finish_first_frame() {
  if (!recording_)
    return;
  recording_ = false;
  if (prefetching_.valid())
    prefetched_ = prefetching_.get();
  std::vector<Key> listed;
  for (const auto& p : prefetched_) listed.push_back(p.key);
  // What was read ahead and not drawn is not needed now.
  release_prefetched();
  if (!enabled() || write_failed_ || used_.empty() || listed == used_)
    return;
  std::string text;
  for (const Key& k : used_) {
    char line[64];
    std::snprintf(line, sizeof line, "%016llx %d %d\n",
                  static_cast<unsigned long long>(k.content_hash), k.width, k.height);
    text += line;
  }
  used_.clear();
  used_.shrink_to_fit();
  if (!ensure_folder())
    return;
  const std::filesystem::path path = first_frame_list();
  std::filesystem::path temp = path;
  temp += ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(++temp_counter_);
  bool ok = false;
  if (std::FILE* f = std::fopen(temp.c_str(), "wb")) {
    ok = std::fwrite(text.data(), text.size(), 1, f) == 1;
    ok = std::fclose(f) == 0 && ok;
  }
  std::error_code ec;
  if (ok) {
    std::filesystem::rename(temp, path, ec);
    ok = !ec;
  }
  if (!ok)
    std::filesystem::remove(temp, ec);
}

SDL_Surface* RasterCache::load(std::uint64_t content_hash, int width, int height) {
  if (!enabled())
    return nullptr;
  const Key key{content_hash, width, height};
  if (SDL_Surface* ready = take_prefetched(key)) {
    note_use(key);
    return ready;
  }
  const std::filesystem::path path = entry_path(content_hash, width, height);
  const char* wrong = nullptr;
  SDL_Surface* surface = read_entry(path, content_hash, width, height, &wrong);
  if (wrong)
    log("Assets: the cached picture " + path.string() + " is " + wrong + "; rasterising anew");
  if (surface)
    note_use(key);
  return surface;
}

bool RasterCache::ensure_folder() {
  if (folder_ready_)
    return true;
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  if (ec || !std::filesystem::is_directory(folder_, ec)) {
    write_failed_ = true;
    log("Assets: cannot make the picture cache " + folder_.string() + " (" +
        (ec ? ec.message() : std::string("not a folder")) + "); rasterising every start");
    return false;
  }
  folder_ready_ = true;
  return true;
}

void RasterCache::store(std::uint64_t content_hash, int width, int height,
                        const SDL_Surface& surface) {
  if (!enabled() || write_failed_ || !ensure_folder())
    return;
  if (surface.format->BytesPerPixel != 4 || surface.w <= 0 || surface.h <= 0 ||
      surface.w > kMaxSide || surface.h > kMaxSide || SDL_MUSTLOCK(&surface))
    return;
  const std::size_t row = static_cast<std::size_t>(surface.w) * 4;
  const auto* pixels = static_cast<const unsigned char*>(surface.pixels);
  // The hash covers the rows as written, without the padding a surface may have.
  std::uint64_t pixels_hash = 0;
  std::string packed;
  if (static_cast<std::size_t>(surface.pitch) == row) {
    pixels_hash = hash_bytes(pixels, row * static_cast<std::size_t>(surface.h));
  } else {
    packed.resize(row * static_cast<std::size_t>(surface.h));
    for (int y = 0; y < surface.h; ++y) {
      std::memcpy(packed.data() + static_cast<std::size_t>(y) * row,
                  pixels + static_cast<std::size_t>(y) * surface.pitch, row);
    }
    pixels_hash = hash_bytes(packed.data(), packed.size());
  }
  Header h{};
  h.magic = kMagic;
  h.format = kFormat;
  h.rasteriser = rasteriser_version();
  h.content_hash = content_hash;
  h.asked_width = width;
  h.asked_height = height;
  h.width = surface.w;
  h.height = surface.h;
  h.pixel_format = surface.format->format;
  h.pixels_hash = pixels_hash;

  const std::filesystem::path path = entry_path(content_hash, width, height);
  std::filesystem::path temp = path;
  temp += ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(++temp_counter_);
  bool ok = false;
  if (std::FILE* f = std::fopen(temp.c_str(), "wb")) {
    ok = std::fwrite(&h, sizeof h, 1, f) == 1;
    if (packed.empty()) {
      ok = ok && std::fwrite(pixels, row * static_cast<std::size_t>(surface.h), 1, f) == 1;
    } else {
      ok = ok && std::fwrite(packed.data(), packed.size(), 1, f) == 1;
    }
    ok = std::fclose(f) == 0 && ok;
  }
  std::error_code ec;
  if (ok) {
    std::filesystem::rename(temp, path, ec);
    ok = !ec;
  }
  if (ok)
    note_use({content_hash, width, height});
  if (!ok) {
    std::filesystem::remove(temp, ec);
    write_failed_ = true;
    log("Assets: cannot write to the picture cache " + folder_.string() +
        "; rasterising every start");
  }
}

}  // namespace engine
