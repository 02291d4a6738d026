#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/World.h"
#include "platform/PreferenceStore.h"

namespace po {

// Put in front of a world's preference store: passes every call through and notes, in order,
// each batch opened ("begin"), each write ("set <key>") and how each batch ended ("commit" or
// "discard"), so a test can tell which writes were stored together.
class WriteTrace final : public PreferenceStore {
 public:
  // `world`'s components use the trace from now on; `inner` must outlive it.
  WriteTrace(engine::World& world, PreferenceStore& inner) : inner_(inner) {
    world.services().provide<PreferenceStore>(*this);
  }

  std::vector<std::string> lines;

  bool has_key(std::string_view key) const override { return inner_.has_key(key); }
  int get_int(std::string_view key) const override { return inner_.get_int(key); }
  float get_float(std::string_view key) const override { return inner_.get_float(key); }
  std::string get_string(std::string_view key) const override { return inner_.get_string(key); }
  void set_int(std::string_view key, int value) override {
    note(key);
    inner_.set_int(key, value);
  }
  void set_float(std::string_view key, float value) override {
    note(key);
    inner_.set_float(key, value);
  }
  void set_string(std::string_view key, std::string_view value) override {
    note(key);
    inner_.set_string(key, value);
  }

 protected:
  void begin_batch() override {
    lines.emplace_back("begin");
    batch_.emplace(inner_);
  }
  bool end_batch(bool keep) override {
    lines.emplace_back(keep ? "commit" : "discard");
    const bool stored = keep && batch_->commit();
    batch_.reset();
    return stored;
  }

 private:
  void note(std::string_view key) { lines.push_back("set " + std::string(key)); }

  PreferenceStore& inner_;
  std::optional<Batch> batch_;
};

}  // namespace po
