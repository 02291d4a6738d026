#pragma once

#include <functional>
#include <vector>

#include "engine/Math.h"
#include "engine/UiRect.h"

namespace engine {

class Object;
class UiElement;

// Pieces of UI posed together, each from the rectangle and opacity the scene gave it: a button
// with its price swelling, a banner with its words popping in. Everything scales about the
// centre of the first piece, the group's backing.
class UiGroup {
 public:
  // Remembers the UI elements on `root` and under it (an object's own before its children's,
  // depth first) that `keep` accepts, all of them when it is unset, as they are now.
  void collect(Object& root, const std::function<bool(const UiElement&)>& keep = {});
  // Only the elements on `root` itself.
  void collect_own(Object& root, const std::function<bool(const UiElement&)>& keep = {});

  // Each piece `size` times its size (a text's font too), `spread` times as far from the first
  // piece's centre, moved by `offset` logical pixels.
  void scale(float size, float spread, Vec2 offset = {}) const;
  // Each piece's opacity (a text's colour, shadow and outline; an image's tint; a panel's
  // colour and border) `by` (0..1) times what it was when collected.
  void fade(float by) const;
  // Every piece's rectangle (and font size) exactly as collected.
  void rest() const;

  bool empty() const { return pieces_.empty(); }

 private:
  // What a piece is, told once as it is collected: posing it every frame needs no cast.
  enum class Kind : unsigned char { kOther, kText, kImage, kPanel };
  struct Piece {
    UiElement* element;
    UiRect rect;
    float font_size;  // texts only
    unsigned char alpha;
    unsigned char shadow_alpha;
    unsigned char outline_alpha;
    Kind kind;
  };

  static Kind kind_of(UiElement& e);
  void walk(Object& o, const std::function<bool(const UiElement&)>& keep);
  void add(UiElement& e);

  std::vector<Piece> pieces_;
};

}  // namespace engine
