#include "engine/Renderer.h"

#include <SDL_image.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <span>
#include <utility>
#include <vector>

#include "engine/Assets.h"
#include "engine/Camera.h"
#include "engine/LineRenderer.h"
#include "engine/Object.h"
#include "engine/ParticleSystem.h"
#include "engine/SpriteRenderer.h"
#include "engine/UiButton.h"
#include "engine/UiImage.h"
#include "engine/UiPanel.h"
#include "engine/UiText.h"
#include "engine/World.h"

namespace engine {

namespace {

// A held button shrinks and darkens; one that cannot be pressed fades to a dim grey.
constexpr float kHeldScale = 0.94f;
constexpr float kHeldShade = 0.8f;
constexpr float kGreyShade = 0.55f;
constexpr float kGreyAlpha = 0.7f;
// The focus ring: a warm orange line with a soft glow around it and a cream line inside, a few
// pixels clear of the button, breathing gently so that the eye finds it.
constexpr Color kRingOrange{255, 156, 38, 255};
constexpr Color kRingCream{255, 236, 196, 255};
constexpr float kRingGap = 7;        // logical pixels between the button's edge and the ring
constexpr float kRingWidth = 4;      // the orange line
constexpr float kRingGlowWidth = 4;  // each of the glow's bands outside it
constexpr int kRingGlowBands = 3;    // fading outward
constexpr double kRingPulseSeconds = 1.4;
constexpr float kRingPulseDepth = 0.25f;  // how far the glow dims at the low of a breath
// Particles up to this many output pixels across are drawn from a sheet of ready-tinted cells.
constexpr float kSheetMaxSide = 64;
// Corners sharper than this (as a multiple of half the width) are bevelled, not mitred.
constexpr float kMiterLimit = 4;
// Pixels along a line at which its texture is rasterised.
constexpr float kLineTextureLength = 256;
// The in-memory copy of a line's texture goes once no line has drawn with it for this many frames.
constexpr std::int64_t kLinePictureIdleFrames = 60;
// A text part whose colour has not changed for this many frames is drawn from a picture in its
// colour; one whose colour changed more recently, tinted.
constexpr std::int64_t kTextSteadyFrames = 30;
// Panels of this many output pixels and more are drawn from a shape of their corners and edges
// in a window (a 256×256 shape is 256 KiB).
constexpr std::int64_t kFramedPanelArea = 256 * 256;
// The strip texture grows in steps of this many pixels, so a growing trail resizes it rarely.
constexpr int kStripGrain = 64;

std::uint8_t shade(std::uint8_t c, float f) {
  return static_cast<std::uint8_t>(std::clamp(std::lround(c * f), 0L, 255L));
}

// How the state of a button on the same object changes the look of its image, panel or text.
struct ButtonLook {
  float scale = 1;
  float shade = 1;
  float alpha = 1;
};

ButtonLook button_look(const Object& object) {
  const auto* button = object.get<UiButton>();
  if (!button)
    return {};
  if (!button->interactable)
    return {1, kGreyShade, kGreyAlpha};
  if (button->held())
    return {kHeldScale, kHeldShade, 1};
  return {};
}

void set_modulation(SDL_Texture* texture, Color c, float shade_by = 1, float alpha_by = 1) {
  SDL_SetTextureColorMod(texture, shade(c.r, shade_by), shade(c.g, shade_by), shade(c.b, shade_by));
  SDL_SetTextureAlphaMod(texture, shade(c.a, alpha_by));
}

SDL_Color sdl_color(Color c) {
  return {c.r, c.g, c.b, c.a};
}

// Draws a texture at its own size when the wanted size is within a pixel of it, so a steady
// sprite is a plain copy (sharp, and the cheapest blit there is); otherwise it is scaled.
void copy_centred(SDL_Renderer* renderer, const Assets::Texture& t, float cx, float cy, float w,
                  float h, double angle, SDL_RendererFlip flip) {
  // Opaque artwork (a backdrop) skips blending, the costliest part of a software copy. Turned
  // copies always blend: their corners are transparent.
  Uint8 alpha = 255;
  SDL_GetTextureAlphaMod(t.texture, &alpha);
  const bool blend = !t.opaque || alpha != 255 || angle != 0;
  SDL_SetTextureBlendMode(t.texture, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
  const bool exact = std::abs(t.width - w) <= 1 && std::abs(t.height - h) <= 1;
  if (exact) {
    w = static_cast<float>(t.width);
    h = static_cast<float>(t.height);
  }
  SDL_FRect dst{cx - w * 0.5f, cy - h * 0.5f, w, h};
  if (angle == 0 && flip == SDL_FLIP_NONE) {
    if (exact) {
      dst.x = std::round(dst.x);
      dst.y = std::round(dst.y);
    }
    SDL_RenderCopyF(renderer, t.texture, nullptr, &dst);
  } else {
    SDL_RenderCopyExF(renderer, t.texture, nullptr, &dst, angle, nullptr, flip);
  }
}

}  // namespace

Renderer::Renderer(SDL_Renderer* renderer, Assets& assets) : renderer_(renderer), assets_(assets) {
  SDL_RendererInfo info;
  lines_in_memory_ =
      SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

Renderer::~Renderer() {
  if (strip_)
    SDL_DestroyTexture(strip_);
  for (LinePicture& p : line_pictures_) SDL_FreeSurface(p.surface);
}

void Renderer::render(World& world) {
  int out_w = 0;
  int out_h = 0;
  SDL_GetRendererOutputSize(renderer_, &out_w, &out_h);
  letterbox_ = Letterbox::fit(out_w, out_h);
  assets_.begin_frame();
  ++frame_;
  if (frame_ % kTextSteadyFrames == 0) {
    std::erase_if(text_colours_, [this](const auto& entry) {
      return frame_ - entry.second.last_frame > kTextSteadyFrames;
    });
    std::erase_if(panel_seen_, [this](const auto& entry) {
      return frame_ - entry.second.last_frame > kTextSteadyFrames;
    });
  }
  // A line not drawn in the last frame has gone or been hidden: what was kept of it goes.
  std::erase_if(kept_strips_, [this](const KeptStrip& k) { return frame_ - k.last_frame > 1; });
  std::erase_if(line_pictures_, [this](LinePicture& p) {
    if (frame_ - p.last_frame < kLinePictureIdleFrames)
      return false;
    SDL_FreeSurface(p.surface);
    return true;
  });
  screen_ = {static_cast<int>(std::lround(letterbox_.offset_x)),
             static_cast<int>(std::lround(letterbox_.offset_y)),
             static_cast<int>(std::lround(Letterbox::kLogicalWidth * letterbox_.scale)),
             static_cast<int>(std::lround(Letterbox::kLogicalHeight * letterbox_.scale))};

  const Camera* camera = Camera::main(world);
  const Color bg = camera ? camera->background : Color{0, 0, 0, 255};
  // What is drawn is collected before anything is drawn, so that the clear can be left out
  // where the first thing drawn is an opaque backdrop over the whole screen.
  collect(world);
  // An opaque picture over the whole screen in the UI (a full-screen advertisement's sky) hides
  // the world and the UI under it: they are not drawn, and what only they drew is let go.
  std::size_t first_ui = ui_items_.size();
  while (first_ui > 0 && !ui_covers_screen(ui_items_[first_ui - 1])) --first_ui;
  const bool ui_covered = first_ui > 0;
  first_ui = ui_covered ? first_ui - 1 : 0;
  // The picture over the whole screen has gone (an advertisement closed): what only it drew
  // goes before the screen under it is made again, so that the two never weigh at once.
  if (!assets_.exact_sizes() && ui_covered_before_ && !ui_covered)
    assets_.let_go_of_undrawn();
  if (!ui_covered)
    rasterise_ahead(camera);
  const bool covered =
      ui_covered ||
      (camera && !world_items_.empty() && world_items_.front().kind == Kind::Sprite &&
       covers_screen(*camera, static_cast<const SpriteRenderer&>(*world_items_.front().behaviour)));
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  // Bars black, the screen its background; with no bars one clear does both.
  const bool bars = screen_.x > 0 || screen_.y > 0 || screen_.w < out_w || screen_.h < out_h;
  if (bars) {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (!covered) {
      SDL_SetRenderDrawColor(renderer_, bg.r, bg.g, bg.b, 255);
      SDL_RenderFillRect(renderer_, &screen_);
    }
  } else if (!covered) {
    SDL_SetRenderDrawColor(renderer_, bg.r, bg.g, bg.b, 255);
    SDL_RenderClear(renderer_);
  }
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  SDL_RenderSetClipRect(renderer_, &screen_);

  if (camera && !ui_covered) {
    for (std::size_t i = 0; i < world_items_.size(); ++i) {
      const Item& item = world_items_[i];
      switch (item.kind) {
        case Kind::Sprite:
          draw_sprite(*camera, static_cast<const SpriteRenderer&>(*item.behaviour));
          break;
        case Kind::Line: {
          // Lines drawn one after another go onto the screen together.
          std::size_t end = i + 1;
          while (end < world_items_.size() && world_items_[end].kind == Kind::Line) ++end;
          draw_lines(*camera, i, end);
          i = end - 1;
          break;
        }
        case Kind::Particles:
          draw_particles(*camera, static_cast<const ParticleSystem&>(*item.behaviour));
          break;
        default:
          break;
      }
    }
  }
  for (std::size_t i = first_ui; i < ui_items_.size(); ++i) {
    const Item& item = ui_items_[i];
    switch (item.kind) {
      case Kind::Image:
        draw_image(static_cast<const UiImage&>(*item.behaviour));
        break;
      case Kind::Panel:
        draw_panel(static_cast<const UiPanel&>(*item.behaviour));
        break;
      case Kind::Text:
        draw_text(static_cast<const UiText&>(*item.behaviour));
        break;
      default:
        break;
    }
  }
  if (focus_ring_)
    draw_focus_ring(*focus_ring_, world.time());
  SDL_RenderSetClipRect(renderer_, nullptr);
  // What the screen showed is gone (a new scene, or a picture over all of it): what only it
  // drew goes now, not a second from now while the next pictures are made. Not for headless
  // pictures: a sprite made again is sized by the proportions its first picture gave, and may
  // come out a pixel different from the one it would have kept.
  if (!assets_.exact_sizes() &&
      (world.scene_loads() != scene_loads_drawn_ || (ui_covered && !ui_covered_before_)))
    assets_.let_go_of_undrawn();
  scene_loads_drawn_ = world.scene_loads();
  ui_covered_before_ = ui_covered;
}

void Renderer::collect(World& world) {
  world_items_.clear();
  ui_items_.clear();
  focus_ring_ = nullptr;
  std::uint32_t sequence = 0;
  for (const auto& o : world.objects()) {
    if (o->pending_destroy() || !o->active())
      continue;
    for (const auto& owned : o->behaviours()) {
      Behaviour* b = owned.get();
      if (b->removed())
        continue;
      ++sequence;
      if (auto* s = dynamic_cast<SpriteRenderer*>(b)) {
        if (s->visible)
          world_items_.push_back({s->sorting_layer, s->order, sequence, Kind::Sprite, b});
      } else if (auto* l = dynamic_cast<LineRenderer*>(b)) {
        if (l->visible)
          world_items_.push_back({l->sorting_layer, l->order, sequence, Kind::Line, b});
      } else if (auto* p = dynamic_cast<ParticleSystem*>(b)) {
        if (p->visible && !p->particles().empty()) {
          world_items_.push_back({p->sorting_layer, p->order, sequence, Kind::Particles, b});
        }
      } else if (auto* e = dynamic_cast<UiElement*>(b)) {
        if (auto* button = dynamic_cast<UiButton*>(e)) {
          if (button->focus_ring_shown())
            focus_ring_ = button;
        } else if (dynamic_cast<UiImage*>(e)) {
          ui_items_.push_back({0, e->order, sequence, Kind::Image, b});
        } else if (dynamic_cast<UiText*>(e)) {
          ui_items_.push_back({0, e->order, sequence, Kind::Text, b});
        } else if (dynamic_cast<UiPanel*>(e)) {
          ui_items_.push_back({0, e->order, sequence, Kind::Panel, b});
        }
      }
    }
  }
  auto before = [](const Item& a, const Item& b) {
    if (a.layer != b.layer)
      return a.layer < b.layer;
    if (a.order != b.order)
      return a.order < b.order;
    return a.sequence < b.sequence;
  };
  std::sort(world_items_.begin(), world_items_.end(), before);
  std::sort(ui_items_.begin(), ui_items_.end(), before);
}

void Renderer::rasterise_ahead(const Camera* camera) {
  // The sizes the draws below will ask for, found as they find them.
  wanted_.clear();
  if (camera) {
    const float unit = camera->pixels_per_unit() * letterbox_.scale;
    for (const Item& item : world_items_) {
      if (item.kind != Kind::Sprite)
        continue;
      const auto& sprite = static_cast<const SpriteRenderer&>(*item.behaviour);
      const Object& o = sprite.object();
      const Vec2 scale = o.world_scale();
      const float w = std::abs(sprite.size.x * scale.x) * unit;
      const float h = std::abs(sprite.size.y * scale.y) * unit;
      if (w < 0.5f || h < 0.5f || sprite.tint.a == 0)
        continue;
      const Vec2 centre = o.local_to_world(sprite.pivot_offset);
      const SDL_FPoint c = to_output(*camera, centre.x, centre.y);
      if (!off_screen(c.x, c.y, 0.5f * std::hypot(w, h)))
        wanted_.push_back({sprite.sprite, w, h});
    }
  }
  for (const Item& item : ui_items_) {
    const UiRect* rect = nullptr;
    const std::string* path = nullptr;
    if (item.kind == Kind::Image) {
      const auto& image = static_cast<const UiImage&>(*item.behaviour);
      // As draw_image: a picture about to fade in is made once it shows.
      if (shade(image.tint.a, button_look(image.object()).alpha) == 0)
        continue;
      rect = &image.rect;
      path = &image.sprite;
    } else if (item.kind == Kind::Panel) {
      const auto& panel = static_cast<const UiPanel&>(*item.behaviour);
      if (panel.sprite.empty())
        continue;
      rect = &panel.rect;
      path = &panel.sprite;
    } else {
      continue;
    }
    const float s = letterbox_.scale * button_look(item.behaviour->object()).scale;
    const float w = rect->width * s;
    const float h = rect->height * s;
    if (w >= 0.5f && h >= 0.5f)
      wanted_.push_back({*path, w, h});
  }
  assets_.rasterise_ahead(wanted_);
}

SDL_FPoint Renderer::to_output(const Camera& camera, float wx, float wy) const {
  const Vec2 p = letterbox_.to_output(camera.world_to_screen({wx, wy}));
  return {p.x, p.y};
}

bool Renderer::off_screen(float cx, float cy, float radius) const {
  return cx + radius < screen_.x || cy + radius < screen_.y ||
         cx - radius > screen_.x + screen_.w || cy - radius > screen_.y + screen_.h;
}

bool Renderer::place_sprite(const Camera& camera, const SpriteRenderer& sprite,
                            SpritePlace& place) const {
  const Object& o = sprite.object();
  const Vec2 scale = o.world_scale();
  const Vec2 centre = o.local_to_world(sprite.pivot_offset);
  place.centre = to_output(camera, centre.x, centre.y);
  const float unit = camera.pixels_per_unit() * letterbox_.scale;
  place.width = std::abs(sprite.size.x * scale.x) * unit;
  place.height = std::abs(sprite.size.y * scale.y) * unit;
  if (place.width < 0.5f || place.height < 0.5f || sprite.tint.a == 0)
    return false;
  if (off_screen(place.centre.x, place.centre.y, 0.5f * std::hypot(place.width, place.height)))
    return false;
  place.flip = SDL_FLIP_NONE;
  if (sprite.flip_x != (scale.x < 0))
    place.flip |= SDL_FLIP_HORIZONTAL;
  if (scale.y < 0)
    place.flip |= SDL_FLIP_VERTICAL;
  // World rotation is counter-clockwise on screen; SDL turns clockwise.
  place.angle = -std::fmod(static_cast<double>(o.world_rotation()), 360.0);
  if (std::abs(place.angle) < 1e-3)
    place.angle = 0;
  return true;
}

bool Renderer::covers_screen(const Camera& camera, const SpriteRenderer& sprite) {
  SpritePlace place;
  if (!sprite.polygon.empty() || sprite.tint.a != 255 || !place_sprite(camera, sprite, place) ||
      place.angle != 0 || place.flip != SDL_FLIP_NONE)
    return false;
  const Assets::Texture t = assets_.sprite(sprite.sprite, place.width, place.height);
  if (!t.texture || t.placeholder || !t.opaque)
    return false;
  // Only a copy at the texture's own size, placed on whole pixels as copy_centred places it.
  if (std::abs(static_cast<float>(t.width) - place.width) > 1 ||
      std::abs(static_cast<float>(t.height) - place.height) > 1)
    return false;
  const float x = std::round(place.centre.x - static_cast<float>(t.width) * 0.5f);
  const float y = std::round(place.centre.y - static_cast<float>(t.height) * 0.5f);
  return x <= static_cast<float>(screen_.x) && y <= static_cast<float>(screen_.y) &&
         x + static_cast<float>(t.width) >= static_cast<float>(screen_.x + screen_.w) &&
         y + static_cast<float>(t.height) >= static_cast<float>(screen_.y + screen_.h);
}

bool Renderer::ui_covers_screen(const Item& item) {
  if (item.kind == Kind::Panel)
    return panel_covers_screen(static_cast<const UiPanel&>(*item.behaviour));
  if (item.kind != Kind::Image)
    return false;
  const auto& image = static_cast<const UiImage&>(*item.behaviour);
  const ButtonLook look = button_look(image.object());
  if (image.tint.a != 255 || shade(255, look.alpha) != 255)
    return false;
  const float s = letterbox_.scale * look.scale;
  const float w = image.rect.width * s;
  const float h = image.rect.height * s;
  const Vec2 c = letterbox_.to_output(image.rect.centre());
  // Too small to cover the screen, whatever its picture: not even looked up.
  if (w + 1 < static_cast<float>(screen_.w) || h + 1 < static_cast<float>(screen_.h))
    return false;
  const Assets::Texture t = assets_.sprite(image.sprite, w, h);
  if (!t.texture || t.placeholder || !t.opaque)
    return false;
  // Only a copy at the texture's own size, placed on whole pixels as copy_centred places it.
  if (std::abs(static_cast<float>(t.width) - w) > 1 ||
      std::abs(static_cast<float>(t.height) - h) > 1)
    return false;
  const float x = std::round(c.x - static_cast<float>(t.width) * 0.5f);
  const float y = std::round(c.y - static_cast<float>(t.height) * 0.5f);
  return x <= static_cast<float>(screen_.x) && y <= static_cast<float>(screen_.y) &&
         x + static_cast<float>(t.width) >= static_cast<float>(screen_.x + screen_.w) &&
         y + static_cast<float>(t.height) >= static_cast<float>(screen_.y + screen_.h);
}

std::optional<SDL_Rect> Renderer::plain_fill(const UiPanel& panel) const {
  if (assets_.exact_sizes() || !panel.sprite.empty())
    return std::nullopt;
  const float s = letterbox_.scale * button_look(panel.object()).scale;
  const int width_px = static_cast<int>(std::lround(panel.rect.width * s));
  const int height_px = static_cast<int>(std::lround(panel.rect.height * s));
  const bool border_shows = std::lround(panel.border_width * s) > 0 && panel.border_color.a > 0;
  if (std::lround(panel.corner_radius * s) != 0 || border_shows)
    return std::nullopt;
  const Vec2 c = letterbox_.to_output(panel.rect.centre());
  return SDL_Rect{static_cast<int>(std::round(c.x - static_cast<float>(width_px) * 0.5f)),
                  static_cast<int>(std::round(c.y - static_cast<float>(height_px) * 0.5f)),
                  width_px, height_px};
}

bool Renderer::panel_covers_screen(const UiPanel& panel) const {
  // Only where draw_panel fills a plain rectangle (in a window): an opaque one over all of it.
  const std::optional<SDL_Rect> r = plain_fill(panel);
  return r && shade(panel.color.a, button_look(panel.object()).alpha) == 255 && r->x <= screen_.x &&
         r->y <= screen_.y && r->x + r->w >= screen_.x + screen_.w &&
         r->y + r->h >= screen_.y + screen_.h;
}

void Renderer::draw_sprite(const Camera& camera, const SpriteRenderer& sprite) {
  SpritePlace place;
  if (!place_sprite(camera, sprite, place))
    return;
  const Assets::Texture t = assets_.sprite(sprite.sprite, place.width, place.height);
  if (!t.texture)
    return;
  if (!sprite.polygon.empty()) {
    draw_sprite_piece(camera, sprite, t);
    return;
  }
  set_modulation(t.texture, t.placeholder ? Color{} : sprite.tint);
  copy_centred(renderer_, t, place.centre.x, place.centre.y, place.width, place.height, place.angle,
               static_cast<SDL_RendererFlip>(place.flip));
}

void Renderer::draw_sprite_piece(const Camera& camera, const SpriteRenderer& sprite,
                                 const Assets::Texture& t) {
  const std::size_t n = sprite.polygon.size();
  if (n < 3)
    return;
  const Object& o = sprite.object();
  // The tint rides on the vertices; the texture itself stays unmodulated, as lines keep theirs.
  set_modulation(t.texture, Color{});
  SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_BLEND);
  const SDL_Color colour = sdl_color(t.placeholder ? Color{} : sprite.tint);
  const float inv_w = sprite.size.x != 0 ? 1 / sprite.size.x : 0;
  const float inv_h = sprite.size.y != 0 ? 1 / sprite.size.y : 0;
  vertices_.clear();
  indices_.clear();
  for (const Vec2 p : sprite.polygon) {
    // Where the point lies on the artwork: 0..1 across and down, as the whole sprite is placed.
    float u = std::clamp((p.x - sprite.pivot_offset.x) * inv_w + 0.5f, 0.0f, 1.0f);
    const float v = std::clamp(0.5f - (p.y - sprite.pivot_offset.y) * inv_h, 0.0f, 1.0f);
    if (sprite.flip_x)
      u = 1 - u;
    const Vec2 w = o.local_to_world(p);
    vertices_.push_back({to_output(camera, w.x, w.y), colour, {u, v}});
  }
  // A fan from the first point covers a convex outline exactly.
  for (std::size_t i = 1; i + 1 < n; ++i) {
    indices_.insert(indices_.end(), {0, static_cast<int>(i), static_cast<int>(i + 1)});
  }
  SDL_RenderGeometry(renderer_, t.texture, vertices_.data(), static_cast<int>(vertices_.size()),
                     indices_.data(), static_cast<int>(indices_.size()));
}

bool Renderer::build_strip(const Camera& camera, const LineRenderer& line,
                           Assets::Texture& texture) {
  if (line.points.size() < 2)
    return false;
  const Object& o = line.object();
  const float unit = camera.pixels_per_unit() * letterbox_.scale;

  // Output-space points, with repeats dropped: a zero-length segment has no direction.
  line_points_.clear();
  line_lengths_.clear();
  for (const Vec2 p : line.points) {
    const Vec2 w = line.world_space ? p : o.local_to_world(p);
    const SDL_FPoint q = to_output(camera, w.x, w.y);
    if (!line_points_.empty()) {
      const SDL_FPoint& last = line_points_.back();
      const float d = std::hypot(q.x - last.x, q.y - last.y);
      if (d < 1e-3f)
        continue;
      line_lengths_.push_back(line_lengths_.back() + d);
    } else {
      line_lengths_.push_back(0);
    }
    line_points_.push_back(q);
  }
  const std::size_t n = line_points_.size();
  if (n < 2)
    return false;
  const float total = line_lengths_.back();

  texture = {};
  if (!line.texture.empty()) {
    // Stretched over the whole line whatever its length, it is rasterised at one length, so a
    // line that grows and empties again (a trail) keeps drawing one picture rather than passing
    // through a new size each time it doubles; across, at power-of-two widths.
    const auto pow2 = [](float v) {
      return static_cast<float>(std::bit_ceil(static_cast<unsigned>(std::max(1.0f, v))));
    };
    texture = assets_.sprite(line.texture, kLineTextureLength, pow2(line.width * unit));
  }

  const float start_half = line.width * unit * 0.5f;
  const float end_half = (line.end_width < 0 ? line.width : line.end_width) * unit * 0.5f;
  const int base = static_cast<int>(vertices_.size());
  auto normal_of = [this](std::size_t from) {
    const SDL_FPoint a = line_points_[from];
    const SDL_FPoint b = line_points_[from + 1];
    const float len = std::hypot(b.x - a.x, b.y - a.y);
    return SDL_FPoint{-(b.y - a.y) / len, (b.x - a.x) / len};
  };
  for (std::size_t i = 0; i < n; ++i) {
    const float t = total > 0 ? line_lengths_[i] / total : 0;
    const float half = start_half + (end_half - start_half) * t;
    SDL_FPoint offset;
    if (i == 0 || i == n - 1) {
      const SDL_FPoint nrm = normal_of(i == 0 ? 0 : n - 2);
      offset = {nrm.x * half, nrm.y * half};
    } else {
      // The mitre runs along the mean of the two normals, long enough that both edges meet it.
      const SDL_FPoint n0 = normal_of(i - 1);
      const SDL_FPoint n1 = normal_of(i);
      SDL_FPoint m{n0.x + n1.x, n0.y + n1.y};
      const float ml = std::hypot(m.x, m.y);
      if (ml < 1e-4f) {
        offset = {n1.x * half, n1.y * half};  // the line doubles back on itself
      } else {
        m = {m.x / ml, m.y / ml};
        const float cos_half = m.x * n1.x + m.y * n1.y;
        const float reach = std::min(half / std::max(cos_half, 1e-4f), half * kMiterLimit);
        offset = {m.x * reach, m.y * reach};
      }
    }
    const SDL_Color colour = sdl_color(lerp(line.start_color, line.end_color, t));
    const SDL_FPoint p = line_points_[i];
    vertices_.push_back({{p.x + offset.x, p.y + offset.y}, colour, {t, 0}});
    vertices_.push_back({{p.x - offset.x, p.y - offset.y}, colour, {t, 1}});
    if (i + 1 < n) {
      const int k = base + static_cast<int>(i * 2);
      indices_.insert(indices_.end(), {k, k + 1, k + 2, k + 1, k + 3, k + 2});
    }
  }
  return true;
}

void Renderer::draw_lines(const Camera& camera, std::size_t first, std::size_t end) {
  vertices_.clear();
  indices_.clear();
  strip_parts_.clear();
  for (std::size_t i = first; i < end; ++i) {
    const auto& line = static_cast<const LineRenderer&>(*world_items_[i].behaviour);
    const std::size_t from = indices_.size();
    const std::size_t first_vertex = vertices_.size();
    Assets::Texture texture;
    if (!build_strip(camera, line, texture))
      continue;
    StripPart part{&line, first_vertex,           vertices_.size() - first_vertex,
                   from,  indices_.size() - from, texture,
                   {}};
    bool in_memory = lines_in_memory_ && !texture.placeholder;
    if (in_memory && texture.texture) {
      const ConstPixelView* picture = line_picture(line.texture, texture);
      in_memory = picture != nullptr;
      if (picture)
        part.picture = *picture;
    }
    if (in_memory) {
      strip_parts_.push_back(part);
      continue;
    }
    // SDL draws this one, after those gathered before it.
    draw_strips();
    draw_strip_by_sdl(part);
  }
  draw_strips();
}

void Renderer::draw_strip_by_sdl(const StripPart& part) {
  if (part.texture.texture)
    set_modulation(part.texture.texture, Color{});
  SDL_RenderGeometry(renderer_, part.texture.texture, vertices_.data(),
                     static_cast<int>(vertices_.size()), indices_.data() + part.first_index,
                     static_cast<int>(part.index_count));
}

void Renderer::draw_strips() {
  if (strip_parts_.empty())
    return;
  int out_w = 0;
  int out_h = 0;
  SDL_GetRendererOutputSize(renderer_, &out_w, &out_h);
  SDL_Rect clip;
  const SDL_Rect output{0, 0, out_w, out_h};
  SDL_Rect box{0, 0, 0, 0};
  if (SDL_IntersectRect(&screen_, &output, &clip)) {
    for (const StripPart& part : strip_parts_) {
      const SDL_Rect b = triangle_bounds(
          vertices_, std::span(indices_).subspan(part.first_index, part.index_count), clip);
      if (b.w <= 0 || b.h <= 0)
        continue;
      if (box.w > 0)
        SDL_UnionRect(&box, &b, &box);
      else
        box = b;
    }
  }
  const std::vector<StripPart> parts = std::exchange(strip_parts_, {});
  if (box.w <= 0 || box.h <= 0)
    return;  // nothing of them shows
  if (!strip_ || strip_width_ < box.w || strip_height_ < box.h) {
    const int w = (std::max(box.w, strip_width_) + kStripGrain - 1) / kStripGrain * kStripGrain;
    const int h = (std::max(box.h, strip_height_) + kStripGrain - 1) / kStripGrain * kStripGrain;
    SDL_Texture* grown =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
    if (grown) {
      if (strip_)
        SDL_DestroyTexture(strip_);
      strip_ = grown;
      strip_width_ = w;
      strip_height_ = h;
      SDL_SetTextureBlendMode(strip_, SDL_BLENDMODE_BLEND);
    }
  }
  const SDL_Rect area{0, 0, box.w, box.h};
  void* pixels = nullptr;
  int pitch = 0;
  if (strip_width_ < box.w || strip_height_ < box.h ||
      SDL_LockTexture(strip_, &area, &pixels, &pitch) != 0) {
    for (const StripPart& part : parts) draw_strip_by_sdl(part);
    return;
  }
  // Only the lines' box is drawn in, and of it only the tiles something was drawn in are cleared
  // and copied out: a ring's box is mostly the hole in its middle.
  strip_tiles_.reset(box.w, box.h);
  const PixelView target{static_cast<std::uint32_t*>(pixels), box.w, box.h, pitch / 4};
  for (const StripPart& part : parts) {
    const auto indices = std::span(indices_).subspan(part.first_index, part.index_count);
    const ConstPixelView* picture = part.texture.texture ? &part.picture : nullptr;
    auto kept = std::find_if(kept_strips_.begin(), kept_strips_.end(),
                             [&](const KeptStrip& k) { return k.line == part.line; });
    if (kept == kept_strips_.end()) {
      kept = kept_strips_.insert(kept_strips_.end(), KeptStrip{});
      kept->line = part.line;
    }
    kept->last_frame = frame_;
    if (same_strip(part, *kept, clip)) {
      if (!kept->spans_kept) {
        raster_triangles(vertices_, indices, picture, clip, kept->spans);
        kept->spans_kept = true;
      }
      lay_spans(kept->spans, target, {box.x, box.y}, &strip_tiles_);
      continue;
    }
    // Changed (the live trail, every frame): drawn straight in, and remembered.
    raster_triangles(vertices_, indices, picture, box, target, {box.x, box.y}, &strip_tiles_);
    const auto first = vertices_.begin() + static_cast<std::ptrdiff_t>(part.first_vertex);
    kept->vertices.assign(first, first + static_cast<std::ptrdiff_t>(part.vertex_count));
    kept->indices.resize(indices.size());
    for (std::size_t i = 0; i < indices.size(); ++i)
      kept->indices[i] = indices[i] - static_cast<int>(part.first_vertex);
    kept->picture = picture ? picture->pixels : nullptr;
    kept->clip = clip;
    kept->spans_kept = false;
  }
  SDL_UnlockTexture(strip_);
  // Each row of tiles in runs of drawn ones.
  constexpr int kSide = PictureTiles::kSide;
  for (int row = 0; row < strip_tiles_.rows; ++row) {
    for (int column = 0; column < strip_tiles_.columns;) {
      if (!strip_tiles_.drawn(column, row)) {
        ++column;
        continue;
      }
      const int first = column;
      while (column < strip_tiles_.columns && strip_tiles_.drawn(column, row)) ++column;
      const SDL_Rect from{first * kSide, row * kSide,
                          std::min(column * kSide, box.w) - first * kSide,
                          std::min((row + 1) * kSide, box.h) - row * kSide};
      const SDL_Rect to{box.x + from.x, box.y + from.y, from.w, from.h};
      SDL_RenderCopy(renderer_, strip_, &from, &to);
    }
  }
}

bool Renderer::same_strip(const StripPart& part, const KeptStrip& kept,
                          const SDL_Rect& clip) const {
  const std::uint32_t* picture = part.texture.texture ? part.picture.pixels : nullptr;
  if (kept.vertices.size() != part.vertex_count || kept.indices.size() != part.index_count ||
      kept.picture != picture || !SDL_RectEquals(&kept.clip, &clip))
    return false;
  if (part.vertex_count > 0 &&
      std::memcmp(kept.vertices.data(), vertices_.data() + part.first_vertex,
                  part.vertex_count * sizeof(SDL_Vertex)) != 0)
    return false;
  for (std::size_t i = 0; i < part.index_count; ++i) {
    if (kept.indices[i] != indices_[part.first_index + i] - static_cast<int>(part.first_vertex))
      return false;
  }
  return true;
}

const ConstPixelView* Renderer::line_picture(const std::string& path,
                                             const Assets::Texture& texture) {
  for (LinePicture& p : line_pictures_) {
    if (p.path == path && p.width == texture.width && p.height == texture.height) {
      p.last_frame = frame_;
      return p.surface ? &p.view : nullptr;
    }
  }
  // The texture's own picture again, in memory: rasterised at its width, it comes out at its
  // height too, or it is not the same picture and SDL draws the line instead.
  SDL_Surface* s = assets_.sprite_picture(path, texture.width);
  if (s && s->format->format != SDL_PIXELFORMAT_ARGB8888) {
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(s);
    s = converted;
  }
  if (s && (s->w != texture.width || s->h != texture.height || SDL_MUSTLOCK(s))) {
    SDL_FreeSurface(s);
    s = nullptr;
  }
  LinePicture& p = line_pictures_.emplace_back();
  p.path = path;
  p.width = texture.width;
  p.height = texture.height;
  p.surface = s;
  p.last_frame = frame_;
  if (s)
    p.view = {static_cast<const std::uint32_t*>(s->pixels), s->w, s->h, s->pitch / 4};
  return s ? &p.view : nullptr;
}

void Renderer::draw_particles(const Camera& camera, const ParticleSystem& system) {
  const ParticleSystem::Def& def = system.def;
  const float unit = camera.pixels_per_unit() * letterbox_.scale;
  const float largest = std::max(def.start_size, def.end_size) * unit;
  if (largest > kSheetMaxSide) {
    draw_particles_tinted(camera, system);
    return;
  }
  // Small particles come from a sheet of their looks at evenly spaced steps of their lives,
  // each drawn at its own size: a burst of thousands is thousands of plain copies in one call.
  for (int i = 0; i < kParticleSteps; ++i) {
    const float t = static_cast<float>(i) / (kParticleSteps - 1);
    const float size = (def.start_size + (def.end_size - def.start_size) * t) * unit;
    step_sides_[i] = size < 0.5f ? 0 : std::max(1, static_cast<int>(std::lround(size)));
    step_colours_[i] = lerp(def.start_color, def.end_color, t);
  }
  const Assets::Sheet& sheet = assets_.particle_sheet(def.sprite, step_sides_, step_colours_);
  const Assets::Texture& t = sheet.texture;
  if (!t.texture || sheet.cells.size() != static_cast<std::size_t>(kParticleSteps))
    return;
  const Object& o = system.object();
  const Vec2 origin = def.world_space ? Vec2{} : o.world_position();
  const float turn = def.world_space ? 0.0f : o.world_rotation();
  set_modulation(t.texture, Color{});
  SDL_SetTextureBlendMode(t.texture, def.additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
  const float inv_w = 1.0f / static_cast<float>(t.width);
  const float inv_h = 1.0f / static_cast<float>(t.height);
  const SDL_Color white{255, 255, 255, 255};
  vertices_.clear();
  indices_.clear();
  for (const auto& p : system.particles()) {
    const int step = static_cast<int>(
        std::lround(ParticleSystem::progress(p) * static_cast<float>(kParticleSteps - 1)));
    const int side = step_sides_[step];
    if (side == 0)
      continue;
    const Vec2 w = def.world_space ? p.position : origin + rotated(p.position, turn);
    const SDL_FPoint c = to_output(camera, w.x, w.y);
    if (off_screen(c.x, c.y, static_cast<float>(side)))
      continue;
    // Whole pixels, so the cell is copied as it is, without resampling.
    const float x0 = std::round(c.x - static_cast<float>(side) * 0.5f);
    const float y0 = std::round(c.y - static_cast<float>(side) * 0.5f);
    const float x1 = x0 + static_cast<float>(side);
    const float y1 = y0 + static_cast<float>(side);
    const Assets::SheetCell& cell = sheet.cells[step];
    const float u0 = static_cast<float>(cell.x) * inv_w;
    const float v0 = static_cast<float>(cell.y) * inv_h;
    const float u1 = static_cast<float>(cell.x + cell.width) * inv_w;
    const float v1 = static_cast<float>(cell.y + cell.height) * inv_h;
    const int k = static_cast<int>(vertices_.size());
    vertices_.push_back({{x0, y0}, white, {u0, v0}});
    vertices_.push_back({{x1, y0}, white, {u1, v0}});
    vertices_.push_back({{x1, y1}, white, {u1, v1}});
    vertices_.push_back({{x0, y1}, white, {u0, v1}});
    indices_.insert(indices_.end(), {k, k + 1, k + 2, k, k + 2, k + 3});
  }
  if (!indices_.empty()) {
    SDL_RenderGeometry(renderer_, t.texture, vertices_.data(), static_cast<int>(vertices_.size()),
                       indices_.data(), static_cast<int>(indices_.size()));
  }
  SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_BLEND);
}

// Large particles (glows, flashes, puffs) are few: one rasterisation at the largest size serves
// them all, scaled to each one's size and tinted through its corners, in one call.
void Renderer::draw_particles_tinted(const Camera& camera, const ParticleSystem& system) {
  const ParticleSystem::Def& def = system.def;
  const Object& o = system.object();
  const float unit = camera.pixels_per_unit() * letterbox_.scale;
  const Vec2 origin = def.world_space ? Vec2{} : o.world_position();
  const float turn = def.world_space ? 0.0f : o.world_rotation();
  const float largest = std::max(def.start_size, def.end_size) * unit;
  const Assets::Texture t =
      def.sprite.empty() ? assets_.soft_dot() : assets_.sprite(def.sprite, largest, largest);
  if (!t.texture)
    return;
  set_modulation(t.texture, Color{});
  SDL_SetTextureBlendMode(t.texture, def.additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
  vertices_.clear();
  indices_.clear();
  for (const auto& p : system.particles()) {
    const Vec2 w = def.world_space ? p.position : origin + rotated(p.position, turn);
    const SDL_FPoint c = to_output(camera, w.x, w.y);
    const float size = system.size_of(p) * unit;
    if (size < 0.5f || off_screen(c.x, c.y, size))
      continue;
    const SDL_Color colour = sdl_color(t.placeholder ? Color{} : system.color_of(p));
    const float x0 = c.x - size * 0.5f;
    const float y0 = c.y - size * 0.5f;
    const int k = static_cast<int>(vertices_.size());
    vertices_.push_back({{x0, y0}, colour, {0, 0}});
    vertices_.push_back({{x0 + size, y0}, colour, {1, 0}});
    vertices_.push_back({{x0 + size, y0 + size}, colour, {1, 1}});
    vertices_.push_back({{x0, y0 + size}, colour, {0, 1}});
    indices_.insert(indices_.end(), {k, k + 1, k + 2, k, k + 2, k + 3});
  }
  if (!indices_.empty()) {
    SDL_RenderGeometry(renderer_, t.texture, vertices_.data(), static_cast<int>(vertices_.size()),
                       indices_.data(), static_cast<int>(indices_.size()));
  }
  SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_BLEND);
}

void Renderer::draw_image(const UiImage& image) {
  const ButtonLook look = button_look(image.object());
  const float s = letterbox_.scale * look.scale;
  const float w = image.rect.width * s;
  const float h = image.rect.height * s;
  if (w < 0.5f || h < 0.5f)
    return;
  // Nothing of it shows (a picture about to fade in): no picture is made for it.
  if (shade(image.tint.a, look.alpha) == 0)
    return;
  const Vec2 c = letterbox_.to_output(image.rect.centre());
  const Assets::Texture t = assets_.sprite(image.sprite, w, h);
  if (!t.texture)
    return;
  set_modulation(t.texture, t.placeholder ? Color{} : image.tint, look.shade, look.alpha);
  copy_centred(renderer_, t, c.x, c.y, w, h, 0, SDL_FLIP_NONE);
}

Renderer::PanelSeen& Renderer::panel_seen(const UiPanel& panel, int width_px) {
  PanelSeen& seen = panel_seen_[&panel];
  if (seen.owner != panel.object().id())
    seen = PanelSeen{.owner = panel.object().id()};
  const auto packed = [](Color c) {
    return static_cast<std::uint32_t>(c.r) << 24 | static_cast<std::uint32_t>(c.g) << 16 |
           static_cast<std::uint32_t>(c.b) << 8 | c.a;
  };
  const std::uint32_t fill = packed(panel.color);
  const std::uint32_t border = packed(panel.border_color);
  if (seen.last_frame == 0) {
    // First drawn: steady until it changes.
    seen.changed = frame_ - kTextSteadyFrames;
    seen.width_changed = frame_ - kTextSteadyFrames;
  } else {
    if (seen.fill != fill || seen.border != border)
      seen.changed = frame_;
    if (seen.width_px != width_px)
      seen.width_changed = frame_;
  }
  seen.fill = fill;
  seen.border = border;
  seen.width_px = width_px;
  seen.last_frame = frame_;
  return seen;
}

void Renderer::draw_panel(const UiPanel& panel) {
  const ButtonLook look = button_look(panel.object());
  const float s = letterbox_.scale * look.scale;
  const float w = panel.rect.width * s;
  const float h = panel.rect.height * s;
  if (w < 0.5f || h < 0.5f)
    return;
  const Vec2 c = letterbox_.to_output(panel.rect.centre());
  if (!panel.sprite.empty()) {
    const Assets::Texture t = assets_.sprite(panel.sprite, w, h);
    if (!t.texture)
      return;
    set_modulation(t.texture, t.placeholder ? Color{} : panel.color, look.shade, look.alpha);
    copy_centred(renderer_, t, c.x, c.y, w, h, 0, SDL_FLIP_NONE);
    return;
  }
  const int width_px = static_cast<int>(std::lround(w));
  const int height_px = static_cast<int>(std::lround(h));
  const int radius_px = static_cast<int>(std::lround(panel.corner_radius * s));
  const int border_px = static_cast<int>(std::lround(panel.border_width * s));
  PanelSeen& seen = panel_seen(panel, width_px);
  const bool border_shows = border_px > 0 && panel.border_color.a > 0;
  // Nothing of it shows (a panel about to fade in): no shape for it.
  if (panel.color.a == 0 && !border_shows)
    return;
  const bool exact = assets_.exact_sizes();
  const Color white{255, 255, 255, 255};
  auto forget_white = [&] {
    assets_.forget_rounded_rect(seen.tinted_w, seen.tinted_h, seen.tinted_r, white, Color{}, 0);
    seen.tinted_w = 0;
  };
  if (const std::optional<SDL_Rect> rect = plain_fill(panel)) {
    // A plain rectangle (a veil, a backdrop) needs no shape in a window: it is filled where a
    // copy of its shape would go, blended as that copy would be to within a level or two. A
    // full-screen one costs no full-screen texture.
    if (seen.tinted_w > 0)
      forget_white();
    const std::uint8_t alpha = shade(panel.color.a, look.alpha);
    SDL_SetRenderDrawColor(renderer_, shade(panel.color.r, look.shade),
                           shade(panel.color.g, look.shade), shade(panel.color.b, look.shade),
                           alpha);
    SDL_SetRenderDrawBlendMode(renderer_, alpha == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_RenderFillRect(renderer_, &*rect);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    return;
  }
  // A panel whose fill keeps changing (fading in, flashing) is the white shape tinted, as a
  // shape per colour would cost a rasterisation in every frame; a steady one is its own
  // colour, a plain blended copy. A border in a colour of its own cannot ride on one tint.
  // Screenshots that must not depend on the frames before keep the exact shape.
  const bool steady = frame_ - seen.changed >= kTextSteadyFrames;
  const bool tinted = !steady && !exact && !border_shows;
  // A large panel (a dialog's plate, a frame) is drawn from a small shape of its corners and
  // edges: the corners copied as they are, the edges stretched along themselves and the middle
  // filled, as a shape of its full size would cost a picture of the whole panel, and one of
  // each size it passes through while it swells.
  const int end_px = std::max(radius_px, border_px) + 1;
  const int side = 2 * end_px + 1;
  const bool framed = !exact && width_px > side && height_px > side &&
                      static_cast<std::int64_t>(width_px) * height_px >= kFramedPanelArea;
  // A smaller one growing or shrinking in width (a bar filling up) is cut from a wider shape:
  // its left part with the left end, then the right end, both copied at their own size. The
  // middle of a shape is the same column over and over, so this is its shape at any width
  // past its two ends, from a shape per doubling of the width rather than one per frame.
  const bool cut = !exact && !framed && frame_ - seen.width_changed < kTextSteadyFrames &&
                   width_px > 2 * end_px && radius_px * 2 <= height_px;
  const int shape_w = cut      ? static_cast<int>(std::bit_ceil(static_cast<unsigned>(width_px)))
                      : framed ? side
                               : width_px;
  const int shape_h = framed ? side : height_px;
  if (seen.tinted_w > 0 && (!tinted || seen.tinted_w != shape_w || seen.tinted_h != shape_h ||
                            seen.tinted_r != radius_px)) {
    // Done with the white shape it was tinted from: it goes before the next shape is made.
    forget_white();
  }
  const Assets::Texture t =
      assets_.rounded_rect(shape_w, shape_h, radius_px, tinted ? white : panel.color,
                           panel.border_color, tinted ? 0 : border_px);
  if (!t.texture)
    return;
  if (tinted && !t.placeholder) {
    seen.tinted_w = shape_w;
    seen.tinted_h = shape_h;
    seen.tinted_r = radius_px;
  }
  set_modulation(t.texture,
                 t.placeholder ? Color{}
                 : tinted      ? panel.color
                               : Color{},
                 look.shade, look.alpha);
  if ((!cut && !framed) || t.placeholder || t.width != shape_w || t.height != shape_h) {
    copy_centred(renderer_, t, c.x, c.y, w, h, 0, SDL_FLIP_NONE);
    return;
  }
  Uint8 alpha = 255;
  SDL_GetTextureAlphaMod(t.texture, &alpha);
  SDL_SetTextureBlendMode(t.texture,
                          !t.opaque || alpha != 255 ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
  // Placed on whole pixels as a copy of the shape at its exact size would be.
  const int x = static_cast<int>(std::round(c.x - static_cast<float>(width_px) * 0.5f));
  const int y = static_cast<int>(std::round(c.y - static_cast<float>(height_px) * 0.5f));
  if (framed) {
    const int e = end_px;
    const int across = width_px - 2 * e;
    const int down = height_px - 2 * e;
    const SDL_Rect pieces[][2] = {
        {{0, 0, e, e}, {x, y, e, e}},
        {{side - e, 0, e, e}, {x + width_px - e, y, e, e}},
        {{0, side - e, e, e}, {x, y + height_px - e, e, e}},
        {{side - e, side - e, e, e}, {x + width_px - e, y + height_px - e, e, e}},
        {{e, 0, 1, e}, {x + e, y, across, e}},
        {{e, side - e, 1, e}, {x + e, y + height_px - e, across, e}},
        {{0, e, e, 1}, {x, y + e, e, down}},
        {{side - e, e, e, 1}, {x + width_px - e, y + e, e, down}},
        {{e, e, 1, 1}, {x + e, y + e, across, down}},
    };
    // Stretched, an edge's row or column repeats (and the middle is one pixel): no smoothing
    // between its pixels.
    SDL_SetTextureScaleMode(t.texture, SDL_ScaleModeNearest);
    for (const auto& [src, dst] : pieces) SDL_RenderCopy(renderer_, t.texture, &src, &dst);
    SDL_SetTextureScaleMode(t.texture, SDL_ScaleModeLinear);
    return;
  }
  const SDL_Rect left_src{0, 0, width_px - end_px, t.height};
  const SDL_Rect left_dst{x, y, width_px - end_px, t.height};
  const SDL_Rect right_src{shape_w - end_px, 0, end_px, t.height};
  const SDL_Rect right_dst{x + width_px - end_px, y, end_px, t.height};
  SDL_RenderCopy(renderer_, t.texture, &left_src, &left_dst);
  SDL_RenderCopy(renderer_, t.texture, &right_src, &right_dst);
}

void Renderer::draw_focus_ring(const UiButton& button, double seconds) {
  const float s = letterbox_.scale;
  const Vec2 c = letterbox_.to_output(button.rect.centre());
  // A square button gets a circle, a wide one a pill, after the game's round-cornered plates;
  // the corners of a sharp-cornered rectangle would sit under the ring.
  const float radius = std::min(button.rect.width, button.rect.height) * 0.5f;
  const float breath =
      1 -
      kRingPulseDepth * 0.5f *
          (1 + static_cast<float>(std::cos(2 * std::numbers::pi * seconds / kRingPulseSeconds)));
  auto outline = [&](float grow, float width, Color colour, float alpha) {
    const float w = (button.rect.width + 2 * grow) * s;
    const float h = (button.rect.height + 2 * grow) * s;
    const Assets::Texture t =
        assets_.rounded_rect(static_cast<int>(std::lround(w)), static_cast<int>(std::lround(h)),
                             static_cast<int>(std::lround((radius + grow) * s)), Color{0, 0, 0, 0},
                             colour, std::max(1, static_cast<int>(std::lround(width * s))));
    if (!t.texture || t.placeholder)
      return;
    set_modulation(t.texture, Color{255, 255, 255, 255}, 1, alpha);
    copy_centred(renderer_, t, c.x, c.y, w, h, 0, SDL_FLIP_NONE);
  };
  for (int band = kRingGlowBands; band >= 1; --band) {
    const float grow = kRingGap + kRingWidth + kRingGlowWidth * static_cast<float>(band);
    outline(grow, kRingGlowWidth, kRingOrange, breath * 0.6f / static_cast<float>(band + 1));
  }
  outline(kRingGap + kRingWidth, kRingWidth, kRingOrange, 0.75f + 0.25f * breath);
  outline(kRingGap, 2, kRingCream, 1);
}

void Renderer::draw_text(const UiText& text) {
  if (text.text.empty() || text.color.a == 0)
    return;
  const ButtonLook look = button_look(text.object());
  const float s = letterbox_.scale;
  int px = static_cast<int>(std::lround(text.font_size * s));
  const int wrap = text.wrap ? static_cast<int>(std::lround(text.rect.width * s)) : 0;
  const auto align = static_cast<Assets::Align>(text.align);
  // Each part (letters, shadow, outline) in a picture of its own colour, faded by the texture's
  // alpha alone; a part whose colour keeps changing (a shimmer) takes the white picture tinted
  // instead, as a picture per colour would cost a rendering in every frame.
  TextColours& seen = text_colours_[&text];
  if (seen.owner != text.object().id())
    seen = TextColours{.owner = text.object().id()};
  if (seen.last_frame == 0) {
    // First drawn: steady until it changes.
    for (std::int64_t& f : seen.changed) f = frame_ - kTextSteadyFrames;
  }
  seen.last_frame = frame_;
  auto steady = [&](int part, Color c) {
    const std::uint32_t rgb =
        static_cast<std::uint32_t>(c.r) << 16 | static_cast<std::uint32_t>(c.g) << 8 | c.b;
    if (seen.rgb[part] != rgb) {
      if (seen.drawn[part])
        seen.changed[part] = frame_;
      seen.rgb[part] = rgb;
      seen.drawn[part] = true;
    }
    return frame_ - seen.changed[part] >= kTextSteadyFrames;
  };
  const bool baked[3] = {steady(0, text.color), steady(1, text.shadow_color),
                         steady(2, text.outline_color)};
  auto in_colour = [&](int part, int outline_px, Color c) {
    return assets_.text(text.text, px, text.bold, outline_px, wrap, align,
                        baked[part] ? c : Color{});
  };
  auto fade = [&](int part, const Assets::Texture& tex, Color c) {
    set_modulation(tex.texture, baked[part] ? Color{255, 255, 255, c.a} : c, look.shade,
                   look.alpha);
  };
  Assets::Texture t = in_colour(0, 0, text.color);
  if (!t.texture)
    return;
  if (text.fit_width && !text.wrap && !t.placeholder) {
    // The outline reaches past the glyphs on both sides. Glyph widths do not scale exactly
    // with the size, so the first guess is checked and stepped down until it fits; each size
    // is cached like any other text.
    const float room = text.rect.width * s - static_cast<float>(2 * std::lround(text.outline * s));
    for (int tries = 0; tries < 8 && t.texture && t.width > room && px > 1; ++tries) {
      const int guess = static_cast<int>(std::floor(px * room / static_cast<float>(t.width)));
      px = std::clamp(guess, 1, px - 1);
      t = in_colour(0, 0, text.color);
    }
    if (!t.texture)
      return;
  }

  const float left = letterbox_.offset_x + text.rect.left() * s;
  const float width = text.rect.width * s;
  float x = left;  // Align::Left
  if (text.align == UiText::Align::Centre)
    x = left + (width - t.width) * 0.5f;
  if (text.align == UiText::Align::Right)
    x = left + width - t.width;
  const float y = letterbox_.offset_y + text.rect.y * s - t.height * 0.5f;
  // Whole pixels: a glyph rendered for the pixel grid stays crisp only on it.
  auto draw_at = [this](const Assets::Texture& tex, float at_x, float at_y) {
    const SDL_Rect dst{static_cast<int>(std::lround(at_x)), static_cast<int>(std::lround(at_y)),
                       tex.width, tex.height};
    SDL_RenderCopy(renderer_, tex.texture, nullptr, &dst);
  };
  if (t.placeholder) {
    set_modulation(t.texture, Color{});
    const SDL_FRect dst{left, letterbox_.offset_y + text.rect.top() * s, width,
                        text.rect.height * s};
    SDL_RenderCopyF(renderer_, t.texture, nullptr, &dst);
    return;
  }

  if (text.shadow && text.shadow_color.a > 0) {
    const Assets::Texture shadow = in_colour(1, 0, text.shadow_color);
    if (shadow.texture && !shadow.placeholder) {
      fade(1, shadow, text.shadow_color);
      draw_at(shadow, x + text.shadow_offset.x * s, y + text.shadow_offset.y * s);
    }
  }
  const int outline_px = static_cast<int>(std::lround(text.outline * s));
  if (outline_px > 0 && text.outline_color.a > 0) {
    const Assets::Texture o = in_colour(2, outline_px, text.outline_color);
    if (o.texture && !o.placeholder) {
      fade(2, o, text.outline_color);
      draw_at(o, x - static_cast<float>(outline_px), y - static_cast<float>(outline_px));
    }
  }
  fade(0, t, text.color);
  draw_at(t, x, y);
}

namespace {

// An SDL stream that grows a byte buffer, so that a PNG is encoded whole before any of it is
// written to a file.
struct PngBuffer {
  std::vector<unsigned char>* bytes = nullptr;
  std::size_t position = 0;
};

bool encode_png(SDL_Surface* surface, std::vector<unsigned char>& png) {
  SDL_RWops* stream = SDL_AllocRW();
  if (!stream)
    return false;
  PngBuffer buffer{&png, 0};
  stream->type = SDL_RWOPS_UNKNOWN;
  stream->hidden.unknown.data1 = &buffer;
  stream->size = [](SDL_RWops* s) -> Sint64 {
    return static_cast<Sint64>(static_cast<PngBuffer*>(s->hidden.unknown.data1)->bytes->size());
  };
  stream->seek = [](SDL_RWops* s, Sint64 offset, int whence) -> Sint64 {
    auto& b = *static_cast<PngBuffer*>(s->hidden.unknown.data1);
    const Sint64 base = whence == RW_SEEK_SET   ? 0
                        : whence == RW_SEEK_CUR ? static_cast<Sint64>(b.position)
                                                : static_cast<Sint64>(b.bytes->size());
    if (base + offset < 0)
      return -1;
    b.position = static_cast<std::size_t>(base + offset);
    return base + offset;
  };
  stream->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
  stream->write = [](SDL_RWops* s, const void* data, size_t size, size_t count) -> size_t {
    auto& b = *static_cast<PngBuffer*>(s->hidden.unknown.data1);
    const std::size_t length = size * count;
    if (b.bytes->size() < b.position + length)
      b.bytes->resize(b.position + length);
    std::memcpy(b.bytes->data() + b.position, data, length);
    b.position += length;
    return count;
  };
  stream->close = [](SDL_RWops* s) -> int {
    SDL_FreeRW(s);
    return 0;
  };
  return IMG_SavePNG_RW(surface, stream, 1) == 0;
}

}  // namespace

bool Renderer::save_screenshot(SDL_Renderer* renderer, const std::string& png_path,
                               std::string* error) {
  auto fail = [error](std::string why) {
    if (error)
      *error = std::move(why);
    return false;
  };
  int w = 0;
  int h = 0;
  if (SDL_GetRendererOutputSize(renderer, &w, &h) != 0 || w <= 0 || h <= 0) {
    return fail(std::string("no output to read: ") + SDL_GetError());
  }
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24);
  if (!surface)
    return fail(std::string("out of memory for the screenshot: ") + SDL_GetError());
  bool ok = SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGB24, surface->pixels,
                                 surface->pitch) == 0;
  std::vector<unsigned char> png;
  if (!ok) {
    fail(std::string("cannot read the pixels back: ") + SDL_GetError());
  } else if (!encode_png(surface, png)) {
    ok = fail(std::string("cannot encode the PNG: ") + IMG_GetError());
  }
  SDL_FreeSurface(surface);
  if (!ok)
    return false;
  // Written here rather than by SDL_image, whose file writer drops the errors of the last
  // buffered write and of closing: a full disk must not pass for a picture.
  errno = 0;
  std::FILE* file = std::fopen(png_path.c_str(), "wb");
  if (!file)
    return fail("cannot write '" + png_path + "': " + std::strerror(errno));
  const bool written =
      std::fwrite(png.data(), 1, png.size(), file) == png.size() && std::fflush(file) == 0;
  const int write_error = errno;
  if (std::fclose(file) != 0 || !written) {
    return fail("cannot write '" + png_path + "': " +
                std::strerror(!written && write_error != 0 ? write_error
                              : errno != 0                 ? errno
                                                           : EIO));
  }
  return true;
}

}  // namespace engine
