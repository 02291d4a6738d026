#pragma once

#include <string_view>

namespace po {

// The object tags. As with the preference keys, a member's name is the tag text itself, and
// the scene assembly and the lookups by tag must agree on it letter for letter.
enum class TagsEnum {
  block,
  Adds,
  kuski,
  bomb,
  star,
  snow,
  coin,
  PlayService,
  Localization,
  Notifications,
  ButtonSound,
  MenuMusic,
  line,
};

// The tag text of a member.
constexpr std::string_view name_of(TagsEnum tag) {
  switch (tag) {
    case TagsEnum::block:
      return "block";
    case TagsEnum::Adds:
      return "Adds";
    case TagsEnum::kuski:
      return "kuski";
    case TagsEnum::bomb:
      return "bomb";
    case TagsEnum::star:
      return "star";
    case TagsEnum::snow:
      return "snow";
    case TagsEnum::coin:
      return "coin";
    case TagsEnum::PlayService:
      return "PlayService";
    case TagsEnum::Localization:
      return "Localization";
    case TagsEnum::Notifications:
      return "Notifications";
    case TagsEnum::ButtonSound:
      return "ButtonSound";
    case TagsEnum::MenuMusic:
      return "MenuMusic";
    case TagsEnum::line:
      return "line";
  }
  return {};
}

}  // namespace po
