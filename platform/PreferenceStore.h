#pragma once

#include <string>
#include <string_view>

namespace po {

// The game's persistent key-value store: everything the player has earned lives here.
// Values are typed; a key holds one type at a time (the latest write decides).
// A key that is absent, or that holds another type than the one asked for, reads as
// 0, 0.0 or the empty text. Every write has reached the store when the call returns: it
// survives the game being killed right after.
class PreferenceStore {
 public:
  virtual ~PreferenceStore() = default;

  virtual bool has_key(std::string_view key) const = 0;
  // Absent or of another type: 0.
  virtual int get_int(std::string_view key) const = 0;
  // Absent or of another type: 0.0.
  virtual float get_float(std::string_view key) const = 0;
  // Absent or of another type: the empty text.
  virtual std::string get_string(std::string_view key) const = 0;
  // A write that cannot be stored is logged; the value is still readable for this launch.
  virtual void set_int(std::string_view key, int value) = 0;
  virtual void set_float(std::string_view key, float value) = 0;
  virtual void set_string(std::string_view key, std::string_view value) = 0;
};

}  // namespace po
