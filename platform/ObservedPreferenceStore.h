#pragma once

#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "platform/PreferenceStore.h"

namespace po {

// Passes every call through to another store and reports each write once the inner store has
// it (when_written), so the game can record `pref_set` events in its event log without the
// callers knowing: a write the game reported is one the inner store has kept, and over a store
// that writes in the background the report comes once the writer has stored it. A batch here is
// a batch of the inner store, and its writes are reported once it has committed, in the order
// they were made; what waits for writes here (when_written) waits in the inner store, in turn
// with the reports.
class ObservedPreferenceStore final : public PreferenceStore {
 public:
  // `value` is a JSON integer, a JSON number holding the float widened to double, or a string.
  using Observer = std::function<void(std::string_view key, const nlohmann::json& value)>;

  // `inner` must outlive this object. An empty observer makes this a plain pass-through.
  ObservedPreferenceStore(PreferenceStore& inner, Observer on_write);

  bool has_key(std::string_view key) const override;
  int get_int(std::string_view key) const override;
  float get_float(std::string_view key) const override;
  std::string get_string(std::string_view key) const override;
  // The observer hears of a write even when the inner store could not make it durable: the
  // value is what this launch reads back.
  void set_int(std::string_view key, int value) override;
  void set_float(std::string_view key, float value) override;
  void set_string(std::string_view key, std::string_view value) override;
  void when_written(std::function<void()> action) override;

 protected:
  void begin_batch() override;
  bool end_batch(bool keep) override;

 private:
  void notify(std::string_view key, const nlohmann::json& value);

  // Set at construction, never null.
  PreferenceStore& inner_;
  Observer on_write_;
  // The inner store's batch while one is open here.
  std::optional<Batch> inner_batch_;
};

}  // namespace po
