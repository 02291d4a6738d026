#include "engine/Assets.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <future>
#include <limits>
#include <list>
#include <map>
#include <thread>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/FontFiles.h"
#include "engine/RasterCache.h"

namespace engine {

namespace {

// Textures alive at once, whatever their age; the least recently drawn go first. Idle ones go
// sooner (kIdleFrames), so these only bound a frame that draws very many.
constexpr std::size_t kMaxSpriteTextures = 192;
constexpr std::size_t kMaxTextTextures = 256;
constexpr std::size_t kMaxShapeTextures = 64;
// A texture not drawn for this many frames (a second) is destroyed: what the last scene showed, the
// sizes a sprite passed through while it grew, the survival seconds of a minute ago. Drawing it
// again costs a read from the picture cache or a rasterisation, once.
constexpr std::int64_t kIdleFrames = 60;
// How often idle textures are looked for.
constexpr std::int64_t kSweepFrames = 30;
// Nothing is rasterised larger than this on either side.
constexpr int kMaxRasterSide = 4096;
constexpr int kSoftDotSide = 64;
// A sprite changing size is rasterised at sizes on a grid of this ratio, and a texture made for
// up to one step more than the drawn size serves it: a growing, shrinking or pulsing sprite
// makes a few textures, not one per frame.
constexpr float kBucketRatio = 1.189207f;  // 2^(1/4)
// Sizes up to this many pixels have a bucket of their own.
constexpr int kFineBuckets = 16;
// The frame at which the picture cache's prune begins (three seconds at 60 frames a second).
constexpr std::int64_t kPruneFrame = 180;

// Frames without a rasterisation after which a sprite's size counts as steady.
constexpr std::int64_t kSettleFrames = 30;
// Sizes of one sprite followed at once to see whether one holds (copies drawn at sizes of their
// own); more in one frame are not followed, and they never count as holding.
constexpr std::size_t kMostAskedSizes = 8;

// Rounds a drawn size up to the next size on the grid.
int size_bucket(float pixels) {
  int n = static_cast<int>(std::ceil(pixels - 0.01f));
  n = std::clamp(n, 1, kMaxRasterSide);
  if (n <= kFineBuckets)
    return n;
  const double steps =
      std::ceil(std::log(static_cast<double>(n) / kFineBuckets) / std::log(kBucketRatio) - 1e-6);
  const int bucket = static_cast<int>(std::ceil(kFineBuckets * std::pow(kBucketRatio, steps)));
  return std::clamp(std::max(bucket, n), 1, kMaxRasterSide);
}

bool ends_with_svg(std::string_view path) {
  if (path.size() < 4)
    return false;
  std::string_view ext = path.substr(path.size() - 4);
  auto lower = [](char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); };
  return lower(ext[0]) == '.' && lower(ext[1]) == 's' && lower(ext[2]) == 'v' &&
         lower(ext[3]) == 'g';
}

struct StringHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

std::size_t mix_hash(std::size_t seed, std::size_t value) {
  return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

bool fully_opaque(SDL_Surface* surface) {
  if (SDL_HasColorKey(surface))
    return false;
  const SDL_PixelFormat* f = surface->format;
  if (!f->Amask)
    return f->BytesPerPixel >= 2;
  if (f->BytesPerPixel != 4 || SDL_MUSTLOCK(surface))
    return false;
  for (int y = 0; y < surface->h; ++y) {
    const auto* row = reinterpret_cast<const Uint32*>(
        static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch);
    for (int x = 0; x < surface->w; ++x) {
      if ((row[x] & f->Amask) != f->Amask)
        return false;
    }
  }
  return true;
}

// Puts the red and blue bytes of 32-bit pixels the other way round: RGBA32 becomes ARGB8888.
void swap_red_and_blue(SDL_Surface* surface) {
  for (int y = 0; y < surface->h; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<std::uint8_t*>(surface->pixels) +
                                          static_cast<std::ptrdiff_t>(y) * surface->pitch);
    for (int x = 0; x < surface->w; ++x) {
      const Uint32 v = row[x];
      row[x] = (v & 0xff00ff00u) | ((v & 0xffu) << 16) | ((v >> 16) & 0xffu);
    }
  }
}

// A texture of the surface's picture. The surface is the caller's to free, and its pixels may
// be changed on the way.
// A software renderer drawing into a window whose pixels are XRGB8888 (an X11 window at 24-bit
// depth, say).
bool draws_into_xrgb_window(SDL_Renderer* renderer, const SDL_RendererInfo& info) {
  if ((info.flags & SDL_RENDERER_SOFTWARE) == 0)
    return false;
  SDL_Window* window = SDL_RenderGetWindow(renderer);
  const SDL_Surface* frame = window ? SDL_GetWindowSurface(window) : nullptr;
  return frame && frame->format->format == SDL_PIXELFORMAT_RGB888;
}

Assets::Texture make_texture(SDL_Renderer* renderer, SDL_Surface* surface) {
  Assets::Texture t;
  t.opaque = fully_opaque(surface);
  // Textures in the renderer's own first format: the software renderer then blends with its
  // fast same-format path instead of converting every pixel of every copy. An opaque picture
  // that a software renderer copies into an XRGB8888 window is made in the window's format:
  // copied unblended (a backdrop), it is then rows of bytes copied as they are.
  SDL_RendererInfo info;
  const bool known = SDL_GetRendererInfo(renderer, &info) == 0 && info.num_texture_formats > 0 &&
                     SDL_ISPIXELFORMAT_ALPHA(info.texture_formats[0]);
  Uint32 wanted = known ? info.texture_formats[0] : surface->format->format;
  if (known && wanted == SDL_PIXELFORMAT_ARGB8888 && t.opaque &&
      draws_into_xrgb_window(renderer, info))
    wanted = SDL_PIXELFORMAT_RGB888;
  if (surface->format->format == SDL_PIXELFORMAT_RGBA32 &&
      (wanted == SDL_PIXELFORMAT_ARGB8888 || wanted == SDL_PIXELFORMAT_RGB888) &&
      !SDL_MUSTLOCK(surface)) {
    // What the rasteriser gives and what the renderer wants differ only in the order of two
    // bytes (XRGB8888 holds an opaque ARGB8888 picture's bytes as they are): turned round in
    // place, the pixels go to the texture without a converted copy of the whole picture (a large
    // backdrop's worth of memory at every rasterisation).
    swap_red_and_blue(surface);
    t.texture =
        SDL_CreateTexture(renderer, wanted, SDL_TEXTUREACCESS_STATIC, surface->w, surface->h);
    if (t.texture && SDL_UpdateTexture(t.texture, nullptr, surface->pixels, surface->pitch) != 0) {
      SDL_DestroyTexture(t.texture);
      t.texture = nullptr;
    }
  } else {
    SDL_Surface* converted = nullptr;
    if (known && surface->format->format != wanted)
      converted = SDL_ConvertSurfaceFormat(surface, wanted, 0);
    t.texture = SDL_CreateTextureFromSurface(renderer, converted ? converted : surface);
    if (converted)
      SDL_FreeSurface(converted);
  }
  if (!t.texture)
    return t;
  SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(t.texture, SDL_ScaleModeLinear);
  t.width = surface->w;
  t.height = surface->h;
  return t;
}

// A text as drawn: looked up with a view, stored with its own copy of the characters.
struct TextKeyView {
  std::string_view text;
  int size;
  int outline;
  int wrap;
  int align;
  bool bold;
  std::uint32_t rgb;
  friend bool operator==(const TextKeyView&, const TextKeyView&) = default;
};

struct TextKey {
  std::string text;
  int size;
  int outline;
  int wrap;
  int align;
  bool bold;
  std::uint32_t rgb;
  TextKeyView view() const { return {text, size, outline, wrap, align, bold, rgb}; }
};

struct TextKeyHash {
  using is_transparent = void;
  std::size_t operator()(const TextKeyView& k) const {
    std::size_t h = std::hash<std::string_view>{}(k.text);
    h = mix_hash(h, static_cast<std::size_t>(k.size));
    h = mix_hash(h, static_cast<std::size_t>(k.outline));
    h = mix_hash(h, static_cast<std::size_t>(k.wrap));
    h = mix_hash(h, static_cast<std::size_t>(k.rgb));
    return mix_hash(h, static_cast<std::size_t>(k.align * 2 + (k.bold ? 1 : 0)));
  }
  std::size_t operator()(const TextKey& k) const { return (*this)(k.view()); }
};

struct TextKeyEqual {
  using is_transparent = void;
  static TextKeyView v(const TextKeyView& k) { return k; }
  static TextKeyView v(const TextKey& k) { return k.view(); }
  template <class A, class B>
  bool operator()(const A& a, const B& b) const {
    return v(a) == v(b);
  }
};

struct ShapeKey {
  int width;
  int height;
  int radius;
  Color fill;
  Color border;
  int border_px;
  friend bool operator==(const ShapeKey&, const ShapeKey&) = default;
};

// A shape's key, its sizes clamped to what can be rasterised.
ShapeKey shape_key(int width_px, int height_px, int radius_px, Color fill, Color border,
                   int border_px) {
  width_px = std::clamp(width_px, 1, kMaxRasterSide);
  height_px = std::clamp(height_px, 1, kMaxRasterSide);
  radius_px = std::clamp(radius_px, 0, std::min(width_px, height_px) / 2);
  border_px = std::clamp(border_px, 0, std::min(width_px, height_px) / 2);
  // Without a border its colour shows nowhere: a panel fading its unseen border keeps its shape.
  if (border_px == 0)
    border = Color{0, 0, 0, 0};
  return {width_px, height_px, radius_px, fill, border, border_px};
}

struct ShapeKeyHash {
  std::size_t operator()(const ShapeKey& k) const {
    auto packed = [](Color c) {
      return static_cast<std::size_t>(c.r) << 24 | static_cast<std::size_t>(c.g) << 16 |
             static_cast<std::size_t>(c.b) << 8 | c.a;
    };
    std::size_t h = static_cast<std::size_t>(k.width) * 8191 + static_cast<std::size_t>(k.height);
    h = mix_hash(h, static_cast<std::size_t>(k.radius));
    h = mix_hash(h, packed(k.fill));
    h = mix_hash(h, packed(k.border));
    return mix_hash(h, static_cast<std::size_t>(k.border_px));
  }
};

// Textures by key, the least recently used destroyed first once `capacity` is passed or once
// idle for long enough.
template <class Key, class Hash, class Equal>
class TextureLru {
 public:
  explicit TextureLru(std::size_t capacity) : capacity_(capacity) {}
  TextureLru(const TextureLru&) = delete;
  TextureLru& operator=(const TextureLru&) = delete;
  ~TextureLru() { clear(); }

