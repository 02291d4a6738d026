/*
 * Copies the stored results into the texts once, so later changes to the store do not show.
 */
#include "gameplay/SetRezult.h"

#include <string>

#include "engine/UiText.h"
#include "engine/World.h"
#include "platform/Localisation.h"
#include "platform/Platform.h"
#include "state/TagsPrefs.h"

namespace po {

void SetRezult::on_started() {
  const PreferenceStore& store = prefs(world());
  if (last)
    last->text = std::to_string(store.get_int(name_of(TagsPrefs::last)));
  // Only this text carries a localised label; the other is the bare number.
  if (best)
    best->text =
        localised(world(), "Best") + " " + std::to_string(store.get_int(name_of(TagsPrefs::best)));
}

}  // namespace po
