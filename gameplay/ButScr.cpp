/*
 * Plays the object's sound, even with no rotor wired, then steers the rotor by this button's fixed
 * direction.
 */
#include "gameplay/ButScr.h"

#include <cassert>

#include "engine/AudioSource.h"
#include "engine/Object.h"
#include "gameplay/RotatorCsr.h"

namespace po {

void ButScr::on_pointer_down() {
  if (auto* sound = object().get<engine::AudioSource>())
    sound->play();
  assert(rotatorCsr && "ButScr needs its rotor");
  if (!rotatorCsr)
    return;
  rotatorCsr->steer(state);
}

}  // namespace po
