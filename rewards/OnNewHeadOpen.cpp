/*
 * Uses up a stored one-shot flag at start: only the value 1 shows the marker, and other values
 * stay as stored.
 */
#include "rewards/OnNewHeadOpen.h"

#include "engine/Object.h"
#include "engine/World.h"
#include "platform/Platform.h"
#include "state/TagsPrefs.h"

namespace po {

void OnNewHeadOpen::on_started() {
  PreferenceStore& store = prefs(world());
  if (store.get_int(name_of(TagsPrefs::chHead)) != 1)
    return;
  if (gameObject)
    gameObject->set_active(true);
  store.set_int(name_of(TagsPrefs::chHead), 0);
}

}  // namespace po
