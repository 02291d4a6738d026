#include "engine/StripRaster.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

namespace engine {

namespace {

// SDL keeps triangle corners in whole pixels with one bit below the point, so that it can test
// pixel centres exactly; these are its units.
struct Fixed {
  std::int64_t x;
  std::int64_t y;
};

// Positions far off the screen are kept in a range whose products cannot overflow; SDL itself
// only ever sees the game's strips near the screen, where nothing is clamped.
constexpr float kFarthest = 1 << 22;

int whole(float v) {
  // SDL converts positions and texture coordinates with a plain cast: towards zero.
  return static_cast<int>(std::clamp(v, -kFarthest, kFarthest));
}

Fixed fixed_point(const SDL_Vertex& v) {
  return {static_cast<std::int64_t>(whole(v.position.x)) * 2,
          static_cast<std::int64_t>(whole(v.position.y)) * 2};
}

std::int64_t cross(const Fixed& a, const Fixed& b, std::int64_t cx, std::int64_t cy) {
  return (b.x - a.x) * (cy - a.y) - (b.y - a.y) * (cx - a.x);
}

// SDL's top-left rule: a pixel centre exactly on an edge belongs to the triangle only for a top
// or left edge, so two triangles sharing an edge never both draw a pixel of it.
bool is_top_left(const Fixed& a, const Fixed& b, bool clockwise) {
  if (clockwise)
    return (a.y == b.y && a.x < b.x) || b.y < a.y;
  return (a.y == b.y && b.x < a.x) || a.y < b.y;
}

// One edge of a triangle as its rows are walked: a pixel x of the row is on the inside when
// `w + step * x >= least`, w being the edge's weight at the row's first pixel. Each row's bound
// comes from the last by one addition in doubles and is then made exact with whole numbers, so
// a row costs no division.
class EdgeWalk {
 public:
  EdgeWalk(std::int64_t w, std::int64_t step, std::int64_t down, std::int64_t least)
      : need_(least - w),
        step_(step),
        down_(down),
        bound_(step != 0 ? static_cast<double>(need_) / static_cast<double>(step) : 0),
        bound_down_(step != 0 ? -static_cast<double>(down) / static_cast<double>(step) : 0) {}

  // Narrows [from, to) to this row's inside, then moves to the next row.
  void narrow(std::int64_t& from, std::int64_t& to) {
    const double b = bound_;
    const auto lo = static_cast<double>(from);
    const auto hi = static_cast<double>(to);
    if (step_ == 0) {
      if (need_ > 0)
        to = from;
    } else if (step_ > 0) {
      // Inside from x = ceil(need / step) on.
      if (b > hi + kMargin)
        to = from;
      else if (b > lo - kMargin)
        from = std::max(from, first_at_least(b));
    } else {
      // Inside up to x = floor(need / step) (the step is negative).
      if (b < lo - kMargin)
        to = from;
      else if (b < hi - 1 + kMargin)
        to = std::min(to, first_at_least(b));
    }
    need_ -= down_;
    bound_ += bound_down_;
  }

 private:
  // A bound this far from a whole number is taken as it is; nearer, it is checked in whole
  // numbers. The doubles stray from the true bound by far less.
  static constexpr double kMargin = 1e-6;

  // For a positive step the first x inside, for a negative one the first x past the inside:
  // the whole number just above the bound `b`, unless the bound is one.
  std::int64_t first_at_least(double b) const {
    auto q = static_cast<std::int64_t>(b);
    if (static_cast<double>(q) > b)
      --q;  // floor
    const double frac = b - static_cast<double>(q);
    if (frac > kMargin && frac < 1 - kMargin)
      return q + 1;
    // Within a step of the answer: settle it exactly.
    if (step_ > 0) {
      while (q * step_ < need_) ++q;
      while ((q - 1) * step_ >= need_) --q;
    } else {
      while ((q - 1) * step_ < need_) --q;
      while (q * step_ >= need_) ++q;
    }
    return q;
  }

