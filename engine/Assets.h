#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace engine {

class RasterCache;

// The files the game draws, turned into textures of one renderer and kept for reuse. SVG sprites
// are rasterised at the size they are drawn in output pixels, so a hi-DPI window stays sharp and
// a steady sprite is rasterised once and copied unscaled; one that keeps changing size reuses a
// few rasterisations about a fifth apart. PNGs load at their own size. A texture that has not
// been drawn for a second or so is let go, so memory follows what the screen shows.
// Rasterised SVGs may be kept on disk (use_raster_cache) so that the next start reads them back
// instead of rasterising them again; the pixels are the same either way.
// Texts are rendered white and tinted when drawn, so one texture serves every colour and shadow.
//
// Nothing here fails loudly: a file that is missing or unreadable logs one line and comes back as
// a magenta placeholder, so the gap is visible on screen and the game keeps running.
class Assets {
 public:
  using LogSink = std::function<void(std::string_view)>;

  // A texture and its size in pixels. `texture` is never null for sprites and shapes; it belongs
  // to Assets and lives until Assets goes or evicts it (not within the frame it was returned in).
  struct Texture {
    SDL_Texture* texture = nullptr;
    int width = 0;
    int height = 0;
    bool placeholder = false;
    bool opaque = false;  // no pixel lets anything through: may be copied without blending
  };

  enum class Align { Left, Centre, Right };

  // `root` is the folder that holds "sprites/...", typically "<binary dir>/assets".
  Assets(SDL_Renderer* renderer, std::string root, LogSink log = {});
  ~Assets();
  Assets(const Assets&) = delete;
  Assets& operator=(const Assets&) = delete;

  SDL_Renderer* renderer() const { return renderer_; }
  const std::string& root() const { return root_; }
  // The full path of a file under the root, or nothing when there is no such file.
  std::optional<std::string> find(std::string_view relative) const;

  // Marks the start of a frame's drawing; the renderer calls it. Textures not drawn for a while
  // are destroyed here, never within a frame.
  void begin_frame();
  // Destroys now every texture not drawn in this frame, rather than once idle for a while: the
  // renderer calls it when what the screen showed before is gone (a new scene, a picture over
  // all of it), so that its pictures and the next ones do not weigh at once.
  void let_go_of_undrawn();
  // Always rasterise at exactly the size drawn, whatever was drawn before: the same frame then
  // gives the same pixels however many frames were rendered before it (headless screenshots).
  void set_exact_sizes(bool on) { exact_sizes_ = on; }
  bool exact_sizes() const { return exact_sizes_; }
  // Keeps rasterised SVGs in `folder` between runs (see RasterCache); empty turns that off.
  void use_raster_cache(std::filesystem::path folder);
  // The same with a cache made earlier, which may be reading ahead for the first frame already.
  void use_raster_cache(RasterCache cache);
  // Starts the text engine, looks the faces up and opens them on a thread, for a start that
  // draws text in its first frame: begun before the window is made, it is ready when the first
  // text is drawn. Hand it over with use_fonts before then; what fails there is said then.
  // `root` is the asset folder the Assets will have (a phone's faces are packed there).
  struct FontsAhead;
  static std::shared_ptr<FontsAhead> open_fonts_ahead(std::string root);
  void use_fonts(std::shared_ptr<FontsAhead> ahead);

  // What a frame is about to draw: sprites (paths relative to the root) at about width×height
  // output pixels. The SVGs among them never drawn before and not in the picture cache are
  // rasterised on a few threads at once while the frame draws; sprite() takes each when it comes
  // to it, waiting if need be. A scene's first frame then costs about its largest picture, not
  // all of them in a row. The pixels are the same either way.
  struct Wanted {
    std::string_view path;
    float width = 0;
    float height = 0;
  };
  void rasterise_ahead(std::span<const Wanted> wanted);

  // `path` relative to the root, for drawing at about width×height output pixels.
  Texture sprite(std::string_view path, float width_px, float height_px);
  // A text at `pixel_size` (the em size) in the red, green and blue of `colour` (its alpha is
  // left to the caller, who fades a text by the texture's alpha); null texture for an empty text.
  // Each colour is a texture of its own, so that a text drawn in its colour is a plain blended
  // copy, which a software renderer makes several times faster than a tinted one. Lines break at
  // '\n' and, when `wrap_width_px` > 0, at word boundaries past that width. With
  // `outline_px` > 0 it is the glyphs' outline, 2×outline larger than the plain text. A font
  // that cannot be found gives the placeholder.
  Texture text(std::string_view utf8, int pixel_size, bool bold, int outline_px = 0,
               int wrap_width_px = 0, Align align = Align::Left, Color colour = Color{});
  // An antialiased rounded rectangle, filled and with an optional border inside its edge.
  Texture rounded_rect(int width_px, int height_px, int radius_px, Color fill, Color border,
                       int border_px);
  // Lets that shape go now unless it was drawn in this frame: a panel done with a shape (the
  // white one it was tinted from while it faded) frees it before its next one is made.
  void forget_rounded_rect(int width_px, int height_px, int radius_px, Color fill, Color border,
                           int border_px);
  // A white round dot with soft edges, for particles without a sprite.
  Texture soft_dot();

  // A particle's looks at each step of its life, side by side in one texture: cell i is `sprite`
  // (empty: the soft dot) at sides[i]×sides[i] pixels, scaled down from one rasterisation at the
  // largest side, with its pixels already multiplied by colours[i]. Copied at its own size and
  // untinted, a particle is the cheapest blended copy there is, and a whole system is one draw.
  // The texture's sides are powers of two, so a cell's edges fall exactly on texture coordinates.
  // A side of 0 leaves its cell empty. When the sprite cannot be drawn, the texture is the
  // placeholder and every cell is the whole of it. The sheet lives as textures do (see above).
  struct SheetCell {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
  };
  struct Sheet {
    Texture texture;
    std::vector<SheetCell> cells;
  };
  const Sheet& particle_sheet(std::string_view sprite, std::span<const int> sides,
                              std::span<const Color> colours);
  Texture placeholder();
  // The artwork of a sprite as a picture in memory `width` pixels wide (PNGs at their own size),
  // rasterised as sprite() rasterises it, for what draws in software; null when it cannot be
  // read. The caller frees it.
  SDL_Surface* sprite_picture(std::string_view path, int width);

  // How many images were rasterised or rendered so far; tells a test or benchmark that a steady
  // frame reuses its textures.
  std::uint64_t rasterisations() const { return rasterisations_; }
  // How many textures of sprites, texts and shapes are alive now; tells a test that what is no
  // longer drawn is let go.
  std::size_t live_textures() const;

 private:
  struct Impl;

  void log(std::string_view line) const;
  // What is known of one sprite file, created on first use; null (after logging once) when the
  // file cannot be drawn.
  struct SpriteFile;
  SpriteFile* sprite_file(std::string_view path);

  SDL_Renderer* renderer_;
  std::string root_;
  LogSink log_;
  std::unique_ptr<Impl> impl_;
  std::uint64_t rasterisations_ = 0;
  std::int64_t frame_ = 0;
  bool exact_sizes_ = false;
};

}  // namespace engine