  template <class K>
  const Assets::Texture* find(const K& key, std::int64_t frame) {
    auto it = index_.find(key);
    if (it == index_.end())
      return nullptr;
    entries_.splice(entries_.begin(), entries_, it->second);
    it->second->last_frame = frame;
    return &it->second->texture;
  }
  // `owned` tells whether the texture is the cache's to destroy (the placeholder is not).
  const Assets::Texture& insert(Key key, Assets::Texture texture, bool owned, std::int64_t frame) {
    entries_.push_front({std::move(key), texture, owned, frame});
    index_.emplace(entries_.front().key, entries_.begin());
    while (entries_.size() > capacity_) pop_back();
    return entries_.front().texture;
  }
  std::size_t size() const { return entries_.size(); }
  // Destroys every texture last drawn before `frame`.
  void drop_unused_since(std::int64_t frame) {
    while (!entries_.empty() && entries_.back().last_frame < frame) pop_back();
  }
  // Destroys the texture of `key` unless it was drawn in `frame`.
  void drop_unless_drawn_in(const Key& key, std::int64_t frame) {
    auto it = index_.find(key);
    if (it == index_.end() || it->second->last_frame >= frame)
      return;
    const auto entry = it->second;
    if (entry->owned && entry->texture.texture)
      SDL_DestroyTexture(entry->texture.texture);
    index_.erase(it);
    entries_.erase(entry);
  }
  // Destroys every texture for whose key and last frame `drop` holds.
  template <class Drop>
  void drop_if(Drop drop) {
    for (auto it = entries_.begin(); it != entries_.end();) {
      if (!drop(it->key, it->last_frame)) {
        ++it;
        continue;
      }
      if (it->owned && it->texture.texture)
        SDL_DestroyTexture(it->texture.texture);
      index_.erase(it->key);
      it = entries_.erase(it);
    }
  }
  void clear() {
    for (auto& e : entries_) {
      if (e.owned && e.texture.texture)
        SDL_DestroyTexture(e.texture.texture);
    }
    entries_.clear();
    index_.clear();
  }

