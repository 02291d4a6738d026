#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <SDL.h>

#include "engine/Assets.h"
#include "engine/Letterbox.h"

namespace engine {

class Behaviour;
class Camera;
class LineRenderer;
class ParticleSystem;
class SpriteRenderer;
class UiButton;
class UiImage;
class UiPanel;
class UiText;
class World;

// Draws a world onto one SDL renderer: black bars, the logical 540×960 screen cleared to the
// main camera's background, the world's sprites, lines and particles by (sorting layer, order,
// creation), then the UI by (order, creation). Everything is drawn in output pixels, with
// sprites and texts rasterised at that size, so a hi-DPI or large window is sharp; the renderer
// must have no logical size or scale of its own. The focus ring of the focused button goes over
// all the UI. Presenting is the caller's part.
class Renderer {
 public:
  Renderer(SDL_Renderer* renderer, Assets& assets);

  void render(World& world);
  // How the logical screen sat in the output at the last render; maps window events.
  const Letterbox& letterbox() const { return letterbox_; }

  // Writes what the renderer holds now as a PNG; on failure says why in `error`.
  static bool save_screenshot(SDL_Renderer* renderer, const std::string& png_path,
                              std::string* error);

 private:
  enum class Kind : std::uint8_t { Sprite, Line, Particles, Image, Text, Panel };
  struct Item {
    int layer;
    int order;
    std::uint32_t sequence;  // creation order: objects, then behaviours within one
    Kind kind;
    Behaviour* behaviour;
  };

  void collect(World& world);
  // Tells the assets which sprites this frame draws at which sizes, before drawing any.
  void rasterise_ahead(const Camera* camera);
  void draw_sprite(const Camera& camera, const SpriteRenderer& sprite);
  void draw_sprite_piece(const Camera& camera, const SpriteRenderer& sprite,
                         const Assets::Texture& texture);
  void draw_line(const Camera& camera, const LineRenderer& line);
  void draw_particles(const Camera& camera, const ParticleSystem& particles);
  void draw_particles_tinted(const Camera& camera, const ParticleSystem& particles);
  void draw_image(const UiImage& image);
  void draw_panel(const UiPanel& panel);
  void draw_text(const UiText& text);
  void draw_focus_ring(const UiButton& button, double seconds);
  SDL_FPoint to_output(const Camera& camera, float wx, float wy) const;
  bool off_screen(float cx, float cy, float radius) const;

  SDL_Renderer* renderer_;
  Assets& assets_;

  // Per render: the fit of the logical screen, and buffers kept between frames so a steady
  // frame allocates nothing.
  Letterbox letterbox_;
  SDL_Rect screen_{};
  std::vector<Item> world_items_;
  std::vector<Item> ui_items_;
  const UiButton* focus_ring_ = nullptr;  // the button showing the keyboard focus, if any
  std::vector<SDL_FPoint> line_points_;
  std::vector<float> line_lengths_;
  std::vector<SDL_Vertex> vertices_;
  std::vector<int> indices_;
  std::vector<Assets::Wanted> wanted_;
  // The steps of a particle's life drawn from a sheet: its side in pixels and colour at each.
  static constexpr int kParticleSteps = 32;
  std::array<int, kParticleSteps> step_sides_{};
  std::array<Color, kParticleSteps> step_colours_{};
};

}  // namespace engine
