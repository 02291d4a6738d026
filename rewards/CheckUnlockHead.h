#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Sequence.h"
#include "engine/World.h"

namespace engine {
class Animator;
class Object;
class Random;
}  // namespace engine

namespace po {

class AddMoney;
class SetHead;

// The head shop of the collection. The heads are sold in three tiers of eight, never one by
// one: the player pays a tier's price, and a short reveal highlights each of the tier's locked
// heads in a shuffled order, one every half second with a tick, then opens one of them with its
// own sound and burst and makes it the current head.
//
// The head that opens is drawn, stored as open and made current in the same frame as the
// payment, before the reveal shows it: leaving the scene or quitting during the reveal can
// never take the coins without the head. The draw uses the world's gameplay random source and
// the highlight order its cosmetic one, so the same seed and inputs reveal the same head.
class CheckUnlockHead : public engine::Behaviour {
 public:
  // One tier on sale: heads `first` up to but not including `end`, at `price` coins.
  struct Tier {
    int first = 0;
    int end = 0;
    int price = 0;
  };

  CheckUnlockHead();

  // Opens the cells of open heads, then sets up the tier buttons.
  void on_started() override;
  // A reveal cut short by hiding this object (which ends its sequence) is finished at once:
  // its head was stored already, so only the looks and the buttons are left to set.
  void on_became_active() override;

  // Bound to tier `indexS`'s buy button.
  void RandomOpen(int indexS);
  // Pays for tier number `tier` (whose heads and price are `param`) through the wallet and
  // starts its reveal. Nothing at all happens (no coin
  // is taken), with a log line, while a reveal runs, when the tier has no locked head left,
  // when the balance does not cover the price or without a wallet: the buttons already keep
  // the player from those, so only a stale press gets here.
  void StartRandom(Tier param, int tier);

  // True from the payment until the reveal has refreshed the buttons.
  bool revealing() const { return revealing_; }

  // Scene data, set in scene assembly. Every reference may be null and every list shorter
  // than the tiers or heads: what is missing is skipped.
  std::string checkCell;              // clip of each highlight, played on this object's AudioSource
  std::string openCell;               // clip of the opening
  engine::Template randEffect;        // the highlight put on a cell; built around the screen origin
  engine::Template openEffect;        // the burst on the cell that opens; built the same way
  AddMoney* addMoney = nullptr;       // the wallet that pays; without it nothing is sold
  SetHead* logoHed = nullptr;         // the current head's picture on this screen
  engine::Object* evenS = nullptr;    // hidden while a reveal runs: the ways off the page
  engine::Animator* pages = nullptr;  // its "st" is turned to the tier's page for the reveal
  // One per tier, in tier order: the buy button (a UiButton with a ChechMoney, whose first
  // child carries the price label), the label shown with it, and what shows instead once the
  // tier is sold out.
  std::vector<engine::Object*> openButtonList;
  std::vector<engine::Object*> openTextList;
  std::vector<engine::Object*> soldOutList;
  // One cell per head, in head order: its first child is the locked look, its second the open
  // look. The cell's own UI element gives the place the effects are put on.
  std::vector<engine::Object*> panel_head;
  // The tiers by number; set when constructed.
  std::map<int, Tier> buttonConfig;

  // Seconds of the reveal's steps.
  static constexpr double kHighlightSeconds = 0.5;
  static constexpr double kPickSeconds = 0.5;
  static constexpr double kOpenedSeconds = 1.0;
  static constexpr double kEmptySeconds = 1.0;
  static constexpr double kEffectSeconds = 2.0;

  // An in-place Fisher–Yates shuffle drawing from `random`; returns the same list.
  static std::vector<engine::Object*>& Shuffle(std::vector<engine::Object*>& list,
                                               engine::Random& random);

 private:
  // Shows the open look of every open head.
  void CheckLockHead();
  // Prices, affordability and visibility of every tier button and its label.
  void CheckLockButton();
  // True when a head from `startIndex` up to but not including `lastIndex` is locked.
  bool CheckOffButton(int startIndex, int lastIndex);
  // The reveal of `opened` among `locked`, the tier's locked heads before it opened.
  engine::Sequence RandOpen(int tier, std::vector<int> locked, int opened);

  void show_price(std::size_t tier, int price, bool on_sale);
  void open_look(engine::Object& cell);
  // A copy of `effect` on `cell`, destroyed after kEffectSeconds; null when there is none.
  engine::Object* put_effect(const engine::Template& effect, engine::Object& cell);
  void play(const std::string& clip);
  engine::Object* cell(int head) const;

  // Runtime state.
  bool revealing_ = false;
};

}  // namespace po
