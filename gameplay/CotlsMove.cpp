#include "gameplay/CotlsMove.h"

#include "engine/Object.h"
#include "engine/World.h"

namespace po {

namespace {
// The whole-number part of v, fraction dropped toward zero. The marks are compared with this,
// not with x itself, which is what gives the outer lanes their one-sided band.
int whole(float v) {
  return static_cast<int>(v);
}
}  // namespace

void CotlsMove::on_started() {
  pos = object().world_position();
}

void CotlsMove::on_frame() {
  const float left_mark = static_cast<float>(whole(pos.x)) - mv;
  const float right_mark = static_cast<float>(whole(pos.x)) + mv;
  const float step = speed * static_cast<float>(world().delta_time());

  // Each test sees the position the one before it left; only x moves, the fall is physics'.
  engine::Vec2 p = object().world_position();
  if (static_cast<float>(whole(p.x)) != left_mark && !block) {
    p = engine::move_towards(p, {p.x - mv, p.y}, step);
    object().set_world_position(p);
  }
  if (static_cast<float>(whole(p.x)) != right_mark && block) {
    p = engine::move_towards(p, {p.x + mv, p.y}, step);
    object().set_world_position(p);
  }
  if (static_cast<float>(whole(p.x)) == left_mark)
    block = true;
  if (static_cast<float>(whole(p.x)) == right_mark)
    block = false;
}

}  // namespace po
