#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/MemoryPreferenceStore.h"
#include "platform/PreferenceStore.h"

namespace po {

// A store over another one that never writes to it: reads see this store's own writes first
// and the other store's values beneath, and every write stays here, in memory, gone with this
// object. What plays on it (a demo, an autoplayed run that must not count) sees a consistent
// store, and the one beneath is exactly as it was. Batches are this store's own: a batch left
// without commit puts back what its keys read before.
class ScratchPreferenceStore final : public PreferenceStore {
 public:
  // `beneath` must outlive this object.
  explicit ScratchPreferenceStore(const PreferenceStore& beneath);

  bool has_key(std::string_view key) const override;
  int get_int(std::string_view key) const override;
  float get_float(std::string_view key) const override;
  std::string get_string(std::string_view key) const override;
  // Never fail, never reach the store beneath.
  void set_int(std::string_view key, int value) override;
  void set_float(std::string_view key, float value) override;
  void set_string(std::string_view key, std::string_view value) override;

  // Whether anything was written here since it was made.
  bool wrote_anything() const { return wrote_; }

 protected:
  void begin_batch() override;
  bool end_batch(bool keep) override;

 private:
  // The store a read goes to: this one's writes hide the values beneath.
  const PreferenceStore& reader(std::string_view key) const;

  // Set at construction.
  const PreferenceStore& beneath_;
  MemoryPreferenceStore own_;
  // The batch of `own_` while one is open here.
  std::optional<Batch> own_batch_;
  bool wrote_ = false;
};

}  // namespace po
