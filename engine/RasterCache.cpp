#include "engine/RasterCache.h"

#include <SDL.h>
#include <SDL_image.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <mutex>
#include <system_error>
#include <unordered_set>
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

// Seconds since 1970 by the system's clock. Entries' ages are told by their file times, which
// the system's clock sets, so they are measured against that clock and no other.
std::int64_t seconds_now() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return ts.tv_sec;
}

// An entry read when its file time is further than this from now has it set to now: close
// enough for ages counted in days, and most reads then write nothing.
constexpr std::int64_t kTouchAfterSeconds = 24 * 60 * 60;

}  // namespace

namespace {
std::string entry_name(std::uint64_t content_hash, int width, int height);
}  // namespace

struct RasterCache::Shared {
  std::mutex mutex;
  std::unordered_set<std::string> in_use;  // names of the entries read or written this launch
  std::atomic<bool> stop{false};           // set when the cache goes: the prune ends early
};

RasterCache::RasterCache(std::filesystem::path folder, LogSink log)
    : folder_(std::move(folder)), log_(std::move(log)), shared_(std::make_shared<Shared>()) {}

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
  // Used now: its file time says so to the prune (see kTouchAfterSeconds).
  struct stat st {};
  if (surface && fstat(fileno(f), &st) == 0) {
    const std::int64_t off = seconds_now() - static_cast<std::int64_t>(st.st_mtim.tv_sec);
    if (off > kTouchAfterSeconds || off < -kTouchAfterSeconds)
      futimens(fileno(f), nullptr);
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
  if (shared_)
    shared_->stop = true;
  if (pruning_.valid())
    pruning_.wait();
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
      temp_counter_(other.temp_counter_),
      shared_(std::move(other.shared_)),
      prune_rules_(std::move(other.prune_rules_)),
      pruning_(std::move(other.pruning_)) {
  other.prefetched_.clear();
}

RasterCache& RasterCache::operator=(RasterCache&& other) noexcept {
  if (this != &other) {
    if (shared_)
      shared_->stop = true;
    if (pruning_.valid())
      pruning_.wait();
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
    shared_ = std::move(other.shared_);
    prune_rules_ = std::move(other.prune_rules_);
    pruning_ = std::move(other.pruning_);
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
    note_in_use(key);
    return ready;
  }
  const std::filesystem::path path = entry_path(content_hash, width, height);
  const char* wrong = nullptr;
  SDL_Surface* surface = read_entry(path, content_hash, width, height, &wrong);
  if (wrong)
    log("Assets: the cached picture " + path.string() + " is " + wrong + "; rasterising anew");
  if (surface) {
    note_use(key);
    note_in_use(key);
  }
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
  if (ok) {
    note_use({content_hash, width, height});
    note_in_use({content_hash, width, height});
  }
  if (!ok) {
    std::filesystem::remove(temp, ec);
    write_failed_ = true;
    log("Assets: cannot write to the picture cache " + folder_.string() +
        "; rasterising every start");
  }
}

namespace {

// The lock a prune holds, so that two copies of the game never prune the folder at once.
constexpr const char* kPruneLock = "prune.lock";

bool all_digits(std::string_view s, std::size_t max_length) {
  return !s.empty() && s.size() <= max_length &&
         std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Whether `name` is exactly what entry_name() makes; then `key` holds what it names.
bool parse_entry_name(std::string_view name, std::uint64_t* hash, int* width, int* height) {
  constexpr std::string_view kSuffix = ".raster";
  if (name.size() < 16 + kSuffix.size() + 4 || !name.ends_with(kSuffix) || name[16] != '-')
    return false;
  std::uint64_t h = 0;
  for (std::size_t i = 0; i < 16; ++i) {
    const char c = name[i];
    const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (digit < 0)
      return false;
    h = h << 4 | static_cast<std::uint64_t>(digit);
  }
  const std::string_view size = name.substr(17, name.size() - 17 - kSuffix.size());
  const std::size_t x = size.find('x');
  if (x == std::string_view::npos || !all_digits(size.substr(0, x), 4) ||
      !all_digits(size.substr(x + 1), 4))
    return false;
  *hash = h;
  *width = std::stoi(std::string(size.substr(0, x)));
  *height = std::stoi(std::string(size.substr(x + 1)));
  return entry_name(h, *width, *height) == name;  // no leading zeros or other spellings
}

// Whether `name` is `base` + `marker` + "PID-COUNT", as a write's temporary file or an entry a
// prune is removing is named; `base` is then what precedes the marker.
bool split_private_name(std::string_view name, std::string_view marker, std::string_view* base) {
  const std::size_t at = name.rfind(marker);
  if (at == std::string_view::npos)
    return false;
  const std::string_view tail = name.substr(at + marker.size());
  const std::size_t dash = tail.find('-');
  if (dash == std::string_view::npos || !all_digits(tail.substr(0, dash), 10) ||
      !all_digits(tail.substr(dash + 1), 20))
    return false;
  *base = name.substr(0, at);
  return true;
}

enum class NameKind { kForeign, kEntry, kLeftover };

NameKind kind_of(std::string_view name, std::uint64_t* hash, int* width, int* height) {
  if (parse_entry_name(name, hash, width, height))
    return NameKind::kEntry;
  std::string_view base;
  std::uint64_t h = 0;
  int w = 0;
  int ht = 0;
  if (split_private_name(name, ".tmp-", &base) &&
      (base == kFirstFrameList || parse_entry_name(base, &h, &w, &ht)))
    return NameKind::kLeftover;
  if (split_private_name(name, ".prune-", &base) && parse_entry_name(base, &h, &w, &ht))
    return NameKind::kLeftover;
  return NameKind::kForeign;
}

enum class EntryState { kCurrent, kOtherVersion, kDamaged };

// What the header of the entry `name` (whose file is `fd`) says of it.
EntryState state_of(int fd, std::uint64_t hash, int width, int height) {
  Header h{};
  const ssize_t got = pread(fd, &h, sizeof h, 0);
  if (got != static_cast<ssize_t>(sizeof h) || h.magic != kMagic)
    return EntryState::kDamaged;
  if (h.format != kFormat || h.rasteriser != rasteriser_version())
    return EntryState::kOtherVersion;
  if (h.content_hash != hash || h.asked_width != width || h.asked_height != height)
    return EntryState::kDamaged;
  return EntryState::kCurrent;
}

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
         a.st_mtim.tv_nsec == b.st_mtim.tv_nsec && a.st_size == b.st_size;
}

std::string amount(std::uint64_t bytes) {
  char text[32];
  if (bytes < 1024 * 1024)
    std::snprintf(text, sizeof text, "%llu KB",
                  static_cast<unsigned long long>((bytes + 1023) / 1024));
  else
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / (1024.0 * 1024.0));
  return text;
}

}  // namespace

