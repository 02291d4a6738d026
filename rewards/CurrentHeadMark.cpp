/*
 * Keeps at most one of the marks active, the one whose position equals the given index; an index
 * outside the list hides them all.
 */
#include "rewards/CurrentHeadMark.h"

#include "engine/Object.h"
#include "engine/World.h"
#include "platform/Platform.h"
#include "state/TagsPrefs.h"

namespace po {

void CurrentHeadMark::on_started() {
  show(prefs(world()).get_int(name_of(TagsPrefs::head)));
}

void CurrentHeadMark::show(int head) {
  for (std::size_t i = 0; i < marks.size(); ++i) {
    if (marks[i])
      marks[i]->set_active(static_cast<int>(i) == head);
  }
}

}  // namespace po
