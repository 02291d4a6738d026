/*
 * Starting or becoming active launches the same sequence, which waits shownSeconds and then
 * destroys the object it runs on.
 */
#include "gameplay/DestroyAnoncer.h"

#include "engine/World.h"

namespace po {

void DestroyAnoncer::on_started() {
  start_sequence(remove_after_showing());
}

void DestroyAnoncer::on_became_active() {
  start_sequence(remove_after_showing());
}

engine::Sequence DestroyAnoncer::remove_after_showing() {
  co_await engine::wait_seconds(shownSeconds);
  world().destroy(object());
}

}  // namespace po
