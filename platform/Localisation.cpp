#include "platform/Localisation.h"

#include "engine/World.h"

namespace po {

std::string localised(engine::World& world, std::string_view key) {
  if (const auto* localisation = world.services().find<Localisation>())
    return localisation->text(key);
  return std::string(key);
}

std::string filled_in(std::string text, std::initializer_list<std::string_view> values) {
  std::size_t index = 0;
  for (std::string_view value : values) {
    const std::string mark = "{" + std::to_string(index++) + "}";
    // Past each replacement, so a value that itself reads "{1}" is never replaced again.
    for (std::size_t at = text.find(mark); at != std::string::npos;
         at = text.find(mark, at + value.size())) {
      text.replace(at, mark.size(), value);
    }
  }
  return text;
}

}  // namespace po
