#include "shell/SetAnimSt.h"

#include <algorithm>

#include "engine/Animator.h"
#include "engine/Object.h"

namespace po {

namespace {
constexpr int kLastPage = 2;
}  // namespace

void SetAnimSt::right() {
  turn(+1);
}

void SetAnimSt::left() {
  turn(-1);
}

void SetAnimSt::turn(int by) {
  auto* animator = object().get<engine::Animator>();
  if (!animator)
    return;
  // Clamped on the way in too: a stray value must not make the first step skip a page.
  const int st = std::clamp(animator->get_integer("st"), 0, kLastPage);
  animator->set_integer("st", std::clamp(st + by, 0, kLastPage));
}

}  // namespace po
