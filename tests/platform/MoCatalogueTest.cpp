/*
 * Builds gettext catalogues in memory and checks what MoCatalogue makes of them: lookups in both
 * byte orders, plural and context entries, and damaged input. The helper turns key and text pairs
 * into a well-formed file, which the tests parse as it is or after changing one byte or cutting
 * the end off. A damaged case is therefore wrong in one known place. The last test alone goes
 * through a path on disk.
 */
#include "platform/MoCatalogue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace po {
namespace {

// A compiled catalogue written the way msgfmt lays one out: header, key table, text table,
// then the strings, each followed by a NUL that the lengths do not count.
std::string catalogue_bytes(const std::vector<std::pair<std::string, std::string>>& entries,
                            bool big_endian = false) {
  std::string out;
  // Bytes are picked by shifting, so the result does not depend on the machine's own byte order:
  // 28 comes out as 1c 00 00 00, or as 00 00 00 1c when big_endian is set.
  auto word = [&out, big_endian](std::uint32_t w) {
    for (int i = 0; i < 4; ++i) {
      const int shift = big_endian ? (3 - i) * 8 : i * 8;
      out += static_cast<char>((w >> shift) & 0xff);
    }
  };
  const auto n = static_cast<std::uint32_t>(entries.size());
  const std::uint32_t keys_at = 28;
  const std::uint32_t texts_at = keys_at + n * 8;
  // The header is seven words, 28 bytes, and a table entry is a length and an offset, 8 bytes.
  // With one entry the keys' table is at 28, the texts' at 36 and the strings at 44.
  std::uint32_t strings_at = texts_at + n * 8;
  word(0x950412de);
  word(0);
  word(n);
  word(keys_at);
  word(texts_at);
  word(0);
  word(strings_at);
  std::string strings;
  std::vector<std::uint32_t> key_table;
  std::vector<std::uint32_t> text_table;
  for (const auto& [key, text] : entries) {
    key_table.insert(key_table.end(), {static_cast<std::uint32_t>(key.size()),
                                       strings_at + static_cast<std::uint32_t>(strings.size())});
    strings += key + '\0';
  }
  for (const auto& [key, text] : entries) {
    text_table.insert(text_table.end(), {static_cast<std::uint32_t>(text.size()),
                                         strings_at + static_cast<std::uint32_t>(strings.size())});
    strings += text + '\0';
  }
  // The tables precede the strings in the file but can only be written now, because their offsets
  // came from the length of `strings` as it grew.
  for (std::uint32_t w : key_table) word(w);
  for (std::uint32_t w : text_table) word(w);
  return out + strings;
}

TEST(MoCatalogue, FindsEachTranslationInEitherByteOrder) {
  for (bool big_endian : {false, true}) {
    SCOPED_TRACE(big_endian ? "big-endian" : "little-endian");
    const auto catalogue =
        MoCatalogue::parse(catalogue_bytes({{"", "Content-Type: text/plain; charset=UTF-8\n"},
                                            {"Back", "Zurück"},
                                            {"Play", "Spielen"}},
                                           big_endian));
    ASSERT_TRUE(catalogue);
    EXPECT_EQ(catalogue->size(), 2u) << "the header entry is no text";
    ASSERT_NE(catalogue->find("Back"), nullptr);
    EXPECT_EQ(*catalogue->find("Back"), "Zurück");
    EXPECT_EQ(*catalogue->find("Play"), "Spielen");
    EXPECT_EQ(catalogue->find(""), nullptr);
    EXPECT_EQ(catalogue->find("Shop"), nullptr);
  }
}

TEST(MoCatalogue, PluralEntriesGiveTheirFirstFormAndContextEntriesAreSkipped) {
  using namespace std::string_literals;
  // The s suffix keeps the NUL inside the literal, which separates singular from plural; a plain
  // literal would end at "coin". The byte 4 separates a context from its key.
  const auto catalogue = MoCatalogue::parse(catalogue_bytes({
      {"coin\0coins"s, "Münze\0Münzen"s},
      {"menu\x04Play"s, "Abspielen"},
      {"Untranslated", ""},
  }));
  ASSERT_TRUE(catalogue);
  ASSERT_NE(catalogue->find("coin"), nullptr);
  EXPECT_EQ(*catalogue->find("coin"), "Münze");
  EXPECT_EQ(catalogue->find("Play"), nullptr);
  EXPECT_EQ(catalogue->find("Untranslated"), nullptr) << "an empty text would blank a label";
}

TEST(MoCatalogue, RefusesDamagedFilesWithAReason) {
  const std::string good = catalogue_bytes({{"Back", "Zurück"}});
  std::string wrong_magic = good;
  wrong_magic[0] = 'X';
  std::string far_offset = good;
  // The key table's first offset (at byte 32) pointing past the end of the file.
  far_offset[35] = '\x7f';
  std::string long_length = good;
  // Byte 28 is the low byte of the first key's length, so 4 becomes 255 in a file of 57 bytes.
  long_length[28] = '\xff';
  std::string new_revision = good;
  // Bytes 6 and 7 are the upper half of the little-endian revision word, which holds the major
  // number: 0 becomes 2.
  new_revision[6] = '\x02';
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"empty", ""},
      {"three bytes", good.substr(0, 3)},
      {"wrong magic", wrong_magic},
      {"header cut short", good.substr(0, 12)},
      {"tables cut off", good.substr(0, 30)},
      {"offset past the end", far_offset},
      {"length past the end", long_length},
      {"unknown major revision", new_revision},
      {"strings cut off", good.substr(0, good.size() - 8)},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    std::string why;
    EXPECT_FALSE(MoCatalogue::parse(bytes, &why));
    EXPECT_FALSE(why.empty());
  }
}

TEST(MoCatalogue, AMissingFileIsNoCatalogue) {
  std::string why;
  EXPECT_FALSE(MoCatalogue::load("/nonexistent/de.mo", &why));
  EXPECT_NE(why.find("/nonexistent/de.mo"), std::string::npos);
}

}  // namespace
}  // namespace po
