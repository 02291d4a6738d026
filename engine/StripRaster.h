#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include <SDL.h>

namespace engine {

// 32-bit pixels in memory, as SDL's ARGB8888 holds them: alpha in the top byte, then red,
// green and blue. `pitch` counts pixels, not bytes.
struct PixelView {
  std::uint32_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int pitch = 0;
};

struct ConstPixelView {
  const std::uint32_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int pitch = 0;
};

// SDL 2's software renderer draws a textured, vertex-coloured SDL_RenderGeometry call through
// a general path that unpacks, modulates and blends every pixel with divisions; a glowing strip
// a few hundred pixels long costs more than a whole backdrop. These draw the same triangles as
// it does (the positions and texture coordinates snapped as it snaps them, the same pixels
// covered under its top-left rule at pixel centres, the same texel and colour at each) into a
// clear picture in memory, unblended: each pixel holds the texel multiplied by its colour, as the
// renderer would blend it. One blended copy of that picture then puts the strip on the screen.
// Where triangles overlap (a strip doubling back), the later one is laid over the earlier.
//
// Triangles are three indices each into `vertices`, whose positions are output pixels.

// Square tiles of a picture drawn into here and there, each cleared the first time anything is
// drawn in it, so that the picture needs clearing, and copying out, only where it was drawn.
struct PictureTiles {
  static constexpr int kSide = 32;
  int columns = 0;
  int rows = 0;
  std::vector<std::uint8_t> touched;  // row after row of tiles; 1 where drawn

  // Every tile of a width×height picture untouched (and not yet cleared).
  void reset(int width, int height);
  bool drawn(int column, int row) const {
    return touched[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) +
                   static_cast<std::size_t>(column)] != 0;
  }
};

// The rectangle of output pixels the triangles may cover, within `clip`; empty (w or h 0) when
// they cover none.
SDL_Rect triangle_bounds(std::span<const SDL_Vertex> vertices, std::span<const int> indices,
                         const SDL_Rect& clip);

// Draws the triangles into `target`, whose top-left pixel is the output pixel `origin`, touching
// only pixels inside `clip` (which must lie within the target). `texture` is sampled as an SDL
// texture of its size would be (nearest texel); null draws the vertex colours alone.
// With `tiles`, the target's pixels are cleared tile by tile as they are first drawn in, and
// the tiles say where that was; without, the target must be clear (or hold what the triangles
// are to be laid over).
void raster_triangles(std::span<const SDL_Vertex> vertices, std::span<const int> indices,
                      const ConstPixelView* texture, const SDL_Rect& clip, PixelView target,
                      SDL_Point origin, PictureTiles* tiles = nullptr);

// What raster_triangles draws, kept as runs of pixels along rows, in drawing order, for a strip
// drawn again unchanged: laying the runs over a picture costs a fraction of drawing them.
struct StripSpans {
  struct Span {
    int x = 0;  // output pixels
    int y = 0;
    int count = 0;
    std::size_t first = 0;  // into `pixels`
  };
  std::vector<Span> spans;
  std::vector<std::uint32_t> pixels;
};

// The same drawing into `out`, replacing what it held.
void raster_triangles(std::span<const SDL_Vertex> vertices, std::span<const int> indices,
                      const ConstPixelView* texture, const SDL_Rect& clip, StripSpans& out);

// Lays the runs over `target` (top-left pixel at `origin`) as raster_triangles would have drawn
// them there; every run must lie within it.
void lay_spans(const StripSpans& spans, PixelView target, SDL_Point origin,
               PictureTiles* tiles = nullptr);

}  // namespace engine
