#include "platform/MoCatalogue.h"

#include <cstdint>
#include <fstream>
#include <iterator>

namespace po {

namespace {

constexpr std::uint32_t kMagic = 0x950412de;
constexpr std::uint32_t kMagicSwapped = 0xde120495;

struct Reader {
  std::string_view bytes;
  bool swapped = false;

  // False when the four bytes at `at` lie outside the file.
  bool word(std::size_t at, std::uint32_t& out) const {
    if (at > bytes.size() || bytes.size() - at < 4)
      return false;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
    out = swapped ? (std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 |
                     std::uint32_t{p[2]} << 8 | std::uint32_t{p[3]})
                  : (std::uint32_t{p[3]} << 24 | std::uint32_t{p[2]} << 16 |
                     std::uint32_t{p[1]} << 8 | std::uint32_t{p[0]});
    return true;
  }

  // The string of table entry `index` (length then offset); false when it lies outside.
  bool string(std::uint32_t table, std::uint32_t index, std::string_view& out) const {
    std::uint32_t length = 0;
    std::uint32_t offset = 0;
    const std::size_t at = std::size_t{table} + std::size_t{index} * 8;
    if (!word(at, length) || !word(at + 4, offset))
      return false;
    if (offset > bytes.size() || bytes.size() - offset < std::size_t{length})
      return false;
    out = bytes.substr(offset, length);
    return true;
  }
};

}  // namespace

std::optional<MoCatalogue> MoCatalogue::parse(std::string_view bytes, std::string* why) {
  auto fail = [why](const char* what) -> std::optional<MoCatalogue> {
    if (why)
      *why = what;
    return std::nullopt;
  };
  Reader reader{bytes};
  std::uint32_t magic = 0;
  if (!reader.word(0, magic))
    return fail("too short for a catalogue");
  if (magic == kMagicSwapped)
    reader.swapped = true;
  else if (magic != kMagic)
    return fail("not a compiled catalogue (wrong magic number)");
  std::uint32_t revision = 0;
  std::uint32_t count = 0;
  std::uint32_t originals = 0;
  std::uint32_t translations = 0;
  if (!reader.word(4, revision) || !reader.word(8, count) || !reader.word(12, originals) ||
      !reader.word(16, translations))
    return fail("header cut short");
  // Only the major revision changes the layout; 0 and 1 share the tables read here.
  if ((revision >> 16) > 1)
    return fail("unknown catalogue revision");

  MoCatalogue catalogue;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::string_view key;
    std::string_view text;
    if (!reader.string(originals, i, key) || !reader.string(translations, i, text))
      return fail("a string lies outside the file");
    // A key with a plural form carries it after a NUL; a context sits before an EOT. The game
    // asks for neither, so an entry is found by its singular key and gives the first form.
    key = key.substr(0, key.find('\0'));
    text = text.substr(0, text.find('\0'));
    if (key.empty() || text.empty() || key.find('\x04') != std::string_view::npos)
      continue;
    catalogue.texts_.emplace(std::string(key), std::string(text));
  }
  return catalogue;
}

std::optional<MoCatalogue> MoCatalogue::load(const std::string& path, std::string* why) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (why)
      *why = "cannot read " + path;
    return std::nullopt;
  }
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  return parse(bytes, why);
}

const std::string* MoCatalogue::find(std::string_view key) const {
  // Keys are few and short; a temporary string keeps the lookup simple.
  const auto it = texts_.find(std::string(key));
  return it == texts_.end() ? nullptr : &it->second;
}

}  // namespace po
