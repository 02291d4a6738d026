#pragma once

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

}  // namespace po
