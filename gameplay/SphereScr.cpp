#include "gameplay/SphereScr.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/Animator.h"
#include "engine/AudioSource.h"
#include "engine/ExplosionForce.h"
#include "engine/Object.h"
#include "engine/RigidBody.h"
#include "engine/SpriteFragments.h"
#include "engine/SpriteRenderer.h"
#include "engine/World.h"
#include "gameplay/ArrowScr.h"
#include "gameplay/ButRot.h"
#include "gameplay/CameraShake.h"
#include "gameplay/CotlsMove.h"
#include "gameplay/FireBool.h"
#include "gameplay/GameControll.h"
#include "gameplay/GetHead.h"
#include "gameplay/LampRandom.h"
#include "gameplay/MetlaRotet.h"
#include "gameplay/MoveSkull.h"
#include "gameplay/RotatorCsr.h"
#include "gameplay/StafScr.h"
#include "gameplay/TimerScr.h"
#include "gameplay/ViliScr.h"
#include "gameplay/swordScr.h"
#include "platform/Platform.h"
#include "platform/Vibration.h"
#include "services/PlayGames.h"
#include "state/TagsEnum.h"
#include "state/TagsPrefs.h"

namespace po {

namespace {
// How long the hazard that hit may tumble, and the rest of the play area keeps moving, before
// everything freezes.
constexpr double kFreezeAfter = 0.3;
// How long a death or star effect stays before it is removed.
constexpr double kEffectSeconds = 1.5;
// The knock that replaces the fall of the hazard that hit: a hop up and away from the head,
// world units a second, and a turn the other way, degrees a second. Small enough that it stays
// near the head over the 0.3 s before the freeze, big enough to read as a blow.
constexpr engine::Vec2 kKnock{0.9f, 1.2f};
constexpr float kKnockSpin = 300;

// Removes the first behaviour of each type the object carries, in the order given.
template <class... Motion>
void remove_each(engine::Object& object) {
  (
      [&object] {
        if (auto* b = object.get<Motion>())
          object.remove(*b);
      }(),
      ...);
}

// The motion behaviours of the hazards; DestroObj is not one of them.
void remove_motion(engine::Object& object) {
  remove_each<LampRandom, MoveSkull, MetlaRotet, CotlsMove, ViliScr, swordScr, ArrowScr, StafScr,
              FireBool>(object);
}

void make_static(engine::Object& object) {
  if (auto* body = object.get<engine::RigidBody>())
    body->set_type(engine::BodyType::Static);
}
}  // namespace

void SphereScr::Detect(engine::Object& other) {
  // The pickups (coin, bomb, star, snowflake) are not handled yet; each handler acts only on
  // its own tag, so the hazard handler can come last without seeing them.
  DetectEnemy(other);
}

void SphereScr::DetectEnemy(engine::Object& other) {
  if (other.tag() != name_of(TagsEnum::block) || detect)
    return;

  if (starActive) {
    show_effect(starEffect, other.world_position());
    play(starBoom);
    world().destroy(other);
    return;
  }

  detect = true;
  const engine::Vec2 head_at = tikva ? tikva->world_position() : engine::Vec2{};
  if (world().events_enabled()) {
    world().emit("death", {{"seconds", timerScr ? timerScr->seconds : 0},
                           {"hazard_template", other.name()}});
  }

  if (auto* fragments = tikva ? tikva->get<engine::SpriteFragments>() : nullptr)
    fragments->explode();
  if (auto* force = world().find_first<engine::ExplosionForce>())
    force->explode(head_at);

  if (prefs(world()).get_string(name_of(TagsPrefs::vibr)) == "on") {
    if (auto* vibration = world().services().find<Vibration>())
      vibration->Vibrate();
  }

  if (auto* animator = other.get<engine::Animator>())
    animator->set_bool("crush", true);

  if (const GetHead* heads = GetHead::Find(world())) {
    explo = heads->Get(prefs(world()).get_int(name_of(TagsPrefs::head))).second;
    show_effect(explo, head_at);
  } else {
    debug_log(world()).write(
        "SphereScr: no GetHead on an \"Adds\" object; the death shows no "
        "head effect");
  }

  if (camera)
    camera->add<CameraShake>();
  play(smash);
  DetectDestroyComponent(other);
  start_sequence(Det(engine::ObjectHandle(other), head_at));
  start_sequence(KeepInView(engine::ObjectHandle(other)));
  if (rotatorCsr) {
    rotatorCsr->block = true;
    rotatorCsr->stop = true;
  }
  if (gameControll)
    gameControll->blo = true;
  if (timerScr)
    timerScr->block = true;
  start_sequence(Stop());
  if (butRot)
    butRot->butrteig = true;
  ProgressAchivement(AchieveName::Death, 1);
}

void SphereScr::DetectDestroyComponent(engine::Object& other) {
  remove_motion(other);
}

engine::Sequence SphereScr::Det(engine::ObjectHandle other, engine::Vec2 head_at) {
  // Free of its constraints the hazard tumbles away from the head, as if struck. Its fall is
  // replaced by the knock: a fast hazard kept its speed and left the screen before the freeze.
  engine::Object* hit = other.get();
  if (auto* body = hit ? hit->get<engine::RigidBody>() : nullptr) {
    body->fixed_rotation = false;
    body->freeze_x = false;
    body->freeze_y = false;
    // Straight above the head counts as the right-hand side.
    const float side = hit->world_position().x < head_at.x ? -1.0f : 1.0f;
    body->set_velocity({kKnock.x * side, kKnock.y});
    body->set_angular_velocity(-kKnockSpin * side);
  }
  co_await engine::wait_seconds(kFreezeAfter);
  if (engine::Object* hazard = other.get())
    make_static(*hazard);
}

engine::Sequence SphereScr::KeepInView(engine::ObjectHandle other) {
  // From the frame of the hit on; Stop() ends this with every other sequence here at the
  // freeze, when the hazard is static.
  for (;; co_await engine::next_frame()) {
    engine::Object* hit = other.get();
    if (!hit)
      co_return;
    const auto* sprite = hit->get<engine::SpriteRenderer>();
    if (!sprite)
      co_return;
    // However it is turned, its picture stays within half its diagonal of its centre.
    const engine::Vec2 scale = hit->world_scale();
    const float reach =
        0.5f * engine::Vec2{sprite->size.x * std::abs(scale.x), sprite->size.y * std::abs(scale.y)}
                   .length();
    const engine::Vec2 at = hit->world_position();
    auto keep = [reach](float v, float low, float high) {
      // A hazard larger than the view is centred in it.
      if (high - low < 2 * reach)
        return (low + high) * 0.5f;
      return std::clamp(v, low + reach, high - reach);
    };
    const engine::Vec2 kept{keep(at.x, viewMin.x, viewMax.x), keep(at.y, viewMin.y, viewMax.y)};
    if (kept.x == at.x && kept.y == at.y)
      continue;
    hit->set_world_position(kept);
    // What pushed it against the edge stops there.
    if (auto* body = hit->get<engine::RigidBody>()) {
      engine::Vec2 v = body->velocity();
      if (kept.x != at.x)
        v.x = 0;
      if (kept.y != at.y)
        v.y = 0;
      body->set_velocity(v);
    }
  }
}

engine::Sequence SphereScr::Stop() {
  co_await engine::wait_seconds(kFreezeAfter);
  if (blMain) {
    // A copy: nothing here changes the child list, but the list belongs to the container.
    const std::vector<engine::Object*> falling = blMain->children();
    for (engine::Object* child : falling) {
      make_static(*child);
      remove_motion(*child);
      // A mounted part (an arrow on its bow) freezes with its carrier.
      if (child->children().empty())
        continue;
      engine::Object& mounted = *child->children().front();
      if (!mounted.get<engine::RigidBody>())
        continue;
      make_static(mounted);
      remove_each<ArrowScr>(mounted);
    }
  }
  // Whatever was still waiting here (power-ups, a bomb's coin payments, Det) never happens.
  stop_all_sequences();
}

void SphereScr::ProgressAchivement(AchieveName achivementId, int progress) {
  if (auto* games = world().find_first<PlayGames>())
    games->ProgressAchievement(games->GetAchievements(achivementId), progress);
}

void SphereScr::play(const std::string& clip) {
  auto* source = object().get<engine::AudioSource>();
  if (!source)
    return;
  source->clip = clip;
  source->play();
}

void SphereScr::show_effect(const engine::Template& effect, engine::Vec2 at) {
  if (!effect)
    return;
  engine::Object& copy = world().instantiate(effect);
  copy.set_world_position(at);
  // Only looks: the turn is drawn from the cosmetic source so an effect never changes a run.
  copy.set_world_rotation(world().cosmetic_random().range(0.0f, 360.0f));
  world().destroy(copy, kEffectSeconds);
}

}  // namespace po
