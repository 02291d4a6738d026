#include "platform/LocalAdService.h"

#include <utility>

namespace po {

void LocalRewardedAd::Load() {
  if (state_ != State::kCreated)
    return;
  state_ = State::kLoading;
  service_.on_load(*this);
}

void LocalRewardedAd::Show() {
  if (state_ != State::kLoaded)
    return;
  state_ = State::kShowing;
  service_.on_show(*this);
}

void LocalRewardedAd::Destroy() {
  state_ = State::kDestroyed;
}

void LocalRewardedAd::complete_load() {
  if (state_ != State::kLoading)
    return;
  state_ = State::kLoaded;
  post([](const RewardedAdEvents& e, RewardedAd& ad) {
    if (e.loaded)
      e.loaded(ad);
  });
}

void LocalRewardedAd::fail_load(const std::string& message) {
  if (state_ != State::kLoading)
    return;
  state_ = State::kLoadFailed;
  post([message](const RewardedAdEvents& e, RewardedAd& ad) {
    if (e.failed_to_load)
      e.failed_to_load(ad, message);
  });
}

void LocalRewardedAd::open() {
  if (state_ != State::kShowing)
    return;
  post([](const RewardedAdEvents& e, RewardedAd& ad) {
    if (e.opening)
      e.opening(ad);
  });
}

void LocalRewardedAd::fail_show(const std::string& message) {
  if (state_ != State::kShowing)
    return;
  state_ = State::kLoaded;
  post([message](const RewardedAdEvents& e, RewardedAd& ad) {
    if (e.failed_to_show)
      e.failed_to_show(ad, message);
  });
}

void LocalRewardedAd::earn(const AdReward& reward) {
  if (state_ != State::kShowing)
    return;
  post([reward](const RewardedAdEvents& e, RewardedAd& ad) {
    if (e.user_earned_reward)
      e.user_earned_reward(ad, reward);
  });
}

void LocalRewardedAd::close() {
  if (state_ != State::kShowing)
    return;
  state_ = State::kUsed;
  post([](const RewardedAdEvents& e, RewardedAd& ad) {
    if (e.closed)
      e.closed(ad);
  });
}

void LocalRewardedAd::post(std::function<void(const RewardedAdEvents&, RewardedAd&)> raise) {
  // The queue keeps the advertisement alive until its event is out, so a handle dropped in
  // between never leaves a listener without its sender.
  service_.post([self = shared_from_this(), raise = std::move(raise)] {
    if (self->state_ != State::kDestroyed)
      raise(self->events(), *self);
  });
}

void LocalAdService::Initialize(std::function<void()> done) {
  if (done)
    post(std::move(done));
}

std::shared_ptr<RewardedAd> LocalAdService::CreateRewardedAd(const std::string& ad_unit_id) {
  return std::make_shared<LocalRewardedAd>(*this, ad_unit_id);
}

void LocalAdService::input_phase(engine::World& world) {
  // What the service does in this frame is told in the next, like every other event: a back
  // key that closes the advertisement must not reach the game in the frame it was pressed.
  std::deque<std::function<void()>> due;
  due.swap(queue_);
  advance(world);
  for (auto& event : due) event();
}

void LocalAdService::deliver() {
  // Only what was queued before this delivery: a handler's own calls queue for the next frame.
  std::deque<std::function<void()>> due;
  due.swap(queue_);
  for (auto& event : due) event();
}

}  // namespace po
