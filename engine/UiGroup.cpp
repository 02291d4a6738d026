/*
 * Poses a set of UI elements by keeping a snapshot of each one's rectangle, font size and
 * opacities, and writing values worked out from it back to the elements. Collecting must come
 * first, while the elements are at rest, since whatever they hold then becomes the base. Scaling
 * and fading start from the snapshot and not from the last pose, so repeated calls don't compound.
 * The snapshot holds plain pointers, so the collected elements must still exist whenever a pose is
 * applied.
 */
#include "engine/UiGroup.h"

#include <cmath>
#include <typeinfo>

#include "engine/Object.h"
#include "engine/UiButton.h"
#include "engine/UiElement.h"
#include "engine/UiImage.h"
#include "engine/UiPanel.h"
#include "engine/UiText.h"

namespace engine {

namespace {

// Rounds to nearest: 255 at 0.5 gives 127.5, stored as 128. `by` must stay within 0..1, as a
// larger product may not fit the byte.
unsigned char scaled(unsigned char alpha, float by) {
  return static_cast<unsigned char>(std::lround(static_cast<float>(alpha) * by));
}

}  // namespace

void UiGroup::collect(Object& root, const std::function<bool(const UiElement&)>& keep) {
  pieces_.clear();
  walk(root, keep);
}

// An object's own elements go in before its children's, which decides the first piece and so the
// centre that scaling uses. If `keep` rejects the root's elements, the first one accepted further
// down takes that place.
void UiGroup::walk(Object& o, const std::function<bool(const UiElement&)>& keep) {
  for (const auto& b : o.behaviours()) {
    auto* e = dynamic_cast<UiElement*>(b.get());
    if (e && (!keep || keep(*e)))
      add(*e);
  }
  for (Object* c : o.children()) walk(*c, keep);
}

void UiGroup::collect_own(Object& root, const std::function<bool(const UiElement&)>& keep) {
  pieces_.clear();
  for (const auto& b : root.behaviours()) {
    auto* e = dynamic_cast<UiElement*>(b.get());
    if (e && (!keep || keep(*e)))
      add(*e);
  }
}

UiGroup::Kind UiGroup::kind_of(UiElement& e) {
  // The exact type first, as every piece so far is: a cast that fails costs more than the rest
  // of collecting. A type made from one of these is still told by its casts.
  const std::type_info& type = typeid(e);
  if (type == typeid(UiText))
    return Kind::kText;
  if (type == typeid(UiImage))
    return Kind::kImage;
  if (type == typeid(UiPanel))
    return Kind::kPanel;
  // Answered here so that a plain button skips the three casts below, which would all fail.
  if (type == typeid(UiButton))
    return Kind::kOther;
  if (dynamic_cast<UiText*>(&e))
    return Kind::kText;
  if (dynamic_cast<UiImage*>(&e))
    return Kind::kImage;
  if (dynamic_cast<UiPanel*>(&e))
    return Kind::kPanel;
  return Kind::kOther;
}

void UiGroup::add(UiElement& e) {
  // The 255s are placeholders for opacities this kind of piece lacks; fading never reads them.
  Piece p{&e, e.rect, 0, 255, 255, 255, kind_of(e)};
  switch (p.kind) {
    case Kind::kText: {
      const auto& text = static_cast<const UiText&>(e);
      p.font_size = text.font_size;
      p.alpha = text.color.a;
      p.shadow_alpha = text.shadow_color.a;
      p.outline_alpha = text.outline_color.a;
      break;
    }
    case Kind::kImage:
      p.alpha = static_cast<const UiImage&>(e).tint.a;
      break;
    case Kind::kPanel: {
      const auto& panel = static_cast<const UiPanel&>(e);
      p.alpha = panel.color.a;
      p.outline_alpha = panel.border_color.a;
      break;
    }
    case Kind::kOther:
      break;
  }
  pieces_.push_back(p);
}

// With the first centre at x 100, a piece at 140, spread 1.5 and offset 10, the piece lands at 100
// + 40 * 1.5 + 10 = 170. The first piece moves by the offset alone. A panel's corner radius and
// border width keep their size.
void UiGroup::scale(float size, float spread, Vec2 offset) const {
  if (pieces_.empty())
    return;
  const Vec2 centre = pieces_.front().rect.centre();
  for (const Piece& p : pieces_) {
    UiRect r = p.rect;
    r.x = centre.x + (p.rect.x - centre.x) * spread + offset.x;
    r.y = centre.y + (p.rect.y - centre.y) * spread + offset.y;
    r.width = p.rect.width * size;
    r.height = p.rect.height * size;
    p.element->rect = r;
    if (p.kind == Kind::kText)
      static_cast<UiText*>(p.element)->font_size = p.font_size * size;
  }
}

void UiGroup::fade(float by) const {
  for (const Piece& p : pieces_) {
    switch (p.kind) {
      case Kind::kText: {
        auto* text = static_cast<UiText*>(p.element);
        text->color.a = scaled(p.alpha, by);
        text->shadow_color.a = scaled(p.shadow_alpha, by);
        text->outline_color.a = scaled(p.outline_alpha, by);
        break;
      }
      case Kind::kImage:
        static_cast<UiImage*>(p.element)->tint.a = scaled(p.alpha, by);
        break;
      case Kind::kPanel: {
        auto* panel = static_cast<UiPanel*>(p.element);
        panel->color.a = scaled(p.alpha, by);
        panel->border_color.a = scaled(p.outline_alpha, by);
        break;
      }
      // No opacity of its own to write, though scaling still moves and resizes it.
      case Kind::kOther:
        break;
    }
  }
}

// Opacity is left as it is; `fade(1)` brings that back exactly.
void UiGroup::rest() const {
  for (const Piece& p : pieces_) {
    p.element->rect = p.rect;
    if (p.kind == Kind::kText)
      static_cast<UiText*>(p.element)->font_size = p.font_size;
  }
}

}  // namespace engine
