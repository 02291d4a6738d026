#include "engine/Assets.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <list>
#include <map>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/RasterCache.h"

namespace engine {

namespace {

// Sprite textures alive at once (all sizes of all files); the least recently drawn go first.
constexpr std::size_t kMaxSpriteTextures = 192;
constexpr std::size_t kMaxTextTextures = 256;
constexpr std::size_t kMaxShapeTextures = 64;
// Nothing is rasterised larger than this on either side.
constexpr int kMaxRasterSide = 4096;
constexpr int kSoftDotSide = 64;
// A texture made for up to this much more than the drawn size may serve it.
constexpr float kReuseSlack = 1.07f;
// Frames without a rasterisation after which a sprite's size counts as steady.
constexpr std::int64_t kSettleFrames = 30;

// Rounds a drawn size up to a step of at most 1/16 of it, so that a sprite changing size reuses
// a handful of rasterisations.
int size_bucket(float pixels) {
  int n = static_cast<int>(std::ceil(pixels - 0.01f));
  n = std::clamp(n, 1, kMaxRasterSide);
  const int step = std::max(1, static_cast<int>(std::bit_floor(static_cast<unsigned>(n / 16))));
  return (n + step - 1) / step * step;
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

Assets::Texture make_texture(SDL_Renderer* renderer, SDL_Surface* surface) {
  Assets::Texture t;
  t.opaque = fully_opaque(surface);
  // Textures in the renderer's own first format: the software renderer then blends with its
  // fast same-format path instead of converting every pixel of every copy.
  SDL_RendererInfo info;
  SDL_Surface* converted = nullptr;
  if (SDL_GetRendererInfo(renderer, &info) == 0 && info.num_texture_formats > 0 &&
      SDL_ISPIXELFORMAT_ALPHA(info.texture_formats[0]) &&
      surface->format->format != info.texture_formats[0]) {
    converted = SDL_ConvertSurfaceFormat(surface, info.texture_formats[0], 0);
  }
  t.texture = SDL_CreateTextureFromSurface(renderer, converted ? converted : surface);
  if (converted)
    SDL_FreeSurface(converted);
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
  friend bool operator==(const TextKeyView&, const TextKeyView&) = default;
};

struct TextKey {
  std::string text;
  int size;
  int outline;
  int wrap;
  int align;
  bool bold;
  TextKeyView view() const { return {text, size, outline, wrap, align, bold}; }
};

struct TextKeyHash {
  using is_transparent = void;
  std::size_t operator()(const TextKeyView& k) const {
    std::size_t h = std::hash<std::string_view>{}(k.text);
    h = mix_hash(h, static_cast<std::size_t>(k.size));
    h = mix_hash(h, static_cast<std::size_t>(k.outline));
    h = mix_hash(h, static_cast<std::size_t>(k.wrap));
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

// Textures by key, the least recently used destroyed first once `capacity` is passed.
template <class Key, class Hash, class Equal>
class TextureLru {
 public:
  explicit TextureLru(std::size_t capacity) : capacity_(capacity) {}
  TextureLru(const TextureLru&) = delete;
  TextureLru& operator=(const TextureLru&) = delete;
  ~TextureLru() { clear(); }

  template <class K>
  const Assets::Texture* find(const K& key) {
    auto it = index_.find(key);
    if (it == index_.end())
      return nullptr;
    entries_.splice(entries_.begin(), entries_, it->second);
    return &it->second->second;
  }
  // `owned` tells whether the texture is the cache's to destroy (the placeholder is not).
  const Assets::Texture& insert(Key key, Assets::Texture texture, bool owned) {
    entries_.emplace_front(std::move(key), texture);
    owned_.push_front(owned);
    index_.emplace(entries_.front().first, entries_.begin());
    while (entries_.size() > capacity_) {
      if (owned_.back() && entries_.back().second.texture) {
        SDL_DestroyTexture(entries_.back().second.texture);
      }
      index_.erase(entries_.back().first);
      entries_.pop_back();
      owned_.pop_back();
    }
    return entries_.front().second;
  }
  void clear() {
    auto owned = owned_.begin();
    for (auto& e : entries_) {
      if (*owned++ && e.second.texture)
        SDL_DestroyTexture(e.second.texture);
    }
    entries_.clear();
    owned_.clear();
    index_.clear();
  }

 private:
  using Entries = std::list<std::pair<Key, Assets::Texture>>;
  std::size_t capacity_;
  Entries entries_;
  std::list<bool> owned_;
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

}  // namespace

struct Assets::Impl {
  struct Sized {
    int key_w;  // the size it was made for, before fitting the artwork's proportions
    int key_h;
    Texture texture;
    std::uint64_t last_used;
  };
  struct SpriteFile {
    bool failed = false;
    bool svg = false;
    float aspect = 0;  // height / width of the artwork; 0 until first rasterised
    std::optional<std::uint64_t> content_hash;  // of the file's bytes, once read
    std::int64_t last_raster_frame = -kSettleFrames;
    Texture whole;  // a PNG, at its own size
    std::vector<Sized> sizes;
  };

  ~Impl() {
    for (auto& [path, file] : sprites) {
      if (file.whole.texture)
        SDL_DestroyTexture(file.whole.texture);
      for (auto& s : file.sizes) SDL_DestroyTexture(s.texture.texture);
    }
    texts.clear();
    shapes.clear();
    for (auto& [key, font] : fonts) {
      if (font)
        TTF_CloseFont(font);
    }
    if (dot.texture)
      SDL_DestroyTexture(dot.texture);
    if (magenta.texture)
      SDL_DestroyTexture(magenta.texture);
    if (fontconfig)
      FcConfigDestroy(fontconfig);
    if (ttf_ready)
      TTF_Quit();
  }

  // An SVG rasterised for width×height (0: as its proportions give), read back from the cache
  // when it holds that picture; null when the bytes are no SVG.
  SDL_Surface* rasterise_svg(std::string_view svg, std::uint64_t content_hash, int width,
                             int height) {
    if (SDL_Surface* cached = cache.load(content_hash, width, height))
      return cached;
    SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
    if (!rw)
      return nullptr;
    SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, width, height);
    SDL_RWclose(rw);
    if (s && (s->w <= 0 || s->h <= 0)) {
      SDL_FreeSurface(s);
      return nullptr;
    }
    if (s)
      cache.store(content_hash, width, height, *s);
    return s;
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

  RasterCache cache;
  std::unordered_map<std::string, SpriteFile, StringHash, std::equal_to<>> sprites;
  std::size_t sprite_textures = 0;
  std::uint64_t use_clock = 0;

  TextureLru<TextKey, TextKeyHash, TextKeyEqual> texts{kMaxTextTextures};
  TextureLru<ShapeKey, ShapeKeyHash, std::equal_to<>> shapes{kMaxShapeTextures};

  bool ttf_ready = false;
  FcConfig* fontconfig = nullptr;
  // Font files for regular and bold; empty until looked up; "failed" once looked up in vain.
  std::string font_file[2];
  bool font_failed[2] = {false, false};
  std::map<std::tuple<int, bool, int>, TTF_Font*> fonts;

  Texture dot;
  Texture magenta;
};

Assets::Assets(SDL_Renderer* renderer, std::string root, LogSink log)
    : renderer_(renderer),
      root_(std::move(root)),
      log_(std::move(log)),
      impl_(std::make_unique<Impl>()) {
  if (TTF_Init() == 0) {
    impl_->ttf_ready = true;
  } else {
    this->log(std::string("Assets: text is unavailable, SDL_ttf did not start (") + TTF_GetError() +
              "); texts draw as placeholders");
  }
}

Assets::~Assets() = default;

void Assets::use_raster_cache(std::filesystem::path folder) {
  impl_->cache = RasterCache(std::move(folder), log_);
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
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormat(0, kSoftDotSide, kSoftDotSide, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s)
      return placeholder();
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
    impl_->dot = make_texture(renderer_, s);
    SDL_FreeSurface(s);
    ++rasterisations_;
  }
  return impl_->dot;
}

Assets::Texture Assets::sprite(std::string_view path, float width_px, float height_px) {
  auto it = impl_->sprites.find(path);
  if (it == impl_->sprites.end()) {
    it = impl_->sprites.emplace(std::string(path), Impl::SpriteFile{}).first;
    it->second.svg = ends_with_svg(path);
    if (!find(path)) {
      it->second.failed = true;
      log("Assets: sprite '" + std::string(path) + "' not found under '" + root_ +
          "'; drawing a magenta placeholder");
    }
  }
  Impl::SpriteFile& file = it->second;
  if (file.failed)
    return placeholder();
  auto full_path = [&] {
    return root_ + (root_.empty() || root_.back() == '/' ? "" : "/") + it->first;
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
        log("Assets: cannot read sprite '" + it->first + "' (" + IMG_GetError() +
            "); drawing a magenta placeholder");
        return placeholder();
      }
    }
    return file.whole;
  }

  const int want_w = std::clamp(static_cast<int>(std::lround(width_px)), 1, kMaxRasterSide);
  const int want_h = std::clamp(static_cast<int>(std::lround(height_px)), 1, kMaxRasterSide);
  const std::uint64_t now = ++impl_->use_clock;
  Impl::Sized* cover = nullptr;
  for (auto& s : file.sizes) {
    if (s.key_w == want_w && s.key_h == want_h) {
      s.last_used = now;
      return s.texture;
    }
    // A rasterisation made for a few percent more scales down without losing sharpness.
    if (s.key_w >= want_w && s.key_h >= want_h && s.key_w <= want_w * kReuseSlack + 1 &&
        s.key_h <= want_h * kReuseSlack + 1 && (!cover || s.key_w < cover->key_w)) {
      cover = &s;
    }
  }
  // A file rasterised moments ago is changing size (pulsing, easing in, several sizes at once):
  // it makes do with near sizes and bucketed new ones. Once it has been quiet for a while, the
  // size it is drawn at gets rasterised exactly, so a steady sprite ends up sharp and is copied
  // without scaling.
  const bool changing = !exact_sizes_ && frame_ - file.last_raster_frame < kSettleFrames;
  if (cover && changing) {
    cover->last_used = now;
    return cover->texture;
  }
  const int bw = changing ? size_bucket(width_px) : want_w;
  const int bh = changing ? size_bucket(height_px) : want_h;
  file.last_raster_frame = frame_;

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
  // The width that also covers the height asked for, for artwork of the given proportions.
  auto covering_width = [&](float aspect) {
    const float need = static_cast<float>(bh) / aspect;
    if (need <= static_cast<float>(bw) + 0.5f)
      return bw;
    return changing ? size_bucket(need) : static_cast<int>(std::ceil(need - 0.01f));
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
    log("Assets: cannot rasterise sprite '" + it->first + "' (" + SDL_GetError() +
        "); drawing a magenta placeholder");
    return placeholder();
  }
  impl_->evict_sprite_if_full();
  file.sizes.push_back({bw, bh, texture, now});
  ++impl_->sprite_textures;
  return texture;
}

Assets::Texture Assets::text(std::string_view utf8, int pixel_size, bool bold, int outline_px,
                             int wrap_width_px, Align align) {
  if (utf8.empty() || pixel_size <= 0)
    return {};
  const TextKeyView key{utf8, pixel_size, outline_px, wrap_width_px, static_cast<int>(align), bold};
  if (const Texture* hit = impl_->texts.find(key))
    return *hit;

  const int face = bold ? 1 : 0;
  TTF_Font* font = nullptr;
  if (impl_->ttf_ready && !impl_->font_failed[face]) {
    if (impl_->font_file[face].empty()) {
      if (!impl_->fontconfig)
        impl_->fontconfig = FcInitLoadConfigAndFonts();
      const char* name = bold ? "DejaVu Sans:bold" : "DejaVu Sans";
      FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(name));
      if (impl_->fontconfig && pattern) {
        FcConfigSubstitute(impl_->fontconfig, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result;
        if (FcPattern* match = FcFontMatch(impl_->fontconfig, pattern, &result)) {
          FcChar8* file = nullptr;
          if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
            impl_->font_file[face] = reinterpret_cast<const char*>(file);
          }
          FcPatternDestroy(match);
        }
      }
      if (pattern)
        FcPatternDestroy(pattern);
      if (impl_->font_file[face].empty()) {
        impl_->font_failed[face] = true;
        log(std::string("Assets: fontconfig found no font for '") + name +
            "'; texts draw as placeholders");
      }
    }
    if (!impl_->font_failed[face]) {
      auto& slot = impl_->fonts[{pixel_size, bold, outline_px}];
      if (!slot) {
        slot = TTF_OpenFont(impl_->font_file[face].c_str(), pixel_size);
        if (slot) {
          TTF_SetFontOutline(slot, outline_px);
        } else {
          impl_->font_failed[face] = true;
          log("Assets: cannot open font '" + impl_->font_file[face] + "' (" + TTF_GetError() +
              "); texts draw as placeholders");
        }
      }
      font = slot;
    }
  }

