#include "shell/LeanTextAdd.h"

#include "engine/Object.h"
#include "engine/UiText.h"
#include "platform/Localisation.h"

namespace po {

void LeanTextAdd::on_started() {
  // A label object without a text has nothing to fill: the scene forgot it, and nothing shows.
  if (auto* text = object().get<engine::UiText>())
    text->text = localised(world(), tag);
}

}  // namespace po
