#pragma once

#include "engine/Behaviour.h"
#include "engine/World.h"

namespace engine {
class AudioSource;
class UiText;
}  // namespace engine

namespace po {

// The stored coin balance; 0 while nothing was ever stored. Everything that shows or checks the
// balance reads it here, at the moment it needs it.
int stored_balance(engine::World& world);

// The wallet: shows the coin balance and is the only thing that changes it. The balance is
// never held here: every operation reads the stored `coin` and writes it back at once, so two
// wallets in one scene (or a scene load between two calls) can never disagree.
//
// Every change plays the coin sound, shows its animation, refreshes the upgrades panel when the
// scene has one (see BalanceFollower) and logs the event `coins` with the change and the new
// balance. A change made inside a batch of the store (a purchase) is part of it: the event is
// logged when the batch commits, and not at all when it writes nothing.
class AddMoney : public engine::Behaviour {
 public:
  void on_started() override;

  // Adds `coins` to the balance and shows "+coins" rising beside it.
  void Add(int coins);
  // Takes `coins` from the balance with a burst of as many flying coins. It does not check the
  // balance: a caller that must not go below zero checks first (can_pay), as the shop's buy
  // buttons do.
  void Del(int coins);

  // The stored balance; 0 while nothing was ever stored.
  int balance() const;
  bool can_pay(int price) const { return balance() >= price; }

  // Scene data, set in scene assembly; each may be left unset (null, empty), which skips what
  // it would show or play.
  engine::UiText* cointext = nullptr;  // the balance as a decimal number
  // Created for every spending, as a child of this object; its first child carries the
  // particle system of flying coins, whose maximum becomes the amount spent.
  engine::Template coinAnim;
  // Created for every gain, as a child of this object; its first text label shows the gain.
  engine::Template textAnim;
  engine::AudioSource* coinSound = nullptr;   // played on every change
  engine::AudioSource* spendSound = nullptr;  // played instead on a spending, when set

  // How long the copies of coinAnim and textAnim live, seconds.
  static constexpr double kAnimSeconds = 2.0;

 private:
  // Stores `coins` more (fewer when negative) and shows, logs and refreshes what follows.
  void change_balance(long long delta);
  void refresh_procach();
  void show_balance(int balance);
};

}  // namespace po
