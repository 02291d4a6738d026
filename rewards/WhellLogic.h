#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/WallClock.h"

namespace engine {
class AudioSource;
class Object;
class UiText;
class World;
}  // namespace engine

namespace po {

class AddMoneyEfect;

// The wheel of fortune. One free spin is on offer at a time; a free spin starts a wait of
// minetSp minutes (23 h 50 min), kept only in the stored `dataSpin`, and schedules a reminder
// for its end. After any spin, while the spin advertisement is loaded, the player may watch it
// for one more spin at once (the advertising controller calls ReSpin).
//
// The free spin's wait and reminder begin when its prize is collected, not when it is spun: a
// game closed while the wheel turns or with the prize still up has stored nothing and paid
// nothing, so the spin is still on offer at the next launch and no prize is ever lost. A
// re-spin the player watched an advertisement for is kept the same way: `reSpinOwed` is stored
// when it starts and cleared when its prize is collected, so one cut short by closing the game
// comes back as a plain spin (no advertisement) at the next launch.
//
// The disc starts at a random whole speed of 200 to 600 degrees per second, from the world's
// gameplay random source, and loses one degree per second every frame, so a spin at speed v
// stops in its v-th frame. The angle where it stops picks one of ten 36-degree sectors, and the
// prize goes to the reward popup, which the player collects.
//
// States: idle (block set, spinSpeed <= 0) and turning (block clear, spinSpeed > 0). The spin
// buttons and the close button are hidden while it turns, so no second spin can start then.
class WhellLogic : public engine::Behaviour {
 public:
  // With a free spin on offer: the spin button and `whell` show and the re-spin button hides.
  // Otherwise they stay as the scene made them.
  void on_created() override;
  // Writes the ten prize labels.
  void on_started() override;
  // Turns the disc, ticks in the four windows and stops it when the speed runs out. While it
  // stands with nothing on offer, the free spin is offered as soon as its wait is over.
  void on_frame() override;
  // Begins the free spin's wait once its prize is collected (or paid before a re-spin).
  void on_after_frame() override;

  // The free spin; bound to spinBut. Turns the wheel; once its prize is collected, the next
  // free spin's moment is stored and its reminder scheduled. Without a free spin on offer, a
  // re-spin owed from an earlier launch is taken instead (its kind "again"). A stale press
  // (nothing on offer, a spin already taken whose prize is still up, or the wheel turning) does
  // nothing, with a log line.
  void Spin();
  // Bound to reSpinBut: sets the controller's reward kind to 2 (re-spin) and shows its spin
  // advertisement when it is loaded; without a controller or a loaded advertisement only a log
  // line.
  void ShowRewardedSpin();
  // The spin a watched advertisement pays: the wheel turns as for a free spin, but neither
  // `dataSpin` nor the reminder changes. The caller then hides reSpinBut. While the wheel
  // turns already it does nothing but log, so one stop never pays for two spins.
  void ReSpin();
  // At the end of every spin: offers a re-spin when the spin advertisement is loaded, hides
  // `whell` otherwise.
  void Check();
  // Whether a free spin is on offer now.
  bool Prov();
  // The prize for a stopping angle in degrees: ten sectors of 36 degrees from 21 degrees, each
  // sector's upper bound its own; 0 for an angle outside 0..360 (or NaN).
  static int PrizeMoney(float magnitude);

  // The moment the next free spin is on offer: the stored `dataSpin`, or the zero date while it
  // is absent. A moment more than kWaitMinutes ahead can only come from a clock that was later
  // turned back; it is stored again as now plus kWaitMinutes, with a log line, so the wheel
  // never stays locked longer than one wait.
  static engine::UtcTime free_spin_at(engine::World& world);
  // Time until the next free spin; zero once it is on offer.
  static std::chrono::seconds free_spin_left(engine::World& world);
  // What Prov answers, for those who show the offer without a wheel of their own: the
  // first-start initialisation has run and the next free spin's moment has come.
  static bool free_spin_on_offer(engine::World& world);
  // Whether a watched re-spin was cut short in an earlier launch (the game closed while it
  // turned or with its prize up) and is still owed to the player.
  static bool respin_owed(engine::World& world);

  // The disc's angle in degrees, 0 up to 360, as read from `rect`.
  float angle() const;
  bool turning() const { return spinSpeed > 0; }
  // A free spin was taken and its prize is not collected yet: its wait has not begun.
  bool free_spin_pending() const { return free_spin_pending_; }
  // A re-spin of this launch turns or has its prize up.
  bool respin_pending() const { return respin_pending_; }

  engine::Object* Whell() const { return whell; }
  engine::Object* ReSpinBut() const { return reSpinBut; }

  // The wait between free spins, minutes.
  static constexpr double kWaitMinutes = 1430;
  // The start speed's bounds, degrees per second, both included.
  static constexpr int kMinSpeed = 200;
  static constexpr int kMaxSpeed = 600;
  // The ten prizes in label order (Economic::sw1 to sw10).
  static const std::vector<int>& prizes();
  // Where the sector whose prize is `prize` has its middle, in degrees of the disc's own
  // picture counter-clockwise from its right: the label with that value sits there. -1 when no
  // sector pays it.
  static float sector_middle(int prize);

  // Scene data, set in scene assembly. Every reference may be left null, which skips what it
  // would show, hide or play.
  engine::Object* whell = nullptr;       // what signals a spin on offer
  engine::Object* spinObject = nullptr;  // the disc that turns
  engine::AudioSource* audioSource = nullptr;
  std::string spinClip;            // played at every spin's start; empty: audioSource's own clip
  std::string tickClip;            // the tick in the four windows; empty: audioSource's own clip
  engine::Object* rect = nullptr;  // turns with spinObject; its angle decides ticks and prize
  AddMoneyEfect* addMoneyEfect = nullptr;
  engine::Object* giftGO = nullptr;  // the reward popup; stays visible when whell hides
  engine::Object* spinBut = nullptr;
  engine::Object* reSpinBut = nullptr;
  engine::Object* closeBut = nullptr;  // hidden while the wheel turns
  std::vector<engine::UiText*> listTextMoney;

  // Runtime state, public as the controller and the scene read it.
  float spinSpeed = 0;  // degrees per second
  bool block = true;    // no stop is pending
  double minetSp = kWaitMinutes;

 private:
  // The stop: the popup gets the prize and shows with the close button, then Check.
  void FinishSpin();
  void AddPrice();
  // Steps 3 to 5 of a spin: its sound, its speed and the hidden buttons. `kind` goes to the
  // event log ("free" or "again").
  void start_turning(const char* kind);
  // Shows the spin button and `whell`, hides the re-spin button.
  void offer_free_spin();
  // Stores the next free spin's moment and schedules its reminder.
  void begin_wait();
  // A prize still on the popup is paid before the next spin can replace it.
  void pay_uncollected();
  // A re-spin starting: stored as owed until its prize is collected.
  void begin_respin();
  // Its prize collected: nothing is owed any more.
  void end_respin();
  // Whether the spin button has something to offer: the free spin, or a re-spin owed from an
  // earlier launch.
  bool spin_on_offer();
  void play(const std::string& clip);

  // Runtime state.
  bool free_spin_pending_ = false;
  // A re-spin of this launch whose prize is not collected yet.
  bool respin_pending_ = false;
};

}  // namespace po
