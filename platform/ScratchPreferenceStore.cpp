#include "platform/ScratchPreferenceStore.h"

namespace po {

ScratchPreferenceStore::ScratchPreferenceStore(const PreferenceStore& beneath)
    : beneath_(beneath) {}

const PreferenceStore& ScratchPreferenceStore::reader(std::string_view key) const {
  // A key written here holds the type of that write, as in every store: an int written over a
  // string beneath reads as 0 when asked for the string.
  return own_.has_key(key) ? static_cast<const PreferenceStore&>(own_) : beneath_;
}

bool ScratchPreferenceStore::has_key(std::string_view key) const {
  return own_.has_key(key) || beneath_.has_key(key);
}

int ScratchPreferenceStore::get_int(std::string_view key) const {
  return reader(key).get_int(key);
}

float ScratchPreferenceStore::get_float(std::string_view key) const {
  return reader(key).get_float(key);
}

std::string ScratchPreferenceStore::get_string(std::string_view key) const {
  return reader(key).get_string(key);
}

void ScratchPreferenceStore::set_int(std::string_view key, int value) {
  wrote_ = true;
  own_.set_int(key, value);
}

void ScratchPreferenceStore::set_float(std::string_view key, float value) {
  wrote_ = true;
  own_.set_float(key, value);
}

void ScratchPreferenceStore::set_string(std::string_view key, std::string_view value) {
  wrote_ = true;
  own_.set_string(key, value);
}

void ScratchPreferenceStore::begin_batch() {
  own_batch_.emplace(own_);
}

bool ScratchPreferenceStore::end_batch(bool keep) {
  if (keep)
    own_batch_->commit();
  // Left without commit, the memory store's batch undoes its writes as it goes.
  own_batch_.reset();
  return keep;
}

}  // namespace po
