#pragma once

#include "engine/Behaviour.h"

namespace po {

// Starts the menu music when a menu scene starts: the music on the first object tagged
// `MenuMusic`, the one that survives scene loads. Music that already plays goes on undisturbed,
// so moving between the menus never restarts it; after a run has stopped it, the next menu
// scene starts it again from its beginning. Without a menu-music object nothing plays.
// (It acts when its object starts rather than when it is made, so the scene's load is told
// before its music.)
class PlayMenuMusic : public engine::Behaviour {
 public:
  void on_started() override;
};

}  // namespace po