  std::int64_t need_;  // step × x must reach this
  std::int64_t step_;
  std::int64_t down_;  // how much the weight grows one row down
  double bound_;
  double bound_down_;
};

SDL_Rect intersect(const SDL_Rect& a, const SDL_Rect& b) {
  const int x0 = std::max(a.x, b.x);
  const int y0 = std::max(a.y, b.y);
  const int x1 = std::min(a.x + a.w, b.x + b.w);
  const int y1 = std::min(a.y + a.h, b.y + b.h);
  if (x1 <= x0 || y1 <= y0)
    return {x0, y0, 0, 0};
  return {x0, y0, x1 - x0, y1 - y0};
}

// The pixels SDL visits for a triangle: from the corners' bounding box, whose last column and
// row it leaves out, clipped.
SDL_Rect visited(const Fixed (&d)[3], const SDL_Rect& clip) {
  const std::int64_t min_x = std::min({d[0].x, d[1].x, d[2].x});
  const std::int64_t max_x = std::max({d[0].x, d[1].x, d[2].x});
  const std::int64_t min_y = std::min({d[0].y, d[1].y, d[2].y});
  const std::int64_t max_y = std::max({d[0].y, d[1].y, d[2].y});
  // Within kFarthest, so each fits an int.
  const SDL_Rect r{static_cast<int>(min_x >> 1), static_cast<int>(min_y >> 1),
                   static_cast<int>((max_x - min_x) >> 1), static_cast<int>((max_y - min_y) >> 1)};
  return intersect(r, clip);
}

std::uint32_t argb(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  return a << 24 | r << 16 | g << 8 | b;
}

// 2^24 / n, rounded, for n from 1 to 255 (0 for 0): dividing by an alpha is then a
// multiplication.
constexpr auto kReciprocals = [] {
  std::array<std::uint32_t, 256> r{};
  for (std::uint32_t n = 1; n < 256; ++n) r[n] = ((1u << 24) + n / 2) / n;
  return r;
}();

// `top` laid on `under`, both unpremultiplied: where strips overlap (a fading trail under the
// live one), so it is kept to multiplications.
std::uint32_t over(std::uint32_t top, std::uint32_t under) {
  const std::uint32_t ta = top >> 24;
  const std::uint32_t ua = under >> 24;
  if (ta == 255 || ua == 0)
    return top;
  const std::uint32_t ua_left = ua * (255 - ta) / 255;
  const std::uint32_t oa = ta + ua_left;
  if (oa == 0)
    return 0;
  const std::uint64_t reciprocal = kReciprocals[oa];
  auto channel = [&](int shift) {
    const std::uint32_t t = (top >> shift) & 0xff;
    const std::uint32_t u = (under >> shift) & 0xff;
    const std::uint64_t sum = t * ta + u * ua_left;
    return static_cast<std::uint32_t>(
        std::min<std::uint64_t>(255, (sum * reciprocal + (1u << 23)) >> 24));
  };
  return argb(oa, channel(16), channel(8), channel(0));
}

// Where raster_one puts each row's run of pixels: laid over a picture as they come...
struct OverPicture {
  PixelView target;
  SDL_Point origin;
  PictureTiles* tiles = nullptr;
  std::uint32_t* row(int y, int x, int count) const {
    const int ty = y - origin.y;
    const int tx = x - origin.x;
    if (tiles)
      clear_first_time(ty, tx, count);
    return target.pixels + static_cast<std::ptrdiff_t>(ty) * target.pitch + tx;
  }
  static void put(std::uint32_t& dst, std::uint32_t pixel) {
    dst = (dst >> 24) == 0 ? pixel : over(pixel, dst);
  }