 private:
  struct Entry {
    Key key;
    Assets::Texture texture;
    bool owned;
    std::int64_t last_frame;
  };
  void pop_back() {
    Entry& e = entries_.back();
    if (e.owned && e.texture.texture)
      SDL_DestroyTexture(e.texture.texture);
    index_.erase(e.key);
    entries_.pop_back();
  }

  using Entries = std::list<Entry>;
  std::size_t capacity_;
  Entries entries_;
  std::unordered_map<Key, typename Entries::iterator, Hash, Equal> index_;
};

// The whole of a file, or nothing when it cannot be read.
std::optional<std::string> read_file(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f)
    return std::nullopt;
  std::string bytes;
  char buf[16384];
  std::size_t n = 0;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed)
    return std::nullopt;
  return bytes;
}

std::string hex_colour(Color c) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x", c.r, c.g, c.b);
  return buf;
}

// The soft dot: white, its alpha falling smoothly from the centre to nothing at the edge.
SDL_Surface* soft_dot_picture() {
  SDL_Surface* s =
      SDL_CreateRGBSurfaceWithFormat(0, kSoftDotSide, kSoftDotSide, 32, SDL_PIXELFORMAT_RGBA32);
  if (!s)
    return nullptr;
  const float r = kSoftDotSide * 0.5f;
  for (int y = 0; y < kSoftDotSide; ++y) {
    auto* row = static_cast<std::uint8_t*>(s->pixels) + y * s->pitch;
    for (int x = 0; x < kSoftDotSide; ++x) {
      const float dx = (x + 0.5f - r) / r;
      const float dy = (y + 0.5f - r) / r;
      const float d2 = std::min(1.0f, dx * dx + dy * dy);
      const float a = (1 - d2) * (1 - d2);
      row[x * 4 + 0] = row[x * 4 + 1] = row[x * 4 + 2] = 255;
      row[x * 4 + 3] = static_cast<std::uint8_t>(std::lround(a * 255));
    }
  }
  return s;
}

// Writes `picture` (RGBA32) scaled to side×side into the sheet at (x, y), every channel
// multiplied by the colour's as a tinted copy would: the cell then needs no tint when drawn.
bool paint_cell(SDL_Surface* sheet, SDL_Surface* picture, int x, int y, int side, Color c) {
  SDL_Surface* cell = picture;
  if (picture->w != side || picture->h != side) {
    cell = SDL_CreateRGBSurfaceWithFormat(0, side, side, 32, SDL_PIXELFORMAT_RGBA32);
    if (!cell || SDL_SoftStretchLinear(picture, nullptr, cell, nullptr) != 0) {
      if (cell)
        SDL_FreeSurface(cell);
      return false;
    }
  }
  const int tint[4] = {c.r, c.g, c.b, c.a};
  for (int row = 0; row < side; ++row) {
    const auto* from = static_cast<const std::uint8_t*>(cell->pixels) + row * cell->pitch;
    auto* to = static_cast<std::uint8_t*>(sheet->pixels) + (y + row) * sheet->pitch + x * 4;
    for (int i = 0; i < side * 4; ++i) {
      to[i] = static_cast<std::uint8_t>(from[i] * tint[i % 4] / 255);
    }
  }
  if (cell != picture)
    SDL_FreeSurface(cell);
  return true;
}

// An SVG rasterised for width×height (0: as its proportions give); null when the bytes are no
// SVG. Touches nothing shared, so any thread may call it.
SDL_Surface* rasterise_svg_bytes(std::string_view svg, int width, int height) {
  SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
  if (!rw)
    return nullptr;
  SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, width, height);
  SDL_RWclose(rw);
  if (s && (s->w <= 0 || s->h <= 0)) {
    SDL_FreeSurface(s);
    return nullptr;
  }
  return s;
}

// The size the faces are opened at ahead of use; each text sets its own size when drawn.
constexpr int kAheadFontSize = 32;

}  // namespace

struct Assets::FontsAhead {
  struct Ready {
    bool ttf_ready = false;
    std::string ttf_error;
    std::array<std::string, 2> files;
    std::array<TTF_Font*, 2> fonts{};
  };
  std::future<Ready> ready;

  // Never handed over (no window after all): what was started is undone.
  ~FontsAhead() {
    if (!ready.valid())
      return;
    Ready r = ready.get();
    for (TTF_Font* font : r.fonts) {
      if (font)
        TTF_CloseFont(font);
    }
    if (r.ttf_ready)
      TTF_Quit();
  }
};

struct Assets::SpriteFile {
  struct Sized {
    int key_w;  // the size it was made for, before fitting the artwork's proportions
    int key_h;
    Texture texture;
    std::uint64_t last_used;
    std::int64_t last_frame;   // the frame it was last drawn in
    std::int64_t first_frame;  // the frame it was made in
  };
  std::string path;  // relative to the root
  bool failed = false;
  bool svg = false;
  float aspect = 0;  // height / width of the artwork; 0 until first rasterised
  std::optional<std::uint64_t> content_hash;  // of the file's bytes, once read
  std::int64_t last_raster_frame = -kSettleFrames;
  Texture whole;  // a PNG, at its own size
  std::vector<Sized> sizes;
  // The sizes asked for in the last frames (not with exact sizes), each with the frame since
  // which it has been asked for in every frame: a sprite that never holds a size (breathing,
  // pulsing) keeps the rasterisation that covers it instead of getting each size sharp in turn.
  struct Asked {
    int w;
    int h;
    std::int64_t since;
    std::int64_t last;
  };
  std::vector<Asked> asked;
};

struct Assets::Impl {
  using Sized = SpriteFile::Sized;
  struct SheetEntry {
    Sheet sheet;
    std::int64_t last_frame;
  };

