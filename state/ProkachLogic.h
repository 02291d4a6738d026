#pragma once

#include <array>
#include <string>

#include "engine/Behaviour.h"
#include "engine/World.h"
#include "state/BalanceFollower.h"
#include "state/TagsPrefs.h"

namespace engine {
class Animator;
class Object;
class UiButton;
class UiPanel;
class UiText;
}  // namespace engine

namespace po {

class AddMoney;

// The upgrades shop: coins raise the bomb, the snowflake and the star one level at a time, from
// 1 to 20. Its object is named "procach", which is how the wallet finds it to refresh it after
// every change of the balance. It keeps nothing of its own: levels and balance are read from
// the store every time, so a stale panel can never sell a level twice or at the wrong price.
class ProkachLogic : public engine::Behaviour, public BalanceFollower {
 public:
  // The three power-ups, in the order their cards are listed.
  enum class PowerUp { bomb, snow, star };

  void on_started() override;

  // Shows each level ("Level N"), the price of its next step and what that step gives.
  void setLvl() override;
  // Lets each buy button be pressed only while its next level can be paid, with its animation
  // and its cannot-pay object following; at the maximum the level reads "MAX".
  void checkMoney() override;

  // Buy one level each; bound to the three buy buttons. A buy that cannot be paid, or one at
  // the maximum, does nothing at all.
  void AddBombLVL();
  void AddSnowLVL();
  void AddStarLVL();

  // The stored level, 1 to 20, as a run plays it (PowerUpLevels::level_of: a stored value
  // outside that counts as the nearest, and is not rewritten).
  int level(PowerUp p) const;
  // The price of the step from `level` to the next, 0 at the maximum.
  static int price_after(int level);
  // The words under a card's name for a stored level: what the next level that changes
  // anything gives (PowerUpLevels::strength), or the strength reached at the maximum.
  static std::string gain_text(engine::World& world, PowerUp p, int stored);

  // Scene data, set in scene assembly; a null piece is skipped. For each power-up: the buy
  // button (its object's first child carries the price label), the level label, the Animator
  // on the button whose flag "buy" runs its animation, and the object shown while the next
  // level cannot be paid.
  engine::UiButton* bombbut = nullptr;
  engine::UiButton* snowbut = nullptr;
  engine::UiButton* starbut = nullptr;
  engine::UiText* bomblvl = nullptr;
  engine::UiText* snowlvl = nullptr;
  engine::UiText* starlvl = nullptr;
  engine::Animator* bombAnim = nullptr;
  engine::Animator* snowAnim = nullptr;
  engine::Animator* starAnim = nullptr;
  engine::Object* bombGm = nullptr;
  engine::Object* snowGm = nullptr;
  engine::Object* starGm = nullptr;
  AddMoney* addMoney = nullptr;
  // Created at each level bought, under canvast, where the bought card is; lives kEfectSeconds.
  engine::Template efect;
  engine::Object* canvast = nullptr;

  // More of each card, set in scene assembly; each may be null. `gain` reads what the next
  // level gives; `meter` fills `meter_width` pixels at the maximum level, from its left edge;
  // `maxed` shows in place of the buy button once the level is at the maximum.
  struct Card {
    engine::UiText* gain = nullptr;
    engine::UiPanel* meter = nullptr;
    float meter_width = 0;
    engine::Object* maxed = nullptr;
  };
  Card bomb_card;
  Card snow_card;
  Card star_card;

  // The Animator flag that runs a buy button's animation.
  static constexpr const char* kBuyFlag = "buy";
  static constexpr double kEfectSeconds = 2.0;

 private:
  // One power-up's pieces, so the three are handled by the same steps.
  struct Slot {
    PowerUp power;
    TagsPrefs key;
    const char* name;  // as the event log names it
    engine::UiButton* button;
    engine::UiText* label;
    engine::Animator* anim;
    engine::Object* gm;
    const Card& card;
  };
  std::array<Slot, 3> slots() const;
  Slot slot(PowerUp p) const;

  void buy(PowerUp p);
  void show_level(const Slot& s);
  void check(const Slot& s, int balance);
  void celebrate(const Slot& s);
};

}  // namespace po