 private:
  void clear_first_time(int y, int x, int count) const {
    constexpr int kSide = PictureTiles::kSide;
    const int row = y / kSide;
    for (int column = x / kSide; column <= (x + count - 1) / kSide; ++column) {
      std::uint8_t& touched =
          tiles->touched[static_cast<std::size_t>(row) * static_cast<std::size_t>(tiles->columns) +
                         static_cast<std::size_t>(column)];
      if (touched)
        continue;
      touched = 1;
      const int x0 = column * kSide;
      const int width = std::min(kSide, target.width - x0);
      for (int r = row * kSide; r < std::min((row + 1) * kSide, target.height); ++r) {
        std::fill_n(target.pixels + static_cast<std::ptrdiff_t>(r) * target.pitch + x0, width, 0u);
      }
    }
  }
};

// ...or kept as they are, run after run, to be laid over a picture later.
struct IntoSpans {
  StripSpans& out;
  std::uint32_t* row(int y, int x, int count) const {
    out.spans.push_back({x, y, count, out.pixels.size()});
    out.pixels.resize(out.pixels.size() + static_cast<std::size_t>(count));
    return out.pixels.data() + (out.pixels.size() - static_cast<std::size_t>(count));
  }
  static void put(std::uint32_t& dst, std::uint32_t pixel) { dst = pixel; }
};

template <class Out>
void raster_one(const SDL_Vertex* const (&v)[3], const ConstPixelView* texture,
                const SDL_Rect& clip, const Out& sink) {
  const Fixed d[3] = {fixed_point(*v[0]), fixed_point(*v[1]), fixed_point(*v[2])};
  std::int64_t area = cross(d[0], d[1], d[2].x, d[2].y);
  if (area == 0)
    return;
  const SDL_Rect rect = visited(d, clip);
  if (rect.w <= 0 || rect.h <= 0)
    return;
  const bool clockwise = area > 0;
  area = std::abs(area);

  // How each corner's weight changes one pixel right and one pixel down.
  std::int64_t step_x[3] = {(d[1].y - d[2].y) * 2, (d[2].y - d[0].y) * 2, (d[0].y - d[1].y) * 2};
  std::int64_t step_y[3] = {(d[2].x - d[1].x) * 2, (d[0].x - d[2].x) * 2, (d[1].x - d[0].x) * 2};
  const std::int64_t px = static_cast<std::int64_t>(rect.x) * 2 + 1;
  const std::int64_t py = static_cast<std::int64_t>(rect.y) * 2 + 1;
  std::int64_t row[3] = {cross(d[1], d[2], px, py), cross(d[2], d[0], px, py),
                         cross(d[0], d[1], px, py)};
  if (!clockwise) {
    for (int i = 0; i < 3; ++i) {
      step_x[i] = -step_x[i];
      step_y[i] = -step_y[i];
      row[i] = -row[i];
    }
  }
  // A weight must reach this to count as inside: 0 on a top or left edge, 1 elsewhere.
  const std::int64_t least[3] = {is_top_left(d[1], d[2], clockwise) ? 0 : 1,
                                 is_top_left(d[2], d[0], clockwise) ? 0 : 1,
                                 is_top_left(d[0], d[1], clockwise) ? 0 : 1};

  // Texture coordinates in texels, as SDL takes them; the largest of each axis one less, since
  // its interpolation reaches the largest value itself.
  std::int64_t sx[3] = {0, 0, 0};
  std::int64_t sy[3] = {0, 0, 0};
  if (texture) {
    for (int i = 0; i < 3; ++i) {
      sx[i] = whole(v[i]->tex_coord.x * static_cast<float>(texture->width));
      sy[i] = whole(v[i]->tex_coord.y * static_cast<float>(texture->height));
    }
    const std::int64_t max_x = std::max({sx[0], sx[1], sx[2]});
    const std::int64_t max_y = std::max({sy[0], sy[1], sy[2]});
    const bool wide = max_x > std::min({sx[0], sx[1], sx[2]});
    const bool tall = max_y > std::min({sy[0], sy[1], sy[2]});
    for (int i = 0; i < 3; ++i) {
      if (wide && sx[i] == max_x)
        --sx[i];
      if (tall && sy[i] == max_y)
        --sy[i];
    }
  }
  const SDL_Color c[3] = {v[0]->color, v[1]->color, v[2]->color};
  // The texture coordinates and the colour are each a sum of weight × corner value divided by
  // the area, truncated: linear across the triangle. Walked in doubles down the rows and in
  // floats along a span, they truncate as SDL's integer division does except within a few
  // hundred-thousandths of a whole number, where a value may come out one less.
  enum { kTx, kTy, kR, kG, kB, kA, kValues };
  const std::int64_t corner[kValues][3] = {{sx[0], sx[1], sx[2]},    {sy[0], sy[1], sy[2]},
                                           {c[0].r, c[1].r, c[2].r}, {c[0].g, c[1].g, c[2].g},
                                           {c[0].b, c[1].b, c[2].b}, {c[0].a, c[1].a, c[2].a}};
  const double inverse = 1.0 / static_cast<double>(area);
  auto per_area = [&](const std::int64_t(&w)[3], int k) {
    return static_cast<double>(w[0] * corner[k][0] + w[1] * corner[k][1] + w[2] * corner[k][2]) *
           inverse;
  };
  double base[kValues];   // at the row's first pixel
  double down[kValues];   // one row down
  float across[kValues];  // one pixel right
  for (int k = 0; k < kValues; ++k) {
    // A hair up, so that a value that is a whole number is not truncated below it.
    base[k] = per_area(row, k) + 1e-6;
    down[k] = per_area(step_y, k);
    across[k] = static_cast<float>(per_area(step_x, k));
  }
  EdgeWalk edges[3] = {{row[0], step_x[0], step_y[0], least[0]},
                       {row[1], step_x[1], step_y[1], least[1]},
                       {row[2], step_x[2], step_y[2], least[2]}};
  const int last_tx = texture ? texture->width - 1 : 0;
  const int last_ty = texture ? texture->height - 1 : 0;

  for (int y = 0; y < rect.h; ++y) {
    std::int64_t from = 0;
    std::int64_t to = rect.w;
    for (EdgeWalk& e : edges) e.narrow(from, to);
    if (from < to) {
      std::uint32_t* out =
          sink.row(rect.y + y, rect.x + static_cast<int>(from), static_cast<int>(to - from));
      float value[kValues];
      for (int k = 0; k < kValues; ++k)
        value[k] = static_cast<float>(base[k] + static_cast<double>(from) * across[k]);
      for (std::int64_t x = 0; x < to - from; ++x) {
        const auto r = static_cast<std::uint32_t>(value[kR]);
        const auto g = static_cast<std::uint32_t>(value[kG]);
        const auto b = static_cast<std::uint32_t>(value[kB]);
        const auto a = static_cast<std::uint32_t>(value[kA]);
        std::uint32_t pixel;
        if (texture) {
          const int tx = std::clamp(static_cast<int>(value[kTx]), 0, last_tx);
          const int ty = std::clamp(static_cast<int>(value[kTy]), 0, last_ty);
          const std::uint32_t t =
              texture->pixels[static_cast<std::ptrdiff_t>(ty) * texture->pitch + tx];
          pixel = argb((t >> 24) * a / 255, ((t >> 16) & 0xff) * r / 255,
                       ((t >> 8) & 0xff) * g / 255, (t & 0xff) * b / 255);
        } else {
          pixel = argb(a, r, g, b);
        }
        Out::put(out[x], pixel);
        for (int k = 0; k < kValues; ++k) value[k] += across[k];
      }
    }
    for (int k = 0; k < kValues; ++k) base[k] += down[k];
  }
}

template <class Out>
void raster_all(std::span<const SDL_Vertex> vertices, std::span<const int> indices,
                const ConstPixelView* texture, const SDL_Rect& clip, const Out& sink) {
  if (texture && (!texture->pixels || texture->width <= 0 || texture->height <= 0))
    return;
  for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
    const SDL_Vertex* const corners[3] = {&vertices[static_cast<std::size_t>(indices[i])],
                                          &vertices[static_cast<std::size_t>(indices[i + 1])],
                                          &vertices[static_cast<std::size_t>(indices[i + 2])]};
    raster_one(corners, texture, clip, sink);
  }
}

}  // namespace

