/*
 * Polls the button's flag each frame and touches icon, caption and pulse only when it differs from
 * shown_.
 */
#include "gameplay/EndOfRunLook.h"

#include <cassert>

#include "engine/Animator.h"
#include "engine/Object.h"
#include "engine/UiImage.h"
#include "gameplay/ButRot.h"

namespace po {

void EndOfRunLook::on_started() {
  assert(butRot && "EndOfRunLook needs its button");
  // Called without comparing first: shown_ begins false, so a living head would otherwise never
  // get its steer icon set.
  show(butRot && butRot->butrteig);
}

void EndOfRunLook::on_frame() {
  const bool end_of_run = butRot && butRot->butrteig;
  if (end_of_run != shown_)
    show(end_of_run);
}

void EndOfRunLook::show(bool end_of_run) {
  shown_ = end_of_run;
  if (auto* image = object().get<engine::UiImage>())
    image->sprite = end_of_run ? goOnSprite : steerSprite;
  if (caption)
    caption->set_active(end_of_run);
  if (auto* animator = object().get<engine::Animator>())
    animator->set_bool(kPulseFlag, end_of_run);
}

}  // namespace po
