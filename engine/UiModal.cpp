#include "engine/UiModal.h"

#include "engine/Object.h"
#include "engine/World.h"

namespace engine {

void UiModal::close() {
  if (on_close) {
    on_close();
    return;
  }
  object().set_active(false);
}

bool UiModal::close_top(World& world) {
  // Active objects come in creation order, so the last one found is the newest layer.
  UiModal* top = nullptr;
  for (UiModal* modal : world.find_all<UiModal>()) {
    if (!modal->removed())
      top = modal;
  }
  if (!top)
    return false;
  top->close();
  return true;
}

}  // namespace engine
