#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/Behaviour.h"

namespace po {

// Shows the current head (the stored `head`, 0 while absent) on its own object, with the
// pictures of GetHead: type 0 on a UI image, type 1 on a sprite renderer (a head drawn in the
// world, such as the one that circles the orbit). It shows the head once, when its object is
// created; the collection calls setImg again whenever the current head changes.
class SetHead : public engine::Behaviour {
 public:
  static constexpr int kImage = 0;
  static constexpr int kSprite = 1;

  explicit SetHead(int kind = kImage) : type(kind) {}

  // Type 1 calls setSprt, type 0 setImg; any other type shows nothing.
  void on_created() override;

  // The current head's picture on this object's UiImage / SpriteRenderer. Without GetHead (no
  // advertising controller's object) or without that kind of picture, the picture stays as
  // the scene made it and the log says so.
  void setImg();
  void setSprt();

  // Scene data: which kind of picture this object has.
  int type;
  // Scene data: told the head index each time a picture was set, for looks that follow the
  // current head (the collection's "worn" mark).
  std::vector<std::function<void(int head)>> on_shown;

 private:
  // The current head's index and sprite; false (with a log line) when GetHead is missing.
  bool current(int& head, std::string& sprite);
};

}  // namespace po
