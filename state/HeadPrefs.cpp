#include "state/HeadPrefs.h"

#include <array>
#include <cassert>
#include <charconv>
#include <string>

#include "platform/Platform.h"
#include "state/TagsPrefs.h"

namespace po {

namespace {

constexpr std::string_view kKey = name_of(TagsPrefs::head_status);

using Statuses = std::array<int, HeadPrefs::kHeadCount>;

// A stored entry that reads as a status code: a decimal 0 or 1 and nothing else.
bool read_code(std::string_view piece, int& code) {
  int value = 0;
  const auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
  if (error != std::errc() || end != piece.data() + piece.size())
    return false;
  if (value != 0 && value != 1)
    return false;
  code = value;
  return true;
}

std::string join(const Statuses& statuses) {
  std::string text;
  text.reserve(HeadPrefs::kHeadCount * 2);
  for (int i = 0; i < HeadPrefs::kHeadCount; ++i) {
    if (i > 0)
      text += ';';
    text += static_cast<char>('0' + statuses[static_cast<std::size_t>(i)]);
  }
  return text;
}

// Reads the whole list; a list that is not exactly 27 entries of "0" or "1" is repaired and
// written back before anything else reads it.
Statuses load(PreferenceStore& store, DebugLog& log) {
  const std::string stored = store.get_string(kKey);

  // The entries are read in place, one after another, up to the 27th; the rest only counted.
  Statuses statuses{};
  int unreadable = 0;
  std::size_t entries = 0;
  bool canonical = true;
  for (std::string_view rest = stored;;) {
    const auto at = rest.find(';');
    const std::string_view piece = rest.substr(0, at);
    if (entries < statuses.size()) {
      int code = 0;
      if (read_code(piece, code)) {
        statuses[entries] = code;
        if (piece.size() != 1)
          canonical = false;
      } else {
        // Head 0 is the free head every player owns; never lock it out on a damaged entry.
        statuses[entries] = entries == 0 ? 1 : 0;
        ++unreadable;
        canonical = false;
      }
    }
    ++entries;
    if (at == std::string_view::npos)
      break;
    rest.remove_prefix(at + 1);
  }
  canonical = canonical && entries == statuses.size();
  // Entries past the end of a short list stay locked; an empty text splits into one empty,
  // unreadable piece, so it comes back as the first list.

  if (!canonical) {
    const std::string repaired = join(statuses);
    std::string line =
        "HeadPrefs: head_status \"" + stored + "\" is not 27 entries of 0 or 1 (" +
        std::to_string(entries) + " entries, " + std::to_string(unreadable) +
        " unreadable); kept the readable entries, locked the missing and unreadable ones " +
        "(an unreadable head 0 opened), stored \"" + repaired + "\"";
    log.write(line);
    store.set_string(kKey, repaired);
  }
  return statuses;
}

bool valid_head(int num) {
  return num >= 0 && num < HeadPrefs::kHeadCount;
}

}  // namespace

int HeadPrefs::GetPrefs(engine::World& world, int num) {
  return GetPrefs(prefs(world), debug_log(world), num);
}

int HeadPrefs::GetPrefs(PreferenceStore& store, DebugLog& log, int num) {
  assert(valid_head(num) && "head index outside 0..26");
  if (!valid_head(num)) {
    log.write("HeadPrefs: GetPrefs asked for head " + std::to_string(num) +
              ", outside 0..26; read as locked");
    return 0;
  }
  return load(store, log)[static_cast<std::size_t>(num)];
}

void HeadPrefs::SetPrefs(engine::World& world, int num, int new_value) {
  SetPrefs(prefs(world), debug_log(world), num, new_value);
}

void HeadPrefs::SetPrefs(PreferenceStore& store, DebugLog& log, int num, int new_value) {
  assert(valid_head(num) && "head index outside 0..26");
  assert((new_value == 0 || new_value == 1) && "head status is 0 or 1");
  if (!valid_head(num) || (new_value != 0 && new_value != 1)) {
    log.write("HeadPrefs: SetPrefs(" + std::to_string(num) + ", " + std::to_string(new_value) +
              ") is outside heads 0..26 or codes 0..1; nothing stored");
    return;
  }
  Statuses statuses = load(store, log);
  statuses[static_cast<std::size_t>(num)] = new_value;
  store.set_string(kKey, join(statuses));
}

}  // namespace po
