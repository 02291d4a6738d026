#pragma once

#include <cstdint>
#include <span>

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

// The rectangle of output pixels the triangles may cover, within `clip`; empty (w or h 0) when
// they cover none.
SDL_Rect triangle_bounds(std::span<const SDL_Vertex> vertices, std::span<const int> indices,
                         const SDL_Rect& clip);

// Draws the triangles into `target`, whose top-left pixel is the output pixel `origin`, touching
// only pixels inside `clip` (which must lie within the target). `texture` is sampled as an SDL
// texture of its size would be (nearest texel); null draws the vertex colours alone.
void raster_triangles(std::span<const SDL_Vertex> vertices, std::span<const int> indices,
                      const ConstPixelView* texture, const SDL_Rect& clip, PixelView target,
                      SDL_Point origin);

}  // namespace engine
