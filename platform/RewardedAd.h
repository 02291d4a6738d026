#pragma once

#include <functional>
#include <string>

namespace po {

class RewardedAd;

// What a watched advertisement says the viewer earned.
struct AdReward {
  std::string type;
  double amount = 0;
};

// The events of one rewarded advertisement. The ad service queues them and raises them on the
// main thread during a frame, never inside a call the game makes; for one showing the reward
// (when earned) comes before the close. Any of them may be left empty.
struct RewardedAdEvents {
  std::function<void(RewardedAd&)> loaded;
  // Its load failed: it never becomes loaded. Told only; nothing is retried.
  std::function<void(RewardedAd&, const std::string& message)> failed_to_load;
  std::function<void(RewardedAd&)> opening;
  std::function<void(RewardedAd&, const std::string& message)> failed_to_show;
  std::function<void(RewardedAd&, const AdReward&)> user_earned_reward;
  std::function<void(RewardedAd&)> closed;
};

// One rewarded advertisement of the ad service, for one ad unit: created, subscribed, loaded,
// shown once, destroyed. Its outcome (reward earned, closed) comes back through the events it
// was subscribed to, never as a result of these calls.
class RewardedAd {
 public:
  virtual ~RewardedAd() = default;
  // Replaces the listeners; events already queued reach the new ones.
  void Subscribe(RewardedAdEvents events) { events_ = std::move(events); }
  // Starts loading; the loaded (or failed-to-load) event comes later, from a frame. A second
  // call while loading or loaded does nothing.
  virtual void Load() {}
  // True only once its load has completed; an advertisement that is not loaded is never shown.
  virtual bool IsLoaded() const = 0;
  // Shows it: the opening event, then, when the viewer earned it, the reward, then the close;
  // or the failed-to-show event. Not loaded: nothing happens.
  virtual void Show() = 0;
  // Lets it go: no event of it is raised after this, and it never loads or shows again.
  virtual void Destroy() {}
  const std::string& ad_unit_id() const { return ad_unit_id_; }

 protected:
  RewardedAd() = default;
  explicit RewardedAd(std::string ad_unit_id) : ad_unit_id_(std::move(ad_unit_id)) {}
  const RewardedAdEvents& events() const { return events_; }

 private:
  std::string ad_unit_id_;
  RewardedAdEvents events_;
};

}  // namespace po
