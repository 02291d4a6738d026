/*
 * Puts the stored head's picture on the component its type calls for, then tells the listeners the
 * index. Both setters take index and sprite from current() and return early when that fails or the
 * component is missing, so listeners hear only of pictures that were set. The preference is read
 * again at each call, so a new index must be stored before setImg or setSprt runs.
 */
#include "rewards/SetHead.h"

#include <string>

#include "engine/Object.h"
#include "engine/SpriteRenderer.h"
#include "engine/UiImage.h"
#include "gameplay/GetHead.h"
#include "platform/Platform.h"
#include "state/TagsPrefs.h"

namespace po {

void SetHead::on_created() {
  if (type == kSprite)
    setSprt();
  else if (type == kImage)
    setImg();
}

void SetHead::setImg() {
  int head = 0;
  std::string sprite;
  if (!current(head, sprite))
    return;
  auto* image = object().get<engine::UiImage>();
  if (!image) {
    debug_log(world()).write("SetHead: \"" + object().name() +
                             "\" has no UiImage; the head is not shown");
    return;
  }
  image->sprite = sprite;
  for (const auto& listener : on_shown) listener(head);
}

void SetHead::setSprt() {
  int head = 0;
  std::string sprite;
  if (!current(head, sprite))
    return;
  auto* renderer = object().get<engine::SpriteRenderer>();
  if (!renderer) {
    debug_log(world()).write("SetHead: \"" + object().name() +
                             "\" has no SpriteRenderer; the head is not shown");
    return;
  }
  renderer->sprite = sprite;
  for (const auto& listener : on_shown) listener(head);
}

bool SetHead::current(int& head, std::string& sprite) {
  const GetHead* heads = GetHead::Find(world());
  if (!heads || heads->_heads.empty()) {
    debug_log(world()).write("SetHead: no GetHead on an \"Adds\" object; \"" + object().name() +
                             "\" keeps its picture");
    return false;
  }
  head = prefs(world()).get_int(name_of(TagsPrefs::head));
  // Looked up with the index as stored, before it is corrected for the listeners: with 5 heads, a
  // stored 7 reaches Get as 7 and the listeners as 0.
  sprite = heads->Get(head).first;
  // Get shows head 0 for an index its lists do not hold (and logs it); so do the followers.
  if (head < 0 || static_cast<std::size_t>(head) >= heads->_heads.size())
    head = 0;
  return true;
}

}  // namespace po
