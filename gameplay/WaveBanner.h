#pragma once

#include <vector>

#include "engine/Behaviour.h"
#include "engine/World.h"

namespace engine {
class Object;
}

namespace po {

class TimerScr;

// Tells the player what is coming: at the start of a run and at every change of wave (each 20
// seconds of survival time), a short banner names the new wave and its hazard kind. Looks only:
// it reads the survival timer, draws no random number and writes nothing the run reads, so a
// run's spawns and seconds are the same with it or without it.
class WaveBanner : public engine::Behaviour {
 public:
  // After all other per-frame work, so it sees the second the timer counted in this frame.
  void on_after_frame() override;

  // The banner index for a survival time: one per 20-second wave, the last one standing for
  // every wave from its own on (the waves past the scripted ones are drawn at random).
  static int wave_of(int seconds, int banner_count);

  static constexpr int kWaveSeconds = 20;

  // Scene data, set in scene assembly: the timer whose seconds choose the wave, the canvas the
  // banners are made under, and one banner per wave in order.
  TimerScr* timerScr = nullptr;
  engine::Object* canvas = nullptr;
  std::vector<engine::Template> banners;

 private:
  // The banner shown last; -1 until the first.
  int shown_ = -1;
  // Its copy, while it is still up: a new wave's banner takes its place at once.
  engine::ObjectHandle showing_;
};

}  // namespace po