  TextKey owned{std::string(utf8),       pixel_size, outline_px, wrap_width_px,
                static_cast<int>(align), bold};
  if (!font)
    return impl_->texts.insert(std::move(owned), placeholder(), false);
  static constexpr int kTtfAlign[] = {TTF_WRAPPED_ALIGN_LEFT, TTF_WRAPPED_ALIGN_CENTER,
                                      TTF_WRAPPED_ALIGN_RIGHT};
  TTF_SetFontWrappedAlign(font, kTtfAlign[static_cast<int>(align)]);
  SDL_Surface* s =
      TTF_RenderUTF8_Blended_Wrapped(font, owned.text.c_str(), SDL_Color{255, 255, 255, 255},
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
    return impl_->texts.insert(std::move(owned), placeholder(), false);
  }
  return impl_->texts.insert(std::move(owned), t, true);
}

Assets::Texture Assets::rounded_rect(int width_px, int height_px, int radius_px, Color fill,
                                     Color border, int border_px) {
  width_px = std::clamp(width_px, 1, kMaxRasterSide);
  height_px = std::clamp(height_px, 1, kMaxRasterSide);
  radius_px = std::clamp(radius_px, 0, std::min(width_px, height_px) / 2);
  border_px = std::clamp(border_px, 0, std::min(width_px, height_px) / 2);
  const ShapeKey key{width_px, height_px, radius_px, fill, border, border_px};
  if (const Texture* hit = impl_->shapes.find(key))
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
    return impl_->shapes.insert(key, placeholder(), false);
  }
  return impl_->shapes.insert(key, t, true);
}

}  // namespace engine
