#include "engine/KeyNames.h"

namespace engine {

namespace {

// The table is indexed by key below; this keeps its rows in the enum's order.
constexpr bool in_enum_order() {
  for (std::size_t i = 0; i < kKeyNames.size(); ++i) {
    if (static_cast<std::size_t>(kKeyNames[i].key) != i)
      return false;
  }
  return true;
}
static_assert(in_enum_order(), "kKeyNames must list the keys in the order of engine::Key");

}  // namespace

std::optional<Key> key_named(std::string_view name) {
  for (const KeyName& k : kKeyNames) {
    if (k.name == name)
      return k.key;
  }
  return std::nullopt;
}

std::string_view name_of(Key key) {
  const auto i = static_cast<std::size_t>(key);
  return i < kKeyNames.size() ? kKeyNames[i].name : std::string_view();
}

std::string key_name_list() {
  std::string out;
  for (const KeyName& k : kKeyNames) {
    if (!out.empty())
      out += ", ";
    out += k.name;
  }
  return out;
}

}  // namespace engine
