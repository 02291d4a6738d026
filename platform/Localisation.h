#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {
class World;
}

namespace po {

// The player's language. Keys are the English texts themselves (for example "Best").
class Localisation {
 public:
  virtual ~Localisation() = default;
  // The translation of `key`; a key without one gives `key` itself.
  virtual std::string text(std::string_view key) const = 0;
};

// The translation of `key` through the world's Localisation; without one, `key` itself, so a
// game that was given no translations shows English.
std::string localised(engine::World& world, std::string_view key);

// `text` with "{0}", "{1}", ... replaced by `values` in order, so that a translation may put them
// where its language wants them. A mark without a value stays as it is.
std::string filled_in(std::string text, std::initializer_list<std::string_view> values);

// Marks a text the player sees whose lookup comes later (a label in a table or a definition
// struct), so that the list of texts to translate, extracted from the code, finds it.
constexpr const char* text_key(const char* key) {
  return key;
}

}  // namespace po
