#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace po {

// The translations of one language, read from a compiled gettext catalogue (a .mo file).
//
// We read the catalogue ourselves instead of going through the C library's gettext: that one
// answers only when a locale of the language is installed on the machine, and most machines
// have a few at most. The file format is small and fixed: a header, two tables of
// (length, offset) pairs and the strings they point at, in either byte order.
class MoCatalogue {
 public:
  // Nothing when `bytes` is not a whole catalogue; `why` then says what was wrong.
  static std::optional<MoCatalogue> parse(std::string_view bytes, std::string* why = nullptr);
  // Reads and parses the file at `path`; nothing when it cannot be read or parsed.
  static std::optional<MoCatalogue> load(const std::string& path, std::string* why = nullptr);

  // The translation of `key`, or null. The catalogue's header entry (the empty key) and
  // untranslated entries are never found.
  const std::string* find(std::string_view key) const;
  std::size_t size() const { return texts_.size(); }
  // Every key with a translation, for checks that all languages agree.
  const std::unordered_map<std::string, std::string>& texts() const { return texts_; }

 private:
  std::unordered_map<std::string, std::string> texts_;
};

}  // namespace po
