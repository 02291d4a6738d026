#include "gameplay/TikvaScr.h"

#include "engine/Object.h"
#include "engine/SpriteFragments.h"
#include "engine/World.h"
#include "gameplay/SphereScr.h"

namespace po {

void TikvaScr::on_started() {
  // Drawn even without fragments, so a head set up without them keeps the run's draws in step.
  const int extra_points = world().random().range(5, 9);
  auto* fragments = object().get<engine::SpriteFragments>();
  if (!fragments)
    return;
  fragments->extra_points = extra_points;
  // Cut now, while nothing happens, rather than in the frame of the death.
  fragments->prepare();
}

void TikvaScr::on_collision_begin(engine::Object& other) {
  if (sphereScr)
    sphereScr->Detect(other);
}

}  // namespace po
