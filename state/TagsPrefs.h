#pragma once

#include <string_view>

namespace po {

// The preference keys. Only a member's name matters: it is the key under which the value is
// stored, letter for letter, so renaming a member loses the player's data. The numeric values
// are never stored or compared.
enum class TagsPrefs {
  vibr,
  sound,
  data,
  starlvl,
  snowlvl,
  bomblvl,
  head_status,
  chHead,
  last,
  best,
  coin,
  head,
  datacof,
  notifications_gift_id,
  notifications_spin_id,
  dataSpin,
  firstStart,
  adsView,
  // 1 while a re-spin paid by a watched advertisement has not had its prize collected.
  reSpinOwed,
};

// The key text of a member.
constexpr std::string_view name_of(TagsPrefs key) {
  switch (key) {
    case TagsPrefs::vibr:
      return "vibr";
    case TagsPrefs::sound:
      return "sound";
    case TagsPrefs::data:
      return "data";
    case TagsPrefs::starlvl:
      return "starlvl";
    case TagsPrefs::snowlvl:
      return "snowlvl";
    case TagsPrefs::bomblvl:
      return "bomblvl";
    case TagsPrefs::head_status:
      return "head_status";
    case TagsPrefs::chHead:
      return "chHead";
    case TagsPrefs::last:
      return "last";
    case TagsPrefs::best:
      return "best";
    case TagsPrefs::coin:
      return "coin";
    case TagsPrefs::head:
      return "head";
    case TagsPrefs::datacof:
      return "datacof";
    case TagsPrefs::notifications_gift_id:
      return "notifications_gift_id";
    case TagsPrefs::notifications_spin_id:
      return "notifications_spin_id";
    case TagsPrefs::dataSpin:
      return "dataSpin";
    case TagsPrefs::firstStart:
      return "firstStart";
    case TagsPrefs::adsView:
      return "adsView";
    case TagsPrefs::reSpinOwed:
      return "reSpinOwed";
  }
  return {};
}

}  // namespace po
