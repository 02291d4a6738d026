#pragma once

#include <typeindex>
#include <unordered_map>

namespace engine {

// The outside services a world was given at start-up (preference store, debug log, ...), looked
// up by type. The engine never provides any itself; the application wires them in.
class Services {
 public:
  template <class T>
  void provide(T& service) {
    map_[std::type_index(typeid(T))] = &service;
  }
  // Null when nobody provided one.
  template <class T>
  T* find() const {
    auto it = map_.find(std::type_index(typeid(T)));
    return it == map_.end() ? nullptr : static_cast<T*>(it->second);
  }

 private:
  std::unordered_map<std::type_index, void*> map_;
};

}  // namespace engine
