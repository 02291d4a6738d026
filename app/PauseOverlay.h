#pragma once

#include "engine/Letterbox.h"

namespace engine {
class Assets;
}

namespace po {

// What the screen shows while the window is out of focus and the game waits: the picture
// dimmed behind a veil, and a word saying why nothing moves.
class PauseOverlay {
 public:
  explicit PauseOverlay(engine::Assets& assets) : assets_(assets) {}
  void draw(const engine::Letterbox& letterbox);

 private:
  engine::Assets& assets_;
};

}  // namespace po
