#include "services/GoogleAdsInitialize.h"

#include "engine/Audio.h"
#include "engine/World.h"
#include "platform/DisplayMetrics.h"
#include "platform/Platform.h"
#include "state/DateText.h"
#include "state/HeadPrefs.h"
#include "state/SceneIndex.h"
#include "state/TagsPrefs.h"

namespace po {

void GoogleAdsInitialize::on_created() {
  world().keep_single_instance(object());
}

void GoogleAdsInitialize::on_started() {
  // Every other reader of the store relies on the first values being there.
  CheckPrefs();
  // The rewarded advertisements start here once the ad service is wired in; until then the
  // three handles stay null.
  world().set_display_density(GetDPI());
}

void GoogleAdsInitialize::GameOver() {
  world().load_scene(kPlayScene);
}

void GoogleAdsInitialize::CheckPrefs() {
  PreferenceStore& store = prefs(world());
  auto absent = [&store](TagsPrefs key) { return !store.has_key(name_of(key)); };

  if (absent(TagsPrefs::vibr))
    store.set_string(name_of(TagsPrefs::vibr), "on");
  if (absent(TagsPrefs::sound))
    store.set_string(name_of(TagsPrefs::sound), "on");

  // Applied at every launch; a switch text other than "on" or "off" leaves the volume alone.
  if (auto* audio = world().services().find<engine::Audio>()) {
    const std::string sound = store.get_string(name_of(TagsPrefs::sound));
    if (sound == "on")
      audio->set_master_volume(1);
    if (sound == "off")
      audio->set_master_volume(0);
  }

  if (absent(TagsPrefs::data))
    store.set_string(name_of(TagsPrefs::data), DateText::kZeroDate);
  if (absent(TagsPrefs::starlvl))
    store.set_int(name_of(TagsPrefs::starlvl), 1);
  if (absent(TagsPrefs::snowlvl))
    store.set_int(name_of(TagsPrefs::snowlvl), 1);
  if (absent(TagsPrefs::bomblvl))
    store.set_int(name_of(TagsPrefs::bomblvl), 1);
  if (absent(TagsPrefs::head_status)) {
    store.set_string(name_of(TagsPrefs::head_status), HeadPrefs::kFirstValue);
  }
  if (absent(TagsPrefs::chHead))
    store.set_int(name_of(TagsPrefs::chHead), 0);
  if (absent(TagsPrefs::firstStart))
    store.set_int(name_of(TagsPrefs::firstStart), 1);
}

float GoogleAdsInitialize::GetDPI() const {
  const auto* metrics = world().services().find<DisplayMetrics>();
  return metrics ? metrics->dpi() : 0.0f;
}

}  // namespace po