  ~Impl() {
    finish_ahead();
    for (auto& [path, file] : sprites) {
      if (file.whole.texture)
        SDL_DestroyTexture(file.whole.texture);
      for (auto& s : file.sizes) SDL_DestroyTexture(s.texture.texture);
    }
    drop_sheets_unused_since(std::numeric_limits<std::int64_t>::max());
    texts.clear();
    shapes.clear();
    if (fonts_ahead)
      adopt_fonts_ahead(nullptr);
    for (auto& [key, open] : fonts) {
      if (open.font)
        TTF_CloseFont(open.font);
    }
    if (dot.texture)
      SDL_DestroyTexture(dot.texture);
    if (magenta.texture)
      SDL_DestroyTexture(magenta.texture);
    if (ttf_ready)
      TTF_Quit();
  }

  // An SVG rasterised for width×height (0: as its proportions give), read back from the cache
  // when it holds that picture; null when the bytes are no SVG.
  SDL_Surface* rasterise_svg(std::string_view svg, std::uint64_t content_hash, int width,
                             int height) {
    SDL_Surface* s = height == 0 ? take_ahead(content_hash, width) : nullptr;
    if (!s) {
      if (SDL_Surface* cached = cache.load(content_hash, width, height))
        return cached;
      s = rasterise_svg_bytes(svg, width, height);
    }
    if (s)
      cache.store(content_hash, width, height, *s);
    return s;
  }

  // Rasterisations begun on threads for the frame being drawn (see rasterise_ahead), in the
  // order the frame draws them.
  struct AheadJob {
    std::uint64_t content_hash;
    int width;
    std::string svg;
    std::promise<SDL_Surface*> done;
    std::future<SDL_Surface*> result;
    bool taken = false;
  };
  std::vector<std::unique_ptr<AheadJob>> ahead_jobs;
  std::atomic<std::size_t> ahead_next{0};
  std::vector<std::future<void>> ahead_workers;

  void run_ahead_jobs() {
    for (;;) {
      const std::size_t i = ahead_next.fetch_add(1);
      if (i >= ahead_jobs.size())
        return;
      AheadJob& job = *ahead_jobs[i];
      job.done.set_value(rasterise_svg_bytes(job.svg, job.width, 0));
    }
  }

  // The rasterisation begun ahead for that key, waiting for it if need be; null when none was.
  SDL_Surface* take_ahead(std::uint64_t content_hash, int width) {
    for (auto& job : ahead_jobs) {
      if (!job->taken && job->content_hash == content_hash && job->width == width) {
        job->taken = true;
        return job->result.get();
      }
    }
    return nullptr;
  }

  // Waits for the threads and frees what was rasterised ahead and never asked for.
  void finish_ahead() {
    for (auto& w : ahead_workers) w.get();
    ahead_workers.clear();
    for (auto& job : ahead_jobs) {
      if (!job->taken) {
        if (SDL_Surface* s = job->result.get())
          SDL_FreeSurface(s);
      }
    }
    ahead_jobs.clear();
    ahead_next = 0;
  }

  // Destroys every sized sprite texture last drawn before `frame`.
  void drop_sprites_unused_since(std::int64_t frame) {
    for (auto& [path, file] : sprites) {
      std::erase_if(file.sizes, [&](const Sized& s) {
        if (s.last_frame >= frame)
          return false;
        SDL_DestroyTexture(s.texture.texture);
        --sprite_textures;
        return true;
      });
    }
  }

  // Makes room for one more sized sprite texture by dropping the one drawn longest ago.
  void evict_sprite_if_full() {
    if (sprite_textures < kMaxSpriteTextures)
      return;
    SpriteFile* oldest_file = nullptr;
    std::size_t oldest = 0;
    for (auto& [path, file] : sprites) {
      for (std::size_t i = 0; i < file.sizes.size(); ++i) {
        if (!oldest_file || file.sizes[i].last_used < oldest_file->sizes[oldest].last_used) {
          oldest_file = &file;
          oldest = i;
        }
      }
    }
    if (!oldest_file)
      return;
    SDL_DestroyTexture(oldest_file->sizes[oldest].texture.texture);
    oldest_file->sizes.erase(oldest_file->sizes.begin() + static_cast<std::ptrdiff_t>(oldest));
    --sprite_textures;
  }

  // Destroys every particle sheet last drawn before `frame`.
  void drop_sheets_unused_since(std::int64_t frame) {
    std::erase_if(sheets, [&](const auto& entry) {
      const SheetEntry& e = entry.second;
      if (e.last_frame >= frame)
        return false;
      if (e.sheet.texture.texture && !e.sheet.texture.placeholder)
        SDL_DestroyTexture(e.sheet.texture.texture);
      return true;
    });
  }

  RasterCache cache;
  std::unordered_map<std::string, SpriteFile, StringHash, std::equal_to<>> sprites;
  std::unordered_map<std::string, SheetEntry, StringHash, std::equal_to<>> sheets;
  std::string sheet_key;  // kept, so that looking up a sheet allocates nothing
  std::size_t sprite_textures = 0;
  std::uint64_t use_clock = 0;

  TextureLru<TextKey, TextKeyHash, TextKeyEqual> texts{kMaxTextTextures};
  TextureLru<ShapeKey, ShapeKeyHash, std::equal_to<>> shapes{kMaxShapeTextures};

  bool ttf_tried = false;
  bool ttf_ready = false;
  void find_fonts(const std::string& root) {
    if (fonts_looked_up)
      return;
    fonts_looked_up = true;
    const auto files = find_font_files(root);
    font_file[0] = files[0];
    font_file[1] = files[1];
  }

  // Takes over what was started ahead, waiting for it if need be.
  void adopt_fonts_ahead(Assets* assets);
  std::shared_ptr<FontsAhead> fonts_ahead;

  bool fonts_looked_up = false;
  // Font files for regular and bold; empty until looked up; "failed" once looked up in vain.
  std::string font_file[2];
  bool font_failed[2] = {false, false};
  struct OpenFont {
    TTF_Font* font = nullptr;
    int size = 0;  // the pixel size it is set to now
  };
  // By (bold, outline).
  std::map<std::pair<bool, int>, OpenFont> fonts;

  Texture dot;
  Texture magenta;
};

