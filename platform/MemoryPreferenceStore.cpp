/*
 * Holds each value in a variant whose current alternative is the key's type. The setters all go
 * through put(), which during a batch first saves what the key held; end_batch() then either drops
 * those saved values or puts them back. Reads inside a batch already see its writes.
 */
#include "platform/MemoryPreferenceStore.h"

#include <iterator>
#include <utility>

namespace po {

bool MemoryPreferenceStore::has_key(std::string_view key) const {
  return values_.find(key) != values_.end();
}

int MemoryPreferenceStore::get_int(std::string_view key) const {
  const int* value = find<int>(key);
  return value != nullptr ? *value : 0;
}

float MemoryPreferenceStore::get_float(std::string_view key) const {
  const float* value = find<float>(key);
  return value != nullptr ? *value : 0.0f;
}

std::string MemoryPreferenceStore::get_string(std::string_view key) const {
  const std::string* value = find<std::string>(key);
  return value != nullptr ? *value : std::string();
}

void MemoryPreferenceStore::set_int(std::string_view key, int value) {
  put(key, value);
}

void MemoryPreferenceStore::set_float(std::string_view key, float value) {
  put(key, value);
}

void MemoryPreferenceStore::set_string(std::string_view key, std::string_view value) {
  put(key, std::string(value));
}

std::string_view MemoryPreferenceStore::type_of(std::string_view key) const {
  // Indexed by the variant's index(), so the names must follow the order of the alternatives in
  // Value. The assertion below checks only their number.
  static constexpr std::string_view kNames[] = {"int", "float", "string"};
  static_assert(std::variant_size_v<Value> == std::size(kNames));
  auto it = values_.find(key);
  return it != values_.end() ? kNames[it->second.index()] : std::string_view();
}

template <typename T>
const T* MemoryPreferenceStore::find(std::string_view key) const {
  auto it = values_.find(key);
  // get_if gives null for another type, so nothing is converted: after set_float("a", 2.5f),
  // get_int("a") returns 0.
  return it != values_.end() ? std::get_if<T>(&it->second) : nullptr;
}

void MemoryPreferenceStore::begin_batch() {
  undo_.clear();
}

bool MemoryPreferenceStore::end_batch(bool keep) {
  if (!keep) {
    // Latest first, so a key written twice ends with what it held before the first write.
    for (auto undo = undo_.rbegin(); undo != undo_.rend(); ++undo) {
      // An absent key set to 1 and then 2 has saved "nothing" and 1. Going backwards, 1 is put
      // back first and then the key is erased.
      if (undo->second) {
        values_.insert_or_assign(undo->first, std::move(*undo->second));
      } else {
        values_.erase(undo->first);
      }
    }
  }
  undo_.clear();
  // Storing in memory has no failure to report, so the result is simply the caller's choice.
  return keep;
}

void MemoryPreferenceStore::put(std::string_view key, Value value) {
  auto it = values_.find(key);
  if (in_batch()) {
    // The old value must be copied here, before the assignment below replaces it.
    undo_.emplace_back(std::string(key),
                       it != values_.end() ? std::optional<Value>(it->second) : std::nullopt);
  }
  if (it != values_.end()) {
    it->second = std::move(value);
  } else {
    values_.emplace(std::string(key), std::move(value));
  }
}

}  // namespace po
