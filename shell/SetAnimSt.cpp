#include "shell/SetAnimSt.h"

#include <algorithm>

#include "engine/Animator.h"
#include "engine/Object.h"

namespace po {

namespace {
constexpr int kLastPage = 2;
}  // namespace

void SetAnimSt::right() {
  st = std::min(st + 1, kLastPage);
  show_page();
}

void SetAnimSt::left() {
  st = std::max(st - 1, 0);
  show_page();
}

void SetAnimSt::show_page() {
  if (auto* animator = object().get<engine::Animator>())
    animator->set_integer("st", st);
}

}  // namespace po
