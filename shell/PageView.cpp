/*
 * Turns one integer animation parameter into the page, dot and arrows that are live. Creation,
 * start and the parameter's listener all go through show, so page_ and the objects stay in step.
 */
#include "shell/PageView.h"

#include <algorithm>
#include <cassert>
#include <string_view>

#include "engine/Animator.h"
#include "engine/Object.h"
#include "engine/UiButton.h"
#include "engine/UiImage.h"
#include "engine/UiModal.h"

namespace po {

void PageView::on_created() {
  animator_ = object().get<engine::Animator>();
  assert(animator_ && "PageView needs an Animator on its object");
  if (!animator_)
    return;
  animator_->on_set.push_back([this](std::string_view name) {
    if (name == "st")
      show(animator_->get_integer("st"));
  });
  show(animator_->get_integer("st"));
}

void PageView::on_started() {
  // Without an Animator no listener exists, so the page number held so far is applied once here.
  show(animator_ ? animator_->get_integer("st") : page_);
}

void PageView::show(int index) {
  // With neither pages nor dots this is -1. The clamp's upper bound is raised to 0 because
  // std::clamp needs low <= high, and both arrows then end up disabled.
  const int last = static_cast<int>(std::max(pages.size(), dots.size())) - 1;
  page_ = std::clamp(index, 0, std::max(last, 0));
  for (std::size_t i = 0; i < pages.size(); ++i) {
    if (pages[i])
      pages[i]->set_active(static_cast<int>(i) == page_);
  }
  for (std::size_t i = 0; i < dots.size(); ++i) {
    if (!dots[i])
      continue;
    if (auto* image = dots[i]->get<engine::UiImage>())
      image->tint = static_cast<int>(i) == page_ ? dot_lit : dot_dim;
  }
  // A button that is not interactable is drawn greyed: that is the dimming.
  auto enable = [](engine::Object* arrow, bool on) {
    if (auto* button = arrow ? arrow->get<engine::UiButton>() : nullptr)
      button->interactable = on;
  };
  enable(previous, page_ > 0);
  enable(next, page_ < last);
  // Reading on first; on the last page, back.
  engine::Object* lead = page_ < last ? next : previous;
  if (modal && lead)
    modal->default_focus = lead->get<engine::UiButton>();
}

}  // namespace po
