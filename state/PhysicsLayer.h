#pragma once

namespace po {

// The physics layers of the play scene. The head meets only what falls, and what falls meets
// only the head (hazards never push each other out of their lanes); the head's pieces after a
// death tumble among themselves only. The play scene sets the matrix; the spawner and the
// hazard templates put what they make on kFallingLayer, pieces that leave their hazard
// (arrows, fireballs) included.
inline constexpr int kHeadLayer = 8;
inline constexpr int kFallingLayer = 9;
inline constexpr int kFragmentLayer = 10;

}  // namespace po