Assets::Assets(SDL_Renderer* renderer, std::string root, LogSink log)
    : renderer_(renderer),
      root_(std::move(root)),
      log_(std::move(log)),
      impl_(std::make_unique<Impl>()) {}

Assets::~Assets() = default;

std::size_t Assets::live_textures() const {
  return impl_->sprite_textures + impl_->sheets.size() + impl_->texts.size() + impl_->shapes.size();
}

void Assets::begin_frame() {
  impl_->finish_ahead();
  ++frame_;
  // The first frame is drawn: the next start reads ahead what it drew with.
  if (frame_ == 2)
    impl_->cache.finish_first_frame();
  // Some seconds in, the start's reading and rasterising is over: a quiet moment to prune the
  // picture cache, on a thread of its own, if the game asked for it.
  if (frame_ == kPruneFrame)
    impl_->cache.start_pruning();
  impl_->cache.report_pruning();
  if (frame_ % kSweepFrames != 0)
    return;
  const std::int64_t since = frame_ - kIdleFrames;
  impl_->drop_sprites_unused_since(since);
  impl_->drop_sheets_unused_since(since);
  impl_->texts.drop_unused_since(since);
  impl_->shapes.drop_unused_since(since);
}

void Assets::let_go_of_undrawn() {
  impl_->drop_sprites_unused_since(frame_);
  impl_->drop_sheets_unused_since(frame_);
  impl_->texts.drop_unused_since(frame_);
  impl_->shapes.drop_unused_since(frame_);
}

void Assets::use_raster_cache(std::filesystem::path folder) {
  impl_->cache = RasterCache(std::move(folder), log_);
}

void Assets::use_raster_cache(RasterCache cache) {
  impl_->cache = std::move(cache);
}

void Assets::rasterise_ahead(std::span<const Wanted> wanted) {
  impl_->finish_ahead();
  // Only sprites never drawn before: a sprite drawn before may be changing size, and what size
  // it gets then is its draw's to decide.
  for (const Wanted& w : wanted) {
    if (!ends_with_svg(w.path) || impl_->sprites.find(w.path) != impl_->sprites.end())
      continue;
    const auto full = find(w.path);
    if (!full)
      continue;  // the draw says so
    auto bytes = read_file(*full);
    if (!bytes)
      continue;
    const std::uint64_t hash = RasterCache::hash(*bytes);
    // What a first draw rasterises: the width asked for, the height as the artwork gives.
    const int width = std::clamp(static_cast<int>(std::lround(w.width)), 1, kMaxRasterSide);
    const bool queued = std::any_of(
        impl_->ahead_jobs.begin(), impl_->ahead_jobs.end(),
        [&](const auto& job) { return job->content_hash == hash && job->width == width; });
    std::error_code ec;
    if (queued || (impl_->cache.enabled() &&
                   std::filesystem::exists(impl_->cache.entry_path(hash, width, 0), ec)))
      continue;
    auto job = std::make_unique<Impl::AheadJob>();
    job->content_hash = hash;
    job->width = width;
    job->svg = std::move(*bytes);
    job->result = job->done.get_future();
    impl_->ahead_jobs.push_back(std::move(job));
  }
  // One alone is rasterised where it is drawn, as before; threads pay off from two on.
  if (impl_->ahead_jobs.size() < 2) {
    impl_->ahead_jobs.clear();
    return;
  }
  const unsigned cores = std::max(2u, std::thread::hardware_concurrency());
  const std::size_t threads = std::min<std::size_t>({impl_->ahead_jobs.size(), cores - 1, 4});
  for (std::size_t i = 0; i < threads; ++i) {
    impl_->ahead_workers.push_back(
        std::async(std::launch::async, [impl = impl_.get()] { impl->run_ahead_jobs(); }));
  }
}

std::shared_ptr<Assets::FontsAhead> Assets::open_fonts_ahead(std::string root) {
  auto ahead = std::make_shared<FontsAhead>();
  ahead->ready = std::async(std::launch::async, [root = std::move(root)] {
    FontsAhead::Ready r;
    if (TTF_Init() != 0) {
      r.ttf_error = TTF_GetError();
      return r;
    }
    r.ttf_ready = true;
    r.files = find_font_files(root);
    for (int face = 0; face < 2; ++face) {
      if (!r.files[face].empty())
        r.fonts[face] = TTF_OpenFont(r.files[face].c_str(), kAheadFontSize);
    }
    return r;
  });
  return ahead;
}

void Assets::use_fonts(std::shared_ptr<FontsAhead> ahead) {
  if (impl_->ttf_tried || !ahead || !ahead->ready.valid())
    return;
  impl_->fonts_ahead = std::move(ahead);
}

void Assets::Impl::adopt_fonts_ahead(Assets* assets) {
  FontsAhead::Ready r = fonts_ahead->ready.get();
  fonts_ahead.reset();
  ttf_tried = true;
  ttf_ready = r.ttf_ready;
  if (!r.ttf_ready) {
    if (assets) {
      assets->log("Assets: text is unavailable, SDL_ttf did not start (" + r.ttf_error +
                  "); texts draw as placeholders");
    }
    return;
  }
  fonts_looked_up = true;
  for (int face = 0; face < 2; ++face) {
    font_file[face] = r.files[face];
    // A face that did not open is opened again, and said, at its first text.
    if (r.fonts[face])
      fonts[{face == 1, 0}] = OpenFont{r.fonts[face], kAheadFontSize};
  }
}

void Assets::log(std::string_view line) const {
  if (log_)
    log_(line);
}

std::optional<std::string> Assets::find(std::string_view relative) const {
  std::string full = root_;
  if (!full.empty() && full.back() != '/')
    full += '/';
  full += relative;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(full, ec))
    return std::nullopt;
  return full;
}

Assets::Texture Assets::placeholder() {
  if (!impl_->magenta.texture) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 2, 2, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s)
      return {};
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 255, 0, 255, 255));
    impl_->magenta = make_texture(renderer_, s);
    SDL_FreeSurface(s);
  }
  Texture t = impl_->magenta;
  t.placeholder = true;
  return t;
}

Assets::Texture Assets::soft_dot() {
  if (!impl_->dot.texture) {
    SDL_Surface* s = soft_dot_picture();
    if (!s)
      return placeholder();
    impl_->dot = make_texture(renderer_, s);
    SDL_FreeSurface(s);
    ++rasterisations_;
  }
  return impl_->dot;
}

