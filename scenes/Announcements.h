#pragma once

#include <vector>

#include "engine/World.h"

namespace po::scenes {

// The two announcements of a run, made by the timer under the play scene's canvas: a banner
// that pops in, holds and fades, removing itself 1.3 s after it is shown.
// "New record!": the run has just beaten the stored best time.
engine::Template record_announcement();
// "New head unlocked!": the run has just opened a head by surviving long enough.
engine::Template new_head_announcement();
// The jingles the two play as they show, for the play scene to load ahead.
std::vector<const char*> announcement_jingles();

// The wave banners, one per 20-second wave in the spawner's order, then one for the random
// waves past the last: "Wave 2" over the kind that now falls ("Lanterns"), beside its picture.
// Shown under the score, clear of the two announcements above, for 2 s.
std::vector<engine::Template> wave_announcements();

}  // namespace po::scenes
