#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/PreferenceStore.h"

namespace po {

// A preference store that lives only as long as the object: the store of unit tests, and the
// cache behind the file store. Same typed rules as every store: a key holds the type of its
// latest write; an absent key, or a read of another type, gives 0, 0.0 or the empty text.
// A batch writes at once and keeps what each key held before, to put it back when the batch
// writes nothing.
class MemoryPreferenceStore : public PreferenceStore {
 public:
  bool has_key(std::string_view key) const override;
  int get_int(std::string_view key) const override;
  float get_float(std::string_view key) const override;
  std::string get_string(std::string_view key) const override;
  // Never fails.
  void set_int(std::string_view key, int value) override;
  void set_float(std::string_view key, float value) override;
  void set_string(std::string_view key, std::string_view value) override;

  // "int", "float" or "string": the type the key holds; empty when it is absent.
  std::string_view type_of(std::string_view key) const;

 protected:
  void begin_batch() override;
  bool end_batch(bool keep) override;

 private:
  using Value = std::variant<int, float, std::string>;

  // Null when the key is absent or holds another type.
  template <typename T>
  const T* find(std::string_view key) const;
  void put(std::string_view key, Value value);

  // std::less<> lets string_view keys look up without building a std::string.
  std::map<std::string, Value, std::less<>> values_;
  // While a batch is open: each key it wrote with what the key held before (nothing when it was
  // absent), in the order written.
  std::vector<std::pair<std::string, std::optional<Value>>> undo_;
};

}  // namespace po
