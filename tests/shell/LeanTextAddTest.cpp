/*
 * Checks that a label swaps its placeholder for the translation of its key in the first world
 * step, once only, and shows the key itself when no Localisation is provided.
 */
#include "shell/LeanTextAdd.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/UiText.h"
#include "platform/Localisation.h"
#include "tests/support/GameWorld.h"

namespace po {
namespace {

// German for one word; every other key shows as itself, as a catalogue without it does.
class OneGermanWord final : public Localisation {
 public:
  std::string text(std::string_view key) const override {
    return key == "Play" ? "Spielen" : std::string(key);
  }
};

TEST(LeanTextAdd, TheLabelTakesItsTextWhenItStartsAndKeepsIt) {
  GameWorld game;
  OneGermanWord german;
  game.world.services().provide<Localisation>(german);
  engine::Object& label = game.world.create_object("label");
  auto& text = label.add<engine::UiText>();
  text.text = "placeholder";
  // The key is assigned after add returns, so the lookup has to wait for the step below.
  label.add<LeanTextAdd>().tag = "Play";
  EXPECT_EQ(text.text, "placeholder") << "nothing happens before the object starts";

  game.world.step();
  EXPECT_EQ(text.text, "Spielen");
  // Differs from both key and translation, so a second write in the next three frames would show.
  text.text = "changed by the scene";
  game.run(3);
  EXPECT_EQ(text.text, "changed by the scene") << "the text is taken once";
}

TEST(LeanTextAdd, WithoutALocalisationTheKeyShowsAndWithoutATextNothingBreaks) {
  GameWorld game;
  engine::Object& label = game.world.create_object("label");
  auto& text = label.add<engine::UiText>();
  label.add<LeanTextAdd>().tag = "Shop";
  // Has no UiText to fill; its check is simply that the step completes.
  game.world.create_object("bare").add<LeanTextAdd>().tag = "Shop";
  game.world.step();
  EXPECT_EQ(text.text, "Shop");
}

}  // namespace
}  // namespace po
