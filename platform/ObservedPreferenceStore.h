#pragma once

#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

#include "platform/PreferenceStore.h"

namespace po {

// Passes every call through to another store and reports each write after it has been made,
// so the game can record `pref_set` events in its event log without the callers knowing.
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

 private:
  void notify(std::string_view key, const nlohmann::json& value) const;

  // Set at construction, never null.
  PreferenceStore& inner_;
  Observer on_write_;
};

}  // namespace po
