/*
 * Looks up a head's sprite and death effect by index, on a component found through its object's
 * tag.
 */
#include "gameplay/GetHead.h"

#include <cassert>
#include <string>

#include "engine/Object.h"
#include "platform/Platform.h"
#include "state/TagsEnum.h"

namespace po {

std::pair<std::string, engine::Template> GetHead::Get(int id) const {
  assert(!_heads.empty() && !_color.empty() && "the head lists are set in scene assembly");
  const auto in_lists = [this](int i) {
    // Both lists are checked because the index reads both: with 5 sprites and 4 effects, index 4
    // counts as unknown. The sign test comes first, since a negative int cast to size_t turns
    // huge.
    return i >= 0 && static_cast<std::size_t>(i) < _heads.size() &&
           static_cast<std::size_t>(i) < _color.size();
  };
  if (!in_lists(id)) {
    // A stored head index the lists do not know: show the first head rather than none.
    debug_log(world()).write("GetHead: head " + std::to_string(id) + " is not in the lists of " +
                             std::to_string(_heads.size()) + " heads; using head 0");
    id = 0;
  }
  const auto i = static_cast<std::size_t>(id);
  return {_heads[i], _color[i]};
}

const GetHead* GetHead::Find(const engine::World& world) {
  const engine::Object* adds = world.find_with_tag(name_of(TagsEnum::Adds));
  return adds ? adds->get<GetHead>() : nullptr;
}

}  // namespace po
