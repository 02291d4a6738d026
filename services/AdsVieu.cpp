/*
 * Seeds a stored counter on start, then deactivates its object and logs the value.
 */
#include "services/AdsVieu.h"

#include <string>

#include "engine/World.h"
#include "platform/Platform.h"
#include "state/TagsPrefs.h"

namespace po {

void AdsVieu::on_started() {
  PreferenceStore& store = prefs(world());
  constexpr std::string_view kKey = name_of(TagsPrefs::adsView);
  // An existing count is kept; a missing key becomes 1.
  if (!store.has_key(kKey))
    store.set_int(kKey, 1);
  object().set_active(false);
  debug_log(world()).write(std::to_string(store.get_int(kKey)));
}

}  // namespace po
