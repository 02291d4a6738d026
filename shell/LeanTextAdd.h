#pragma once

#include <string>

#include "engine/Behaviour.h"

namespace po {

// A label that takes its text from the localisation when its object starts: the UI text on the
// same object shows the current language's text for the key `tag`. It takes the text once; a
// change of language shows on labels made after it (the next scene load).
class LeanTextAdd : public engine::Behaviour {
 public:
  void on_started() override;

  // Set in scene assembly: the text key (the English text).
  std::string tag;
};

}  // namespace po
