#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "engine/System.h"
#include "platform/AdService.h"

namespace po {

class LocalAdService;

// An advertisement of a service that runs inside the game (LocalAdService). The service decides
// when its load ends and how a showing goes, through the steps below; each step changes the
// state at once and queues its event for the service's next delivery.
class LocalRewardedAd final : public RewardedAd,
                              public std::enable_shared_from_this<LocalRewardedAd> {
 public:
  enum class State { kCreated, kLoading, kLoaded, kLoadFailed, kShowing, kUsed, kDestroyed };

  LocalRewardedAd(LocalAdService& service, std::string ad_unit_id)
      : RewardedAd(std::move(ad_unit_id)), service_(service) {}

  void Load() override;
  bool IsLoaded() const override { return state_ == State::kLoaded; }
  void Show() override;
  void Destroy() override;
  State state() const { return state_; }

  // The service's steps. Each does nothing unless the advertisement is in the state it follows
  // from (loading for the first two, showing for the rest).
  void complete_load();
  void fail_load(const std::string& message);
  void open();
  // Back to loaded: a showing that failed used nothing up.
  void fail_show(const std::string& message);
  void earn(const AdReward& reward);
  void close();

 private:
  // Queues `raise` (with this advertisement's listeners) unless it is destroyed by delivery.
  void post(std::function<void(const RewardedAdEvents&, RewardedAd&)> raise);

  LocalAdService& service_;
  State state_ = State::kCreated;
};

// An ad service inside the game: its advertisements' events wait in a queue that the frame
// empties in its input phase (the service is a system of the world), so every event reaches
// the game on the main thread, during a frame, in the order it happened. An event queued in a
// frame (by the game, or by the service's own step) waits for the next frame's delivery.
class LocalAdService : public AdService, public engine::System {
 public:
  void Initialize(std::function<void()> done) override;
  std::shared_ptr<RewardedAd> CreateRewardedAd(const std::string& ad_unit_id) override;
  // Delivers what was queued before this frame, after moving the service on by one frame.
  void input_phase(engine::World& world) override;

  // Queues `event` for the next delivery.
  void post(std::function<void()> event) { queue_.push_back(std::move(event)); }
  // Delivers every event queued so far, in order.
  void deliver();
  bool has_pending_events() const { return !queue_.empty(); }

 protected:
  friend class LocalRewardedAd;
  // What the service does when one of its advertisements starts loading or is shown.
  virtual void on_load(LocalRewardedAd& ad) = 0;
  virtual void on_show(LocalRewardedAd& ad) = 0;
  // Once a frame, before the delivery.
  virtual void advance(engine::World&) {}

 private:
  std::deque<std::function<void()>> queue_;
};

}  // namespace po
