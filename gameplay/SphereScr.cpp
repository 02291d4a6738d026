#include "gameplay/SphereScr.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/Animator.h"
#include "engine/AudioSource.h"
#include "engine/ExplosionForce.h"
#include "engine/Object.h"
#include "engine/ParticleSystem.h"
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
#include "gameplay/IceWall.h"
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
#include "state/AddMoney.h"
#include "state/Economic.h"
#include "state/PowerUpLevels.h"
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
// A bomb's payments come this far apart, one for each object it destroyed.
constexpr double kBombPaymentStep = 0.5;
// The last second of the star and the snowflake: thinned as a warning.
constexpr double kWarningSeconds = 1.0;
// The star glow's particle budget, full and thinned.
constexpr int kDenseGlow = 1000;
constexpr int kThinGlow = 100;
// The ice wall's frost, thinned: start size and speed.
constexpr float kThinFrost = 0.1f;
// How long the melting ice wall stays after the spawner resumes.
constexpr double kWallLingers = 2.0;
// From the thinning until what the wall holds shatters: half a second before the wall goes,
// so its last trace is seen breaking up.
constexpr float kWallMelts = 2.5f;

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

void SphereScr::on_created() {
  const PreferenceStore& store = prefs(world());
  // An absent level plays as level 1 without a word; a level the shop cannot have stored (bad
  // data) plays as the nearest real one, with one: a negative bomb level would blow up
  // everything.
  bool out_of_range = false;
  auto strength = [&](TagsPrefs key) {
    const int stored = store.get_int(name_of(key));
    if (store.has_key(name_of(key)) && stored != PowerUpLevels::level_of(stored))
      out_of_range = true;
    return PowerUpLevels::strength(stored);
  };
  // The head the play scene shows (SetHead reads the same value as it is made). A head the run
  // wins at 40 s or 80 s becomes the stored choice at once, yet the head on screen stays.
  headWorn_ = store.get_int(name_of(TagsPrefs::head));
  BOMB_LVL = strength(TagsPrefs::bomblvl);
  // The full phase; the thinning second comes after it.
  SNOW_LVL = static_cast<float>(strength(TagsPrefs::snowlvl) - 1);
  STAR_LVL = static_cast<float>(strength(TagsPrefs::starlvl) - 1);
  if (out_of_range) {
    debug_log(world()).write(
        "SphereScr: a stored power-up level is outside 1..20; the nearest level is played");
  }
}

