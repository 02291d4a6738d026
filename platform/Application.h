#pragma once

namespace po {

// The running program, as game code sees it.
class Application {
 public:
  virtual ~Application() = default;
  // Ends the game after the current frame, as closing its window does. Without an
  // Application in the world's services nothing quits.
  virtual void Quit() = 0;
};

}  // namespace po
