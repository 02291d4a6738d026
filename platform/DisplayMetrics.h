#pragma once

namespace po {

// The density of the display the game is shown on. Only the advertising controller reads it,
// to hand the engine its display-density factor.
class DisplayMetrics {
 public:
  virtual ~DisplayMetrics() = default;
  // Dots per inch, the horizontal and vertical densities averaged; 0 when unknown.
  virtual float dpi() const = 0;
};

}  // namespace po
