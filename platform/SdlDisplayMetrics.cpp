/*
 * Averages the horizontal and vertical density SDL reports, so 96 and 100 give 98.
 */
#include "platform/SdlDisplayMetrics.h"

#include <SDL.h>

namespace po {

float SdlDisplayMetrics::dpi() const {
  float diagonal = 0;
  float horizontal = 0;
  float vertical = 0;
  if (SDL_GetDisplayDPI(0, &diagonal, &horizontal, &vertical) != 0)
    return 0;
  return (horizontal + vertical) * 0.5f;
}

}  // namespace po
