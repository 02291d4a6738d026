#pragma once

#include <string>

#include "engine/Math.h"
#include "engine/UiElement.h"

namespace engine {

// A sprite stretched over its rectangle. On a button's object it shows the button's state:
// smaller and darker while held, greyed while the button is not interactable.
class UiImage : public UiElement {
 public:
  // Scene data.
  std::string sprite;  // relative to the asset root
  Color tint;
};

}  // namespace engine
