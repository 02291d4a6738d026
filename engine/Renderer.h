#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <SDL.h>

#include "engine/Assets.h"
#include "engine/Letterbox.h"
#include "engine/ObjectId.h"
#include "engine/StripRaster.h"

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
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  void render(World& world);
  // How the logical screen sat in the output at the last render; maps window events.
  const Letterbox& letterbox() const { return letterbox_; }

  // Writes what the renderer holds now as a PNG; on failure says why in `error`.
  static bool save_screenshot(SDL_Renderer* renderer, const std::string& png_path,
                              std::string* error);

  // Whether lines are drawn in memory by the engine (StripRaster) and put on the screen with one
  // blended copy each, rather than through SDL_RenderGeometry. On by default with a software
  // renderer, whose own path for textured, coloured triangles costs several times as much per
  // pixel; the two differ only in how the last blend rounds. Off: SDL draws them.
  void set_lines_in_memory(bool on) { lines_in_memory_ = on; }
  bool lines_in_memory() const { return lines_in_memory_; }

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
  // Where a sprite goes in output pixels, and how it is turned; false when it shows nothing.
  struct SpritePlace {
    SDL_FPoint centre{};
    float width = 0;
    float height = 0;
    double angle = 0;  // degrees clockwise, as SDL turns
    int flip = SDL_FLIP_NONE;
  };
  bool place_sprite(const Camera& camera, const SpriteRenderer& sprite, SpritePlace& place) const;
  // The sprite is opaque and copied unscaled and unturned over the whole screen: nothing under it
  // shows, so the screen need not be cleared first.
  bool covers_screen(const Camera& camera, const SpriteRenderer& sprite);
  // The same for a UI image (an opaque picture copied at its own size over the whole screen) or,
  // in a window, a panel filled as an opaque rectangle over all of it.
  bool ui_covers_screen(const Item& item);
  bool panel_covers_screen(const UiPanel& panel) const;
  // Where a window fills a panel as a plain rectangle, without a shape (no picture of its own,
  // square corners, no border showing); nothing for any other panel, and always headless.
  std::optional<SDL_Rect> plain_fill(const UiPanel& panel) const;
  void draw_sprite(const Camera& camera, const SpriteRenderer& sprite);
  void draw_sprite_piece(const Camera& camera, const SpriteRenderer& sprite,
                         const Assets::Texture& texture);
  // The lines of world_items_[first, end), drawn one after another: those a software renderer
  // draws in memory go onto the screen together in one blended copy.
  void draw_lines(const Camera& camera, std::size_t first, std::size_t end);
  // Appends a line's strip to vertices_ and indices_ and finds its texture; false when the line
  // shows nothing.
  bool build_strip(const Camera& camera, const LineRenderer& line, Assets::Texture& texture);
  // A line's triangles in indices_, and what they are drawn with.
  struct StripPart {
    const LineRenderer* line = nullptr;
    std::size_t first_vertex = 0;
    std::size_t vertex_count = 0;
    std::size_t first_index = 0;
    std::size_t index_count = 0;
    Assets::Texture texture;
    ConstPixelView picture;  // the texture's pixels, for drawing in memory
  };
  void draw_strip_by_sdl(const StripPart& part);
  // Draws the parts gathered in strip_parts_ in memory, lays them on the screen and forgets them.
  void draw_strips();
  // The pixels of a line's texture, as the texture holds them; null when they cannot be had.
  const ConstPixelView* line_picture(const std::string& path, const Assets::Texture& texture);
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
  std::int64_t frame_ = 0;
  // The world's scene loads at the last render, and whether a UI picture covered it all then.
  std::uint64_t scene_loads_drawn_ = 0;
  bool ui_covered_before_ = false;

  // Lines drawn in memory (see set_lines_in_memory): the streaming texture each is drawn into
  // and copied from, grown to the largest line's box so far (null until the first), and the
  // pixels of the textures lines were drawn with, kept while drawn.
  bool lines_in_memory_ = false;
  SDL_Texture* strip_ = nullptr;
  int strip_width_ = 0;
  int strip_height_ = 0;
  struct LinePicture {
    std::string path;
    int width = 0;
    int height = 0;
    SDL_Surface* surface = nullptr;  // ARGB8888, owned; null when the pixels could not be had
    ConstPixelView view;
    std::int64_t last_frame = 0;
  };
  std::vector<LinePicture> line_pictures_;
  std::vector<StripPart> strip_parts_;
  PictureTiles strip_tiles_;
  // A line drawn in memory as it was drawn in the last frame it was drawn in. One drawn the same
  // again (a fading trail between its steps) is drawn once more into `spans`, and from then on
  // only they are laid down, until it changes or is not drawn for a frame.
  struct KeptStrip {
    const LineRenderer* line = nullptr;  // which line it is, if it is still the same one
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;  // from its first vertex
    const std::uint32_t* picture = nullptr;
    SDL_Rect clip{};
    bool spans_kept = false;
    StripSpans spans;
    std::int64_t last_frame = 0;
  };
  std::vector<KeptStrip> kept_strips_;
  // The colours each text's letters, shadow and outline were last drawn in, and since when.
  // Kept by the text's address, with its object's id: a text made where a gone one was is new,
  // not the old one changing colour (which addresses come back depends on the heap's history,
  // and a headless picture must not).
  struct TextColours {
    ObjectId owner = kNoObject;
    std::uint32_t rgb[3] = {0, 0, 0};
    bool drawn[3] = {false, false, false};
    std::int64_t changed[3] = {0, 0, 0};
    std::int64_t last_frame = 0;
  };
  std::unordered_map<const UiText*, TextColours> text_colours_;
  // The same for a panel's fill and border, alpha included (a fade changes only that), and
  // its width; and the white shape it was last tinted from, if it was (0 wide: none).
  struct PanelSeen {
    ObjectId owner = kNoObject;
    std::uint32_t fill = 0;
    std::uint32_t border = 0;
    std::int64_t changed = 0;
    int width_px = 0;
    std::int64_t width_changed = 0;
    int tinted_w = 0;
    int tinted_h = 0;
    int tinted_r = 0;
    std::int64_t last_frame = 0;
  };
  std::unordered_map<const UiPanel*, PanelSeen> panel_seen_;
  // Notes the panel's colours and width in this frame.
  PanelSeen& panel_seen(const UiPanel& panel, int width_px);
  // Whether a part is drawn exactly as `kept` was last drawn.
  bool same_strip(const StripPart& part, const KeptStrip& kept, const SDL_Rect& clip) const;
  // The steps of a particle's life drawn from a sheet: its side in pixels and colour at each.
  static constexpr int kParticleSteps = 32;
  std::array<int, kParticleSteps> step_sides_{};
  std::array<Color, kParticleSteps> step_colours_{};
};

}  // namespace engine
