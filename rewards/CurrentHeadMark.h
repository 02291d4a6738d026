#pragma once

#include <vector>

#include "engine/Behaviour.h"

namespace engine {
class Object;
}

namespace po {

// Marks the cell of the head worn now: of one mark per head, only the current head's shows.
// It shows the stored head when it starts; SetHead tells it of every change after that.
class CurrentHeadMark : public engine::Behaviour {
 public:
  void on_started() override;

  // Shows head `head`'s mark and hides the others.
  void show(int head);

  // Scene data: one mark per head, in head order (null: that head has none).
  std::vector<engine::Object*> marks;
};

}  // namespace po