Assets::SpriteFile* Assets::sprite_file(std::string_view path) {
  auto it = impl_->sprites.find(path);
  if (it == impl_->sprites.end()) {
    it = impl_->sprites.emplace(std::string(path), SpriteFile{}).first;
    it->second.path = it->first;
    it->second.svg = ends_with_svg(path);
    if (!find(path)) {
      it->second.failed = true;
      log("Assets: sprite '" + std::string(path) + "' not found under '" + root_ +
          "'; drawing a magenta placeholder");
    }
  }
  return it->second.failed ? nullptr : &it->second;
}

SDL_Surface* Assets::sprite_picture(std::string_view path, int width) {
  SpriteFile* file = sprite_file(path);
  if (!file)
    return nullptr;
  const std::string full = root_ + (root_.empty() || root_.back() == '/' ? "" : "/") + file->path;
  SDL_Surface* s = nullptr;
  if (file->svg) {
    if (const auto bytes = read_file(full)) {
      if (!file->content_hash)
        file->content_hash = RasterCache::hash(*bytes);
      s = impl_->rasterise_svg(*bytes, *file->content_hash, std::clamp(width, 1, kMaxRasterSide),
                               0);
    }
  } else {
    s = IMG_Load(full.c_str());
  }
  ++rasterisations_;
  if (!s) {
    file->failed = true;
    log("Assets: cannot read sprite '" + file->path + "' (" + SDL_GetError() +
        "); drawing a magenta placeholder");
  }
  return s;
}

const Assets::Sheet& Assets::particle_sheet(std::string_view sprite, std::span<const int> sides,
                                            std::span<const Color> colours) {
  // The key: the sprite, then each cell's side and colour.
  std::string& key = impl_->sheet_key;
  key.assign(sprite);
  key.push_back('\0');
  for (std::size_t i = 0; i < sides.size(); ++i) {
    const Color c = i < colours.size() ? colours[i] : Color{};
    const std::int32_t side = sides[i];
    key.append(reinterpret_cast<const char*>(&side), sizeof side);
    key.append({static_cast<char>(c.r), static_cast<char>(c.g), static_cast<char>(c.b),
                static_cast<char>(c.a)});
  }
  if (auto it = impl_->sheets.find(std::string_view(key)); it != impl_->sheets.end()) {
    it->second.last_frame = frame_;
    return it->second.sheet;
  }

  Sheet sheet;
  int largest = 0;
  for (const int side : sides) largest = std::max(largest, std::clamp(side, 0, kMaxRasterSide));
  SDL_Surface* picture = nullptr;
  if (largest > 0) {
    picture = sprite.empty() ? soft_dot_picture() : sprite_picture(sprite, largest);
    if (picture && picture->format->format != SDL_PIXELFORMAT_RGBA32) {
      SDL_Surface* converted = SDL_ConvertSurfaceFormat(picture, SDL_PIXELFORMAT_RGBA32, 0);
      SDL_FreeSurface(picture);
      picture = converted;
    }
  }
  // Cells on a square grid, a pixel of clear space between them so that a smoothly sampled
  // edge takes nothing from its neighbour.
  const int stride = largest + 1;
  const int count = static_cast<int>(sides.size());
  const int columns = std::max(1, static_cast<int>(std::ceil(std::sqrt(count))));
  const int rows = std::max(1, (count + columns - 1) / columns);
  SDL_Surface* atlas = nullptr;
  if (picture) {
    const auto pow2 = [](int v) {
      return static_cast<int>(std::bit_ceil(static_cast<unsigned>(v)));
    };
    atlas = SDL_CreateRGBSurfaceWithFormat(0, pow2(columns * stride), pow2(rows * stride), 32,
                                           SDL_PIXELFORMAT_RGBA32);
  }
  bool ok = atlas != nullptr;
  if (ok) {
    SDL_FillRect(atlas, nullptr, 0);
    sheet.cells.resize(sides.size());
    for (int i = 0; i < count && ok; ++i) {
      const int side = std::clamp(sides[i], 0, largest);
      SheetCell& cell = sheet.cells[i];
      cell = {(i % columns) * stride, (i / columns) * stride, side, side};
      if (side > 0) {
        const Color c = static_cast<std::size_t>(i) < colours.size() ? colours[i] : Color{};
        ok = paint_cell(atlas, picture, cell.x, cell.y, side, c);
      }
    }
  }
  if (ok) {
    sheet.texture = make_texture(renderer_, atlas);
    ok = sheet.texture.texture != nullptr;
  }
  if (picture)
    SDL_FreeSurface(picture);
  if (atlas)
    SDL_FreeSurface(atlas);
  if (!ok) {
    if (largest > 0 && (sprite.empty() || sprite_file(sprite)))
      log("Assets: cannot make the particle sheet of '" + std::string(sprite) + "' (" +
          SDL_GetError() + "); drawing a magenta placeholder");
    sheet.texture = placeholder();
    sheet.cells.assign(sides.size(), SheetCell{0, 0, sheet.texture.width, sheet.texture.height});
  }
  auto [it, added] = impl_->sheets.emplace(key, Impl::SheetEntry{std::move(sheet), frame_});
  return it->second.sheet;
}

