#pragma once

#include <vector>

#include "engine/Behaviour.h"
#include "engine/Math.h"

namespace engine {
class Animator;
class Object;
class UiModal;
}  // namespace engine

namespace po {

// Shows one page of a paged panel: it listens to the integer parameter "st" of the Animator on
// its own object and keeps page number "st" (and its dot) on, every other page off. Values
// outside the pages are clamped, so a stray value never leaves the panel blank. The page
// arrows go dim and stop taking presses where they would lead nowhere: "back" on the first
// page, "next" on the last. The panel's keyboard focus then starts on (and, when the arrow
// that had it dies, moves to) the arrow that still leads somewhere.
class PageView : public engine::Behaviour {
 public:
  // Registers with the Animator, which must be on this object already; the listener lives as
  // long as the object. Shows the page the parameter holds now.
  void on_created() override;
  // Shows the page again: the pages and dots may have been set after the created hook.
  void on_started() override;

  // The page shown now.
  int page() const { return page_; }

  // Scene data: one object per page and one dot per page, living as long as the panel. A dot is
  // an object with a UiImage, tinted `dot_lit` for the shown page and `dot_dim` otherwise.
  std::vector<engine::Object*> pages;
  std::vector<engine::Object*> dots;
  // Scene data, may be null: the arrow buttons (objects with a UiButton).
  engine::Object* previous = nullptr;
  engine::Object* next = nullptr;
  // Scene data, may be null: the panel's modal layer, whose default focus follows the arrows.
  engine::UiModal* modal = nullptr;
  engine::Color dot_lit{255, 170, 60, 255};
  engine::Color dot_dim{239, 230, 210, 90};

 private:
  void show(int index);

  // Null until created.
  engine::Animator* animator_ = nullptr;
  int page_ = 0;
};

}  // namespace po