void RasterCache::note_in_use(const Key& key) {
  if (!shared_)
    return;
  std::lock_guard lock(shared_->mutex);
  shared_->in_use.insert(entry_name(key.content_hash, key.width, key.height));
}

void RasterCache::prune_when_quiet(PruneRules rules) {
  prune_rules_ = std::make_unique<PruneRules>(std::move(rules));
}

void RasterCache::prune_when_quiet() {
  prune_when_quiet(PruneRules{});
}

void RasterCache::start_pruning() {
  if (!enabled() || !prune_rules_ || pruning_.valid() || !shared_)
    return;
  // The thread has its own copy of what it needs: this cache may be moved while it runs.
  RasterCache worker(folder_);
  worker.shared_ = shared_;
  pruning_ = std::async(std::launch::async,
                        [worker = std::move(worker), rules = std::move(*prune_rules_)]() mutable {
                          PruneReport report = worker.prune(rules);
                          worker.shared_.reset();  // the copy's end must not stop anything
                          return report;
                        });
  prune_rules_.reset();
}

void RasterCache::report_pruning(bool wait) {
  if (!pruning_.valid())
    return;
  if (!wait && pruning_.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
    return;
  const PruneReport report = pruning_.get();
  if (const std::string line = prune_line(report); !line.empty())
    log(line);
}

std::string RasterCache::prune_line(const PruneReport& r) const {
  if (r.removed() == 0 && r.failed == 0)
    return {};
  std::string why;
  const auto part = [&](int count, const std::string& what) {
    if (count == 0)
      return;
    why += why.empty() ? ": " : ", ";
    why += std::to_string(count) + " " + what;
  };
  part(r.unused, "unused for " + std::to_string(r.unused_for.count() / 86400) + " days");
  part(r.other_version, "made by another version");
  part(r.damaged, "damaged");
  part(r.over_cap, "over the " + amount(r.max_bytes) + " cap");
  part(r.leftovers, "left by writes cut short");
  std::string line = "Assets: pruned the picture cache " + folder_.string() + ": removed " +
                     std::to_string(r.removed()) + " files (" + amount(r.removed_bytes) + why +
                     "), kept " + std::to_string(r.kept) + " (" + amount(r.kept_bytes) + ")";
  if (r.failed > 0)
    line += "; " + std::to_string(r.failed) + " could not be removed";
  return line;
}

RasterCache::PruneReport RasterCache::prune(const PruneRules& rules) {
  PruneReport report;
  if (!enabled() || !shared_)
    return report;
  // Everything below is done relative to this folder's descriptor, and never follows a link:
  // nothing outside the folder is looked at, even if names in it change meanwhile.
  const int dir = open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0)
    return report;
  const int lock = openat(dir, kPruneLock, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (lock < 0 || flock(lock, LOCK_EX | LOCK_NB) != 0) {
    if (lock >= 0)
      close(lock);
    close(dir);
    return report;  // another copy is pruning: once is enough
  }
  report.ran = true;
  report.unused_for = rules.unused_for;
  report.max_bytes = rules.max_bytes;
  const std::int64_t now = seconds_now();
  const auto age_of = [&](const struct stat& st) {
    return std::chrono::seconds(now - static_cast<std::int64_t>(st.st_mtim.tv_sec));
  };
  const auto in_use = [&](const std::string& name) {
    std::lock_guard guard(shared_->mutex);
    return shared_->in_use.count(name) > 0;
  };

  enum class Removal { kRemoved, kGone, kStays, kFailed };
  // Removes the entry judged by `judged`, unless another copy wrote or used it since: the entry
  // is first renamed to a name of this prune's own, which only this prune then removes, so a
  // fresh write that lands in between is seen (another file, or a newer time) and put back.
  const auto remove_entry = [&](const std::string& name, const struct stat& judged) {
    if (in_use(name))
      return Removal::kStays;
    if (rules.before_removing)
      rules.before_removing(name);
    const std::string doomed =
        name + ".prune-" + std::to_string(getpid()) + "-" + std::to_string(++temp_counter_);
    if (renameat(dir, name.c_str(), dir, doomed.c_str()) != 0)
      return errno == ENOENT ? Removal::kGone : Removal::kFailed;
    struct stat now_st {};
    if (fstatat(dir, doomed.c_str(), &now_st, AT_SYMLINK_NOFOLLOW) == 0 &&
        same_file(now_st, judged) && !in_use(name)) {
      return unlinkat(dir, doomed.c_str(), 0) == 0 ? Removal::kRemoved : Removal::kFailed;
    }
    // Written or read anew: it goes back, unless a newer one took its name meanwhile.
    if (linkat(dir, doomed.c_str(), dir, name.c_str(), 0) == 0 || errno == EEXIST)
      unlinkat(dir, doomed.c_str(), 0);
    else
      renameat(dir, doomed.c_str(), dir, name.c_str());
    return Removal::kStays;
  };

  struct Kept {
    std::string name;
    struct stat st;
  };
  std::vector<Kept> kept;
  DIR* listing = nullptr;
  if (const int again = dup(dir); again >= 0) {
    listing = fdopendir(again);
    if (!listing)
      close(again);
  }
  while (listing && !shared_->stop) {
    const dirent* e = readdir(listing);
    if (!e)
      break;
    const std::string name = e->d_name;
    std::uint64_t hash = 0;
    int width = 0;
    int height = 0;
    const NameKind kind = kind_of(name, &hash, &width, &height);
    struct stat st {};
    if (kind == NameKind::kForeign || fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(st.st_mode))
      continue;
    const std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
    if (kind == NameKind::kLeftover) {
      if (age_of(st) <= rules.leftover_after)
        continue;
      if (unlinkat(dir, name.c_str(), 0) == 0) {
        ++report.leftovers;
        report.removed_bytes += size;
      } else if (errno != ENOENT) {
        ++report.failed;
      }
      continue;
    }
    const int fd = openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
      continue;
    const EntryState state = state_of(fd, hash, width, height);
    close(fd);
    int* counter = nullptr;
    if (state == EntryState::kDamaged)
      counter = &report.damaged;
    else if (state == EntryState::kOtherVersion && age_of(st) > rules.other_version_unused_for)
      counter = &report.other_version;
    else if (state == EntryState::kCurrent && age_of(st) > rules.unused_for)
      counter = &report.unused;
    if (!counter) {
      kept.push_back({name, st});
      continue;
    }
    switch (remove_entry(name, st)) {
      case Removal::kRemoved:
        ++*counter;
        report.removed_bytes += size;
        break;
      case Removal::kStays:
        kept.push_back({name, st});
        break;
      case Removal::kFailed:
        ++report.failed;
        kept.push_back({name, st});
        break;
      case Removal::kGone:
        break;
    }
  }
  if (listing)
    closedir(listing);

  // Over the cap: the least recently used go first (by file time; the name settles a tie, so
  // two copies pruning one after the other agree on the order).
  std::uint64_t total = 0;
  for (const Kept& k : kept) total += static_cast<std::uint64_t>(k.st.st_size);
  std::sort(kept.begin(), kept.end(), [](const Kept& a, const Kept& b) {
    if (a.st.st_mtim.tv_sec != b.st.st_mtim.tv_sec)
      return a.st.st_mtim.tv_sec < b.st.st_mtim.tv_sec;
    if (a.st.st_mtim.tv_nsec != b.st.st_mtim.tv_nsec)
      return a.st.st_mtim.tv_nsec < b.st.st_mtim.tv_nsec;
    return a.name < b.name;
  });
  for (auto it = kept.begin(); it != kept.end() && total > rules.max_bytes && !shared_->stop;) {
    const std::uint64_t size = static_cast<std::uint64_t>(it->st.st_size);
    const Removal removal = remove_entry(it->name, it->st);
    if (removal == Removal::kRemoved || removal == Removal::kGone) {
      total -= size;
      if (removal == Removal::kRemoved) {
        ++report.over_cap;
        report.removed_bytes += size;
      }
      it = kept.erase(it);
    } else {
      if (removal == Removal::kFailed)
        ++report.failed;
      ++it;
    }
  }
  report.kept = static_cast<int>(kept.size());
  report.kept_bytes = total;
  close(lock);  // and with it the lock
  close(dir);
  return report;
}

}  // namespace engine