Assets::Texture Assets::sprite(std::string_view path, float width_px, float height_px) {
  SpriteFile* found = sprite_file(path);
  if (!found)
    return placeholder();
  SpriteFile& file = *found;
  auto full_path = [&] {
    return root_ + (root_.empty() || root_.back() == '/' ? "" : "/") + file.path;
  };

  if (!file.svg) {
    if (!file.whole.texture) {
      SDL_Surface* s = IMG_Load(full_path().c_str());
      if (s) {
        file.whole = make_texture(renderer_, s);
        SDL_FreeSurface(s);
      }
      ++rasterisations_;
      if (!file.whole.texture) {
        file.failed = true;
        log("Assets: cannot read sprite '" + file.path + "' (" + IMG_GetError() +
            "); drawing a magenta placeholder");
        return placeholder();
      }
    }
    return file.whole;
  }

  const int want_w = std::clamp(static_cast<int>(std::lround(width_px)), 1, kMaxRasterSide);
  const int want_h = std::clamp(static_cast<int>(std::lround(height_px)), 1, kMaxRasterSide);
  const std::uint64_t now = ++impl_->use_clock;
  std::int64_t asked_since = frame_;
  if (!exact_sizes_) {
    auto same = std::find_if(file.asked.begin(), file.asked.end(), [&](const SpriteFile::Asked& a) {
      return a.w == want_w && a.h == want_h;
    });
    if (same == file.asked.end()) {
      std::erase_if(file.asked, [&](const SpriteFile::Asked& a) { return a.last < frame_ - 1; });
      if (file.asked.size() < kMostAskedSizes)
        file.asked.push_back({want_w, want_h, frame_, frame_});
    } else {
      if (same->last < frame_ - 1)
        same->since = frame_;
      same->last = frame_;
      asked_since = same->since;
    }
  }
  SpriteFile::Sized* cover = nullptr;
  for (auto& s : file.sizes) {
    if (s.key_w == want_w && s.key_h == want_h) {
      s.last_used = now;
      s.last_frame = frame_;
      return s.texture;
    }
    // A rasterisation made for up to a bucket more scales down well enough while it moves.
    if (s.key_w >= want_w && s.key_h >= want_h && s.key_w <= want_w * kBucketRatio + 1 &&
        s.key_h <= want_h * kBucketRatio + 1 && (!cover || s.key_w < cover->key_w)) {
      cover = &s;
    }
  }
  // A file rasterised moments ago is changing size (pulsing, easing in, several sizes at once):
  // it makes do with near sizes and bucketed new ones. Once it has been quiet for a while and
  // the size it is drawn at has held as long, that size gets rasterised exactly, so a steady
  // sprite ends up sharp and is copied without scaling.
  const bool changing = !exact_sizes_ && frame_ - file.last_raster_frame < kSettleFrames;
  const bool holding = exact_sizes_ || frame_ - asked_since >= kSettleFrames;
  if (cover && (changing || !holding)) {
    cover->last_used = now;
    cover->last_frame = frame_;
    return cover->texture;
  }
  const int bw = changing ? size_bucket(width_px) : want_w;
  const int bh = changing ? size_bucket(height_px) : want_h;
  // The width that also covers the height asked for, for artwork of the given proportions.
  auto covering_width = [&](float aspect) {
    const float need = static_cast<float>(bh) / aspect;
    if (need <= static_cast<float>(bw) + 0.5f)
      return bw;
    return changing ? size_bucket(need) : static_cast<int>(std::ceil(need - 0.01f));
  };
  // The rasteriser fits the width alone: sizes that differ only in a height the width covers
  // anyway (a line's texture at each of its widths) come out as one picture, made once. While
  // it changes size, the picture made exactly for this size does as well as a bucketed one.
  if (file.aspect > 0) {
    const int width = covering_width(file.aspect);
    const float need = static_cast<float>(want_h) / file.aspect;
    const int exact_width = need <= static_cast<float>(want_w) + 0.5f
                                ? want_w
                                : static_cast<int>(std::ceil(need - 0.01f));
    for (auto& s : file.sizes) {
      if ((s.texture.width == width && s.texture.height >= bh - 1) ||
          (s.texture.width == exact_width && s.texture.height >= want_h - 1)) {
        s.last_used = now;
        s.last_frame = frame_;
        return s.texture;
      }
    }
  }
  file.last_raster_frame = frame_;
  // A sprite changing size has moved on from the sizes it was not drawn at in this frame: they
  // go now, before its next picture is made, rather than when idle, so a growing sprite holds a
  // couple of textures, not a dozen. One drawn in the last frame and the frames before is
  // kept: another copy of the sprite, standing still at its size while this one grows, may draw
  // it later in this frame.
  if (changing) {
    std::erase_if(file.sizes, [&](const SpriteFile::Sized& s) {
      if (s.last_frame >= frame_ || (s.last_frame == frame_ - 1 && s.first_frame < frame_ - 1))
        return false;
      SDL_DestroyTexture(s.texture.texture);
      --impl_->sprite_textures;
      return true;
    });
  }

  // The rasteriser keeps the artwork's proportions and fits the width asked for; a sprite drawn
  // stretched taller than its artwork is rasterised wide enough to cover the height too.
  auto rasterise = [&](int width) -> SDL_Surface* {
    // The file is read on every rasterisation rather than kept: SVG text is small, and a cache
    // hit needs only its hash.
    const auto bytes = read_file(full_path());
    if (!bytes)
      return nullptr;
    if (!file.content_hash)
      file.content_hash = RasterCache::hash(*bytes);
    ++rasterisations_;
    return impl_->rasterise_svg(*bytes, *file.content_hash, std::clamp(width, 1, kMaxRasterSide),
                                0);
  };
  SDL_Surface* surface = rasterise(file.aspect > 0 ? covering_width(file.aspect) : bw);
  if (surface) {
    file.aspect = static_cast<float>(surface->h) / static_cast<float>(surface->w);
    if (surface->h < bh - 1) {
      SDL_FreeSurface(surface);
      surface = rasterise(covering_width(file.aspect));
    }
  }
  Texture texture;
  if (surface) {
    texture = make_texture(renderer_, surface);
    SDL_FreeSurface(surface);
  }
  if (!texture.texture) {
    file.failed = true;
    log("Assets: cannot rasterise sprite '" + file.path + "' (" + SDL_GetError() +
        "); drawing a magenta placeholder");
    return placeholder();
  }
  impl_->evict_sprite_if_full();
  file.sizes.push_back({bw, bh, texture, now, frame_, frame_});
  ++impl_->sprite_textures;
  return texture;
}