void SphereScr::Detect(engine::Object& other) {
  if (other.pending_destroy())
    return;
  // Each handler acts only on its own tag, so at most one of them acts.
  DetectCoin(other);
  DetectBomb(other);
  DetectStar(other);
  DetectSnow(other);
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
  killer = other.name();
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
    explo = heads->Get(headWorn_).second;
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

// ---- pickups and power-ups ----

// One row of what the three power-up pickups differ in.
struct SphereScr::PowerUp {
  TagsEnum tag;
  const char* kind;  // as the power_up event names it
  engine::Template SphereScr::*effect;
  std::string SphereScr::*clip;
  bool SphereScr::*flag;
  AchieveName achievement;
};

void SphereScr::DetectCoin(engine::Object& other) {
  if (other.tag() != name_of(TagsEnum::coin))
    return;
  if (world().events_enabled())
    world().emit("pickup", {{"template", other.name()}});
  show_effect(coinBom, other.world_position());
  // The upper bound is left out: 5..9, doubled, an even 10..18. No sound of its own: the
  // wallet's coin sound is the coin's.
  pay(world().random().range(Economic::takeCoin1, Economic::takeCoin2 - 1) * 2);
  world().destroy(other);
}

void SphereScr::DetectBomb(engine::Object& other) {
  take_power_up(other, {TagsEnum::bomb, "bomb", &SphereScr::bombEffect, &SphereScr::explou,
                        &SphereScr::bombActive, AchieveName::Bomb});
}

void SphereScr::DetectStar(engine::Object& other) {
  take_power_up(other, {TagsEnum::star, "star", &SphereScr::starEffect, &SphereScr::starSou,
                        &SphereScr::starActive, AchieveName::Star});
}

void SphereScr::DetectSnow(engine::Object& other) {
  take_power_up(other, {TagsEnum::snow, "snow", &SphereScr::snowexplo, &SphereScr::smowSou,
                        &SphereScr::snowActive, AchieveName::Snowflake});
}

void SphereScr::take_power_up(engine::Object& pickup, const PowerUp& kind) {
  if (pickup.tag() != name_of(kind.tag))
    return;
  if (world().events_enabled())
    world().emit("pickup", {{"template", pickup.name()}});
  show_effect(this->*kind.effect, pickup.world_position());
  play(this->*kind.clip);
  // Deferred: the pickup stays in its place among the container's children until the frame
  // ends, so the bomb's chain below meets it and counts it.
  world().destroy(pickup);
  if (!(this->*kind.flag)) {
    this->*kind.flag = true;
    power_up_event(kind.kind, "start");
    switch (kind.tag) {
      case TagsEnum::bomb:
        start_sequence(Bomb(engine::ObjectHandle(pickup)));
        break;
      case TagsEnum::star:
        start_sequence(Star());
        break;
      default:
        start_sequence(Snows());
        break;
    }
  }
  ProgressAchivement(kind.achievement, 1);
}

engine::Sequence SphereScr::Bomb(engine::ObjectHandle pickup) {
  int n = BOMB_LVL;
  double delay = 0;
  if (blMain && n > 0) {
    // A copy: the list is the container's, and destroying changes nothing in it this frame.
    const std::vector<engine::Object*> falling = blMain->children();
    for (engine::Object* child : falling) {
      // Something already going this frame (a coin just taken, a hazard broken on the star)
      // was paid or dealt with once; only the bomb itself is counted in its place.
      if (child->pending_destroy() && child != pickup.get())
        continue;
      if (bombEffect) {
        engine::Object& blast = world().instantiate(bombEffect);
        blast.set_world_position(child->world_position());
        world().destroy(blast, kEffectSeconds);
      }
      world().destroy(*child);
      start_sequence(BombMoney(delay));
      delay += kBombPaymentStep;
      if (--n == 0)
        break;
    }
  }
  bombActive = false;
  power_up_event("bomb", "end");
  co_await engine::next_frame();
}

engine::Sequence SphereScr::BombMoney(double tm) {
  co_await engine::wait_seconds(tm);
  pay(world().random().range(1, BOMB_LVL) * 2);
}

engine::Sequence SphereScr::Star() {
  // The glow is the head's first child; a handle, as the head goes at a death.
  engine::ObjectHandle glow;
  if (tikva && !tikva->children().empty())
    glow = engine::ObjectHandle(*tikva->children().front());
  auto set_glow = [&glow](int max_particles, bool on) {
    engine::Object* o = glow.get();
    if (!o)
      return;
    if (auto* particles = o->get<engine::ParticleSystem>())
      particles->def.max_particles = max_particles;
    o->set_active(on);
  };
  set_glow(kDenseGlow, true);
  co_await engine::wait_seconds(STAR_LVL);
  set_glow(kThinGlow, true);
  power_up_event("star", "thinning");
  co_await engine::wait_seconds(kWarningSeconds);
  starActive = false;
  set_glow(kThinGlow, false);
  power_up_event("star", "end");
}

engine::Sequence SphereScr::Snows() {
  engine::ObjectHandle wall;
  if (icewall) {
    engine::Object& copy = world().instantiate(icewall);
    if (auto* holder = copy.get<IceWall>())
      holder->blMain = blMain;
    wall = engine::ObjectHandle(copy);
  }
  if (gameControll)
    gameControll->blo = true;
  co_await engine::wait_seconds(SNOW_LVL);
  if (engine::Object* copy = wall.get()) {
    if (auto* frost = copy->get<engine::ParticleSystem>()) {
      frost->def.start_size = kThinFrost;
      frost->def.speed_min = kThinFrost;
      frost->def.speed_max = kThinFrost;
    }
    if (auto* holder = copy->get<IceWall>())
      holder->melt(kWallMelts);
  }
  power_up_event("snow", "thinning");
  co_await engine::wait_seconds(kWarningSeconds);
  if (engine::Object* copy = wall.get())
    world().destroy(*copy, kWallLingers);
  // After a death the spawner stays stopped: this may run in the 0.3 s before Stop ends it.
  if (gameControll && !detect) {
    gameControll->blo = false;
    gameControll->Spawn();
  }
  snowActive = false;
  power_up_event("snow", "end");
}

void SphereScr::power_up_event(const char* kind, const char* state) {
  if (world().events_enabled())
    world().emit("power_up", {{"kind", kind}, {"state", state}});
}

void SphereScr::pay(int coins) {
  if (addMoney)
    addMoney->Add(coins);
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