SDL_Rect triangle_bounds(std::span<const SDL_Vertex> vertices, std::span<const int> indices,
                         const SDL_Rect& clip) {
  int x0 = std::numeric_limits<int>::max();
  int y0 = std::numeric_limits<int>::max();
  int x1 = std::numeric_limits<int>::min();
  int y1 = std::numeric_limits<int>::min();
  for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
    const Fixed d[3] = {fixed_point(vertices[static_cast<std::size_t>(indices[i])]),
                        fixed_point(vertices[static_cast<std::size_t>(indices[i + 1])]),
                        fixed_point(vertices[static_cast<std::size_t>(indices[i + 2])])};
    if (cross(d[0], d[1], d[2].x, d[2].y) == 0)
      continue;
    const SDL_Rect r = visited(d, clip);
    if (r.w <= 0 || r.h <= 0)
      continue;
    x0 = std::min(x0, r.x);
    y0 = std::min(y0, r.y);
    x1 = std::max(x1, r.x + r.w);
    y1 = std::max(y1, r.y + r.h);
  }
  if (x1 <= x0 || y1 <= y0)
    return {clip.x, clip.y, 0, 0};
  return {x0, y0, x1 - x0, y1 - y0};
}

void raster_triangles(std::span<const SDL_Vertex> vertices, std::span<const int> indices,
                      const ConstPixelView* texture, const SDL_Rect& clip, PixelView target,
                      SDL_Point origin, PictureTiles* tiles) {
  raster_all(vertices, indices, texture, clip, OverPicture{target, origin, tiles});
}

void raster_triangles(std::span<const SDL_Vertex> vertices, std::span<const int> indices,
                      const ConstPixelView* texture, const SDL_Rect& clip, StripSpans& out) {
  out.spans.clear();
  out.pixels.clear();
  raster_all(vertices, indices, texture, clip, IntoSpans{out});
}

void lay_spans(const StripSpans& spans, PixelView target, SDL_Point origin, PictureTiles* tiles) {
  const OverPicture picture{target, origin, tiles};
  for (const StripSpans::Span& span : spans.spans) {
    std::uint32_t* dst = picture.row(span.y, span.x, span.count);
    const std::uint32_t* src = spans.pixels.data() + span.first;
    for (int i = 0; i < span.count; ++i) OverPicture::put(dst[i], src[i]);
  }
}

void PictureTiles::reset(int width, int height) {
  columns = (width + kSide - 1) / kSide;
  rows = (height + kSide - 1) / kSide;
  touched.assign(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows), 0);
}

}  // namespace engine
