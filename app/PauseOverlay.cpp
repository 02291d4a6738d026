/*
 * Paints the pause picture in three layers, back to front: the veil over the letterboxed area,
 * then the icon, then the word. Sizes are logical units times the letterbox scale, shifted by its
 * offsets.
 */
#include "app/PauseOverlay.h"

#include <SDL.h>

#include "engine/Assets.h"

namespace po {

void PauseOverlay::draw(const engine::Letterbox& l) {
  SDL_Renderer* r = assets_.renderer();
  const float w = engine::Letterbox::kLogicalWidth * l.scale;
  const float h = engine::Letterbox::kLogicalHeight * l.scale;
  const SDL_FRect screen{l.offset_x, l.offset_y, w, h};
  auto veil = assets_.sprite("sprites/pause_veil.svg", w, h);
  SDL_RenderCopyF(r, veil.texture, nullptr, &screen);

  // The icon is 96 units wide, so stepping back 48 from the middle centres it.
  auto icon = assets_.sprite("sprites/icon_pause.svg", 96 * l.scale, 96 * l.scale);
  const SDL_FRect icon_rect{l.offset_x + w * 0.5f - 48 * l.scale, l.offset_y + h * 0.40f,
                            96 * l.scale, 96 * l.scale};
  SDL_RenderCopyF(r, icon.texture, nullptr, &icon_rect);

  auto text = assets_.text("Paused", static_cast<int>(48 * l.scale), true);
  const SDL_FRect text_rect{l.offset_x + (w - text.width) * 0.5f,
                            icon_rect.y + icon_rect.h + 24 * l.scale,
                            static_cast<float>(text.width), static_cast<float>(text.height)};
  // The tint stays on the texture until changed, so it is set before the copy.
  SDL_SetTextureColorMod(text.texture, 239, 230, 210);
  SDL_RenderCopyF(r, text.texture, nullptr, &text_rect);
}

}  // namespace po
