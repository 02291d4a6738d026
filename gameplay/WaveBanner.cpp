/*
 * Each frame turns the timer's seconds into a banner index, and only a changed index replaces the
 * copy on screen.
 */
#include "gameplay/WaveBanner.h"

#include <algorithm>

#include "engine/Object.h"
#include "engine/World.h"
#include "gameplay/TimerScr.h"

namespace po {

void WaveBanner::on_after_frame() {
  if (!timerScr || banners.empty())
    return;
  const int wave = wave_of(timerScr->seconds, static_cast<int>(banners.size()));
  if (wave == shown_)
    return;
  // Recorded before the template check, so a wave with an empty template just clears the old
  // banner.
  shown_ = wave;
  if (engine::Object* previous = showing_.get())
    world().destroy(*previous);
  showing_ = {};
  const engine::Template& banner = banners[static_cast<std::size_t>(wave)];
  if (!banner)
    return;
  // Made under the canvas with the template's own placement, as the timer's announcements are.
  showing_ = engine::ObjectHandle(world().instantiate(banner, canvas));
}

int WaveBanner::wave_of(int seconds, int banner_count) {
  if (banner_count <= 0)
    return 0;
  // With 5 banners, 45 s gives 2; 130 s gives 6, held to 4.
  return std::clamp(seconds / kWaveSeconds, 0, banner_count - 1);
}

}  // namespace po
