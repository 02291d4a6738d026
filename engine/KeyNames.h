#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Input.h"

namespace engine {

// The one table of key names, used wherever a key is written down or read back: input scripts,
// the script driver and the recorder. Every key has exactly one name.
struct KeyName {
  Key key;
  std::string_view name;
};

// In the order of engine::Key.
inline constexpr std::array kKeyNames{
    KeyName{Key::Left, "left"},
    KeyName{Key::Right, "right"},
    KeyName{Key::Up, "up"},
    KeyName{Key::Down, "down"},
    KeyName{Key::Escape, "escape"},
    KeyName{Key::R, "r"},
    KeyName{Key::Space, "space"},
    KeyName{Key::Return, "return"},
    KeyName{Key::Tab, "tab"},
    KeyName{Key::Shift, "shift"},
    KeyName{Key::PadSouth, "pad_south"},
    KeyName{Key::PadEast, "pad_east"},
    KeyName{Key::PadStart, "pad_start"},
};
static_assert(kKeyNames.size() == static_cast<std::size_t>(Key::Count), "every key needs a name");

// The key with that name (exact, lower case); nothing for an unknown name.
std::optional<Key> key_named(std::string_view name);
// The key's name; empty for Key::Count.
std::string_view name_of(Key key);
// Every name, in table order, separated by ", ", for messages that list them.
std::string key_name_list();

}  // namespace engine
