#pragma once

#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {

// The outside services a world was given at start-up (preference store, debug log, ...), looked
// up by type. The engine never provides any itself; the application wires them in.
class Services {
 public:
  template <class T>
  void provide(T& service) {
    map_[std::type_index(typeid(T))] = &service;
    seen_.clear();
  }
  // Null when nobody provided one.
  template <class T>
  T* find() const {
    return static_cast<T*>(find(typeid(T)));
  }

 private:
  void* find(const std::type_info& type) const {
    // Most lookups ask again for a type asked for before (a blast's settings, a body's physics),
    // so each answer, a missing service's too, is remembered by the type's own record: comparing
    // those is a pointer's compare, where the map hashes the type's name every time.
    for (const auto& [seen, service] : seen_) {
      if (seen == &type)
        return service;
    }
    const auto it = map_.find(std::type_index(type));
    void* service = it == map_.end() ? nullptr : it->second;
    seen_.emplace_back(&type, service);
    return service;
  }

  std::unordered_map<std::type_index, void*> map_;
  // What find answered, until the next provide.
  mutable std::vector<std::pair<const std::type_info*, void*>> seen_;
};

}  // namespace engine
