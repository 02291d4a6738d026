/*
 * Stores the chosen head before refreshing the picture, because setImg reads the index back from
 * the preferences.
 */
#include "rewards/SelectHead.h"

#include <string>

#include "engine/World.h"
#include "platform/Platform.h"
#include "rewards/SetHead.h"
#include "state/HeadPrefs.h"
#include "state/TagsPrefs.h"

namespace po {

void SelectHead::Select() {
  // Any value but 1 counts as locked; returning here leaves the preference, the event and the
  // picture untouched.
  if (HeadPrefs::GetPrefs(world(), head_id) != 1) {
    debug_log(world()).write("SelectHead: head " + std::to_string(head_id) +
                             " is locked; the current head stays");
    return;
  }
  prefs(world()).set_int(name_of(TagsPrefs::head), head_id);
  world().emit("head_selected", {{"index", head_id}});
  if (setHead)
    setHead->setImg();
}

}  // namespace po
