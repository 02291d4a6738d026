#pragma once

#include "engine/World.h"

namespace po::scenes {

// The statistics screen (scene 7): charts of the run history drawn by the game itself. The
// survival time of the latest runs with the best time as a line, deaths by hazard kind, and the
// time survived in each 20-second wave band; with fewer than three runs, a note that says so.
// "BackButton" and the back key lead to the start scene.
void build_stats_scene(engine::World& world);

// The start scene's round button in the top bar ("StatsButton", a small bar chart) that opens
// the statistics screen.
void make_stats_button(engine::World& world);

}  // namespace po::scenes
