#pragma once

#include "engine/World.h"

namespace engine {
class AudioSource;
}

namespace po {
class ClearT;
class GetRezult;
}  // namespace po

namespace po::scenes {

struct ContinuePanelDef {
  // Required: the play scene's result saver and carry-over reset.
  GetRezult* getRezult = nullptr;
  ClearT* clearT = nullptr;
  // The run's music, stopped when the panel opens; may be null.
  engine::AudioSource* music = nullptr;
  // The object the panel hangs under (the play scene's canvas, say); may be null.
  engine::Object* parent = nullptr;
};

// The continue panel of the play scene, built hidden: a veil that takes every press, a card with
// the seconds the run reached, a countdown dial and the "Continue" button that shows the
// continue advertisement. Showing it (the steering button does, after a death) starts its
// 11-second countdown; hiding it ends the countdown. Returns the panel's root, for ButRot's
// `contine`.
engine::Object& make_continue_panel(engine::World& world, const ContinuePanelDef& def);

}  // namespace po::scenes
