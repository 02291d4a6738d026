#pragma once

#include "engine/Behaviour.h"

namespace engine {
class Object;
}

namespace po {

// On a buy button whose first child carries the price label: shows a price and lets the button
// be pressed only while the balance covers it; otherwise GoScnBut shows in its stead (what it
// offers is the scene's business).
class ChechMoney : public engine::Behaviour {
 public:
  void CheMoney(int price);

  // Scene data, set in scene assembly; null skips showing or hiding it.
  engine::Object* GoScnBut = nullptr;
};

}  // namespace po
