/*
 * Passes reads and writes on to another store and tells an observer about the writes. Each setter
 * writes first and then hands its notice to the inner store's when_written(), so that store
 * decides when the observer hears of it. A batch opened here holds a batch open on the inner store
 * until end_batch().
 */
#include "platform/ObservedPreferenceStore.h"

#include <nlohmann/json.hpp>
#include <string>
#include <utility>

namespace po {

ObservedPreferenceStore::ObservedPreferenceStore(PreferenceStore& inner, Observer on_write)
    : inner_(inner), on_write_(std::move(on_write)) {}

bool ObservedPreferenceStore::has_key(std::string_view key) const {
  return inner_.has_key(key);
}

int ObservedPreferenceStore::get_int(std::string_view key) const {
  return inner_.get_int(key);
}

float ObservedPreferenceStore::get_float(std::string_view key) const {
  return inner_.get_float(key);
}

std::string ObservedPreferenceStore::get_string(std::string_view key) const {
  return inner_.get_string(key);
}

void ObservedPreferenceStore::set_int(std::string_view key, int value) {
  inner_.set_int(key, value);
  notify(key, nlohmann::json(value));
}

void ObservedPreferenceStore::set_float(std::string_view key, float value) {
  inner_.set_float(key, value);
  // JSON numbers are kept as doubles, so the observer sees the float's exact value: 0.1f arrives
  // as about 0.100000001.
  notify(key, nlohmann::json(static_cast<double>(value)));
}

void ObservedPreferenceStore::set_string(std::string_view key, std::string_view value) {
  inner_.set_string(key, value);
  notify(key, nlohmann::json(std::string(value)));
}

void ObservedPreferenceStore::when_written(std::function<void()> action) {
  // The inner store is in a batch exactly while this one is: it runs the action when it would.
  inner_.when_written(std::move(action));
}

void ObservedPreferenceStore::begin_batch() {
  inner_batch_.emplace(inner_);
}

bool ObservedPreferenceStore::end_batch(bool keep) {
  // commit() is skipped when the batch is not kept, and its own result decides whether a kept one
  // counts as stored.
  const bool stored = keep && inner_batch_->commit();
  inner_batch_.reset();
  return stored;
}

void ObservedPreferenceStore::notify(std::string_view key, const nlohmann::json& value) {
  if (!on_write_) {
    return;
  }
  // The action may run after this call returns, so it owns copies of the key and value. It also
  // holds this object's address, so the object must still exist when it runs.
  inner_.when_written([this, key = std::string(key), value] { on_write_(key, value); });
}

}  // namespace po
