#include "platform/Localisation.h"

#include "engine/World.h"

namespace po {

std::string localised(engine::World& world, std::string_view key) {
  if (const auto* localisation = world.services().find<Localisation>())
    return localisation->text(key);
  return std::string(key);
}

}  // namespace po
