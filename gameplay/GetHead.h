#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/World.h"

namespace po {

// The heads' looks, in head order: each head's sprite and the effect that replaces it at a
// death. It sits on the advertising controller's object, which survives scene loads, so every
// scene reaches the same lists.
class GetHead : public engine::Behaviour {
 public:
  // Head `id`'s sprite and death effect. An index the lists do not hold (a stored value from
  // elsewhere) falls back to head 0, with a debug-log line; the lists must not be empty.
  std::pair<std::string, engine::Template> Get(int id) const;
  // The one on the first object tagged "Adds" (the advertising controller's); null without it.
  static const GetHead* Find(const engine::World& world);

  // Scene data: one entry per head, both lists the same length.
  std::vector<std::string> _heads;
  std::vector<engine::Template> _color;
};

}  // namespace po
