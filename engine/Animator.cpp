/*
 * Stores named parameters in one map per type, so one name can hold an integer, a float and a flag
 * independently; each setter stores before it announces, so listeners read the new value.
 */
#include "engine/Animator.h"

namespace engine {

namespace {
template <class Map, class Value>
Value read(const Map& map, std::string_view name, Value fallback) {
  // The transparent comparator takes the view without building a string; a name never set stays
  // absent.
  auto it = map.find(name);
  return it == map.end() ? fallback : it->second;
}
}  // namespace

void Animator::set_integer(std::string_view name, int value) {
  integers_.insert_or_assign(std::string(name), value);
  announce(name);
}
int Animator::get_integer(std::string_view name) const {
  return read(integers_, name, 0);
}

void Animator::set_float(std::string_view name, float value) {
  floats_.insert_or_assign(std::string(name), value);
  announce(name);
}
float Animator::get_float(std::string_view name) const {
  return read(floats_, name, 0.0f);
}

void Animator::set_bool(std::string_view name, bool value) {
  bools_.insert_or_assign(std::string(name), value);
  announce(name);
}
bool Animator::get_bool(std::string_view name) const {
  return read(bools_, name, false);
}

void Animator::announce(std::string_view name) {
  // The size is read again each pass, so listeners appended meanwhile are called too.
  for (std::size_t i = 0; i < on_set.size(); ++i) on_set[i](name);
}

}  // namespace engine
