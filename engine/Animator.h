#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Behaviour.h"

namespace engine {

// Animation parameters of an object: named integers, floats and flags that game code sets and
// that the object's looks follow (a page index, a "spin" trigger). Listeners set in scene
// assembly turn a change into motion; every set is announced, also when the value is the same.
class Animator : public Behaviour {
 public:
  using Listener = std::function<void(std::string_view name)>;

  void set_integer(std::string_view name, int value);
  int get_integer(std::string_view name) const;
  void set_float(std::string_view name, float value);
  float get_float(std::string_view name) const;
  void set_bool(std::string_view name, bool value);
  bool get_bool(std::string_view name) const;

  // Scene data: called after every set, with the parameter's name.
  std::vector<Listener> on_set;

 private:
  void announce(std::string_view name);

  std::map<std::string, int, std::less<>> integers_;
  std::map<std::string, float, std::less<>> floats_;
  std::map<std::string, bool, std::less<>> bools_;
};

}  // namespace engine
