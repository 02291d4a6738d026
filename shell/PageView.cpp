#include "shell/PageView.h"

#include <algorithm>
#include <cassert>
#include <string_view>

#include "engine/Animator.h"
#include "engine/Object.h"
#include "engine/UiImage.h"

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
  show(animator_ ? animator_->get_integer("st") : page_);
}

void PageView::show(int index) {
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
}

}  // namespace po
