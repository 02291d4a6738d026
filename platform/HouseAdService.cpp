/*
 * Plays out advertisements inside the game: a load is a timer, and a showing is a HouseAdScreen
 * with a countdown. advance moves one clock, now_, by the world's delta time and drives the rest
 * from it: due loads finish or fail, then the showing counts down, earns and closes. One showing
 * runs at a time, and the world is held from on_show until the close is delivered.
 */
#include "platform/HouseAdService.h"

#include <algorithm>

#include "engine/Input.h"
#include "engine/World.h"

namespace po {

HouseAdService::HouseAdService(engine::World& world, DebugLog& log, HouseAdMode mode)
    : world_(world), log_(log), mode_(mode) {}

void HouseAdService::on_load(LocalRewardedAd& ad) {
  const double seconds = mode_ == HouseAdMode::kSlow ? kSlowLoadSeconds : kLoadSeconds;
  // Kept as a weak reference, so a waiting load does not keep a dropped advertisement alive.
  loading_.push_back({ad.shared_from_this(), now_ + seconds});
}

void HouseAdService::on_show(LocalRewardedAd& ad) {
  if (mode_ == HouseAdMode::kFailShow || showing_) {
    ad.fail_show(showing_ ? "another advertisement is showing"
                          : "the house advertisement cannot be shown (--ads fail-show)");
    return;
  }
  // A strong reference: the advertisement lives at least until close_showing lets it go.
  showing_ = ad.shared_from_this();
  screen_.emplace(world_, promotion_ ? promotion_() : HouseAdPromotion{},
                  [this] { close_showing(); });
  screen_->show_countdown(kCountdownSeconds, kCountdownSeconds);
  screen_->animate(0);
  shown_at_ = now_;
  earned_at_.reset();
  world_.set_held(true);
  ad.open();
}

void HouseAdService::advance(engine::World& world) {
  now_ += world.delta_time();
  // Loads end in the order they are due; one may be destroyed before.
  for (Loading& l : loading_) {
    if (l.due > now_ + 1e-9)
      continue;
    if (auto ad = l.ad.lock()) {
      if (mode_ == HouseAdMode::kFailLoad) {
        log_.write("HouseAdService: the advertisement " + ad->ad_unit_id() +
                   " did not load (--ads fail-load)");
        ad->fail_load("no advertisement to load (--ads fail-load)");
      } else {
        ad->complete_load();
      }
    }
    // Emptied so that the erase below removes finished loads along with dropped ones.
    l.ad.reset();
  }
  std::erase_if(loading_, [](const Loading& l) { return l.ad.expired(); });

  if (!showing_)
    return;
  // A scene load (or anything else) that took the screen away ends the showing as a close.
  if (!screen_ || !screen_->open()) {
    close_showing();
    return;
  }
  const engine::Input& input = world.input();
  // Checked before the countdown, so leaving on the very frame the time runs out earns nothing.
  if (input.key_went_down(engine::Key::Escape) || input.key_went_down(engine::Key::PadEast)) {
    close_showing();
    return;
  }
  screen_->animate(now_ - shown_at_);
  const double left = kCountdownSeconds - (now_ - shown_at_);
  if (!earned_at_) {
    if (left > 1e-9) {
      screen_->show_countdown(left, kCountdownSeconds);
      return;
    }
    // Marks the reward as given, so later frames skip the countdown and only wait out
    // kEarnedSeconds.
    earned_at_ = now_;
    screen_->show_earned();
    showing_->earn({"Reward", 1});
    return;
  }
  if (now_ - *earned_at_ >= kEarnedSeconds - 1e-9)
    close_showing();
}

void HouseAdService::close_showing() {
  if (!showing_)
    return;
  if (screen_)
    screen_->close();
  screen_.reset();
  // Taken out of showing_ before ad->close(), so a repeated close returns at the top.
  std::shared_ptr<LocalRewardedAd> ad = std::move(showing_);
  showing_.reset();
  // The game moves again only once it hears the close, in the same delivery.
  post([this] { world_.set_held(false); });
  ad->close();
}

}  // namespace po
