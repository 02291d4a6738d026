#include "gameplay/StafScr.h"

#include <cassert>

#include "engine/Object.h"
#include "gameplay/FireBool.h"
#include "gameplay/HazardMotion.h"

namespace po {

namespace {
constexpr int kMinRate = 50;
constexpr int kMaxRate = 149;
// Pause between one launch and the next fireball, seconds.
constexpr float kMinPause = 0.5f;
constexpr float kMaxPause = 2;
// How long the staff holds still and aims before the fireball leaves, seconds.
constexpr double kAimSeconds = 1;
}  // namespace

void StafScr::on_created() {
  rot = true;
}

void StafScr::on_started() {
  x = draw_spin_direction(world().random());
  start_sequence(S());
}

void StafScr::on_frame() {
  if (rot)
    spin(object(), world().delta_time(), world().random().range(kMinRate, kMaxRate), x);
}

engine::Sequence StafScr::S() {
  assert(object().children().size() >= 2 && "a staff needs its firing end and a point behind it");
  assert(bols && "a staff needs its fireball template");
  if (object().children().size() < 2 || !bols)
    co_return;

  co_await engine::wait_seconds(world().random().range(kMinPause, kMaxPause));
  for (;;) {
    // The fireball turns with the staff while it aims, so the player sees where it will go.
    engine::Object& ball = world().instantiate(bols);
    ball.set_world_position(object().children()[0]->world_position());
    ball.set_parent(&object(), /*keep_world=*/true);
    if (auto* fire_bool = ball.get<FireBool>())
      fire_bool->sb0();
    rot = false;

    const engine::ObjectHandle held(ball);
    co_await engine::wait_seconds(kAimSeconds);

    // The ball dies with the staff, which ends this sequence too; the handle only guards
    // against anything else having removed it meanwhile.
    if (engine::Object* launched = held.get()) {
      const engine::Vec2 axis =
          object().children()[0]->world_position() - object().children()[1]->world_position();
      const float length = axis.length();
      const engine::Vec2 dir = length > 0 ? axis * (1 / length) : engine::Vec2{};
      if (auto* fire_bool = launched->get<FireBool>())
        fire_bool->sb1(dir);
      // From now on it flies on its own. Without a hazard container it becomes a root object.
      launched->set_parent(world().find("BlockMain"), /*keep_world=*/true);
    }
    rot = true;

    co_await engine::wait_seconds(world().random().range(kMinPause, kMaxPause));
  }
}

}  // namespace po