Assets::Texture Assets::text(std::string_view utf8, int pixel_size, bool bold, int outline_px,
                             int wrap_width_px, Align align, Color colour) {
  if (utf8.empty() || pixel_size <= 0)
    return {};
  const std::uint32_t rgb = static_cast<std::uint32_t>(colour.r) << 16 |
                            static_cast<std::uint32_t>(colour.g) << 8 | colour.b;
  const TextKeyView key{utf8, pixel_size, outline_px, wrap_width_px, static_cast<int>(align),
                        bold, rgb};
  if (const Texture* hit = impl_->texts.find(key, frame_))
    return *hit;

  const int face = bold ? 1 : 0;
  TTF_Font* font = nullptr;
  if (impl_->fonts_ahead)
    impl_->adopt_fonts_ahead(this);
  // SDL_ttf starts with the first text: a headless run that draws nothing never needs it.
  if (!impl_->ttf_tried) {
    impl_->ttf_tried = true;
    if (TTF_Init() == 0) {
      impl_->ttf_ready = true;
    } else {
      log(std::string("Assets: text is unavailable, SDL_ttf did not start (") + TTF_GetError() +
          "); texts draw as placeholders");
    }
  }
  if (impl_->ttf_ready && !impl_->font_failed[face]) {
    if (impl_->font_file[face].empty()) {
      impl_->find_fonts(root_);
      if (impl_->font_file[face].empty()) {
        impl_->font_failed[face] = true;
        log("Assets: " + font_not_found(face) + "; texts draw as placeholders");
      }
    }
    if (!impl_->font_failed[face]) {
      // One open font per face and outline, set to each size as it is needed: fonts opened
      // for every size a growing label passes through stayed open and took more memory than
      // every texture together.
      Impl::OpenFont& slot = impl_->fonts[{bold, outline_px}];
      if (!slot.font) {
        slot.font = TTF_OpenFont(impl_->font_file[face].c_str(), pixel_size);
        slot.size = pixel_size;
        if (slot.font) {
          TTF_SetFontOutline(slot.font, outline_px);
        } else {
          impl_->font_failed[face] = true;
          log("Assets: cannot open font '" + impl_->font_file[face] + "' (" + TTF_GetError() +
              "); texts draw as placeholders");
        }
      } else if (slot.size != pixel_size) {
        if (TTF_SetFontSize(slot.font, pixel_size) == 0) {
          slot.size = pixel_size;
        } else {
          log("Assets: cannot set font '" + impl_->font_file[face] + "' to " +
              std::to_string(pixel_size) + " px (" + TTF_GetError() +
              "); that text draws as a placeholder");
          return impl_->texts.insert(TextKey{std::string(utf8), pixel_size, outline_px,
                                             wrap_width_px, static_cast<int>(align), bold, rgb},
                                     placeholder(), false, frame_);
        }
      }
      font = slot.font;
    }
  }

  TextKey owned{std::string(utf8),       pixel_size, outline_px, wrap_width_px,
                static_cast<int>(align), bold,       rgb};
  if (!font)
    return impl_->texts.insert(std::move(owned), placeholder(), false, frame_);
  static constexpr int kTtfAlign[] = {TTF_WRAPPED_ALIGN_LEFT, TTF_WRAPPED_ALIGN_CENTER,
                                      TTF_WRAPPED_ALIGN_RIGHT};
  TTF_SetFontWrappedAlign(font, kTtfAlign[static_cast<int>(align)]);
  SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(font, owned.text.c_str(),
                                                  SDL_Color{colour.r, colour.g, colour.b, 255},
                                                  static_cast<Uint32>(std::max(0, wrap_width_px)));
  ++rasterisations_;
  Texture t;
  if (s) {
    t = make_texture(renderer_, s);
    SDL_FreeSurface(s);
  }
  if (!t.texture) {
    log("Assets: cannot render text '" + owned.text + "' (" + TTF_GetError() +
        "); drawing a magenta placeholder");
    return impl_->texts.insert(std::move(owned), placeholder(), false, frame_);
  }
  return impl_->texts.insert(std::move(owned), t, true, frame_);
}

void Assets::forget_rounded_rect(int width_px, int height_px, int radius_px, Color fill,
                                 Color border, int border_px) {
  impl_->shapes.drop_unless_drawn_in(
      shape_key(width_px, height_px, radius_px, fill, border, border_px), frame_);
}

Assets::Texture Assets::rounded_rect(int width_px, int height_px, int radius_px, Color fill,
                                     Color border, int border_px) {
  const ShapeKey key = shape_key(width_px, height_px, radius_px, fill, border, border_px);
  width_px = key.width;
  height_px = key.height;
  radius_px = key.radius;
  border = key.border;
  border_px = key.border_px;
  if (const Texture* hit = impl_->shapes.find(key, frame_))
    return *hit;

  // The border is stroked on a rectangle inset by half its width, so it stays inside the edge.
  const float inset = border_px * 0.5f;
  const float rx = std::max(0.0f, radius_px - inset);
  auto number = [](double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", v);
    return std::string(buf);
  };
  std::string svg = "<svg xmlns='http://www.w3.org/2000/svg' width='" + std::to_string(width_px) +
                    "' height='" + std::to_string(height_px) + "'><rect x='" + number(inset) +
                    "' y='" + number(inset) + "' width='" + number(width_px - 2 * inset) +
                    "' height='" + number(height_px - 2 * inset) + "' rx='" + number(rx) +
                    "' fill='" + hex_colour(fill) + "' fill-opacity='" + number(fill.a / 255.0) +
                    "'";
  if (border_px > 0) {
    svg += " stroke='" + hex_colour(border) + "' stroke-opacity='" + number(border.a / 255.0) +
           "' stroke-width='" + std::to_string(border_px) + "'";
  }
  svg += "/></svg>";
  SDL_Surface* s = impl_->rasterise_svg(svg, RasterCache::hash(svg), width_px, height_px);
  ++rasterisations_;
  Texture t;
  if (s) {
    t = make_texture(renderer_, s);
    SDL_FreeSurface(s);
  }
  if (!t.texture) {
    log("Assets: cannot rasterise a panel shape; drawing a magenta placeholder");
    return impl_->shapes.insert(key, placeholder(), false, frame_);
  }
  // A panel fading or changing colour makes a shape a frame: the colours it has passed through
  // (its shape in neither this frame nor the last one) go now rather than when idle, so a
  // full-screen panel fading in holds two or three textures, not a second's worth of them.
  impl_->shapes.drop_if([&](const ShapeKey& k, std::int64_t last_frame) {
    return last_frame < frame_ - 1 && k.width == key.width && k.height == key.height &&
           k.radius == key.radius && k.border_px == key.border_px;
  });
  return impl_->shapes.insert(key, t, true, frame_);
}

}  // namespace engine
