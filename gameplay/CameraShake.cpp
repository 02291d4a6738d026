#include "gameplay/CameraShake.h"

#include "engine/Object.h"
#include "engine/Random.h"
#include "engine/World.h"
#include "platform/Settings.h"

namespace po {

namespace {
// A uniformly random point in the unit disc; the shake is the camera's, so only looks draw it.
engine::Vec2 random_in_unit_disc(engine::Random& random) {
  for (;;) {
    const engine::Vec2 p{random.range(-1.0f, 1.0f), random.range(-1.0f, 1.0f)};
    if (p.x * p.x + p.y * p.y <= 1.0f)
      return p;
  }
}
}  // namespace

void CameraShake::on_created() {
  camTransforn = &object();
  originPos = camTransforn->local_position();
}

void CameraShake::on_frame() {
  // The player turned screen shake off: the camera stays exactly where it stood.
  if (!settings_of(world()).screen_shake)
    return;
  if (shakeDur > 0) {
    camTransforn->set_local_position(originPos +
                                     random_in_unit_disc(world().cosmetic_random()) * shakeAmount);
    shakeDur -= static_cast<float>(world().delta_time()) * decreaseFactor;
  } else {
    // Held here every frame from now on, so the camera ends exactly where it stood.
    shakeDur = 0;
    camTransforn->set_local_position(originPos);
  }
}

}  // namespace po
