#include "shell/LoopMainTheme.h"

#include "engine/AudioSource.h"
#include "engine/Object.h"

namespace po {

void LoopMainTheme::on_started() {
  audioSource = object().get<engine::AudioSource>();
  if (audioSource != nullptr)
    audioSource->play();
}

void LoopMainTheme::on_after_frame() {
  if (audioSource == nullptr || !run_over || !run_over())
    return;
  audioSource->stop();
  // Once over, a run stays over: nothing more to watch.
  run_over = nullptr;
}

}  // namespace po
