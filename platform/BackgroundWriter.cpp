/*
 * Jobs pass from the posting thread to one worker through a queue under a single mutex, and the
 * worker hands back a running count and any error texts. The worker polls while work is recent and
 * sleeps once it has been idle for long.
 */
#include "platform/BackgroundWriter.h"

#include <chrono>
#include <utility>

namespace po {
namespace {

// How often the thread looks for work while writes come, how long it keeps looking without
// finding any, and how many waiting jobs wake it at once.
constexpr std::chrono::milliseconds kLookEvery{5};
constexpr std::chrono::seconds kLookFor{30};
constexpr std::size_t kWakeAt = 64;

}  // namespace

BackgroundWriter::BackgroundWriter() : thread_([this] { run(); }) {}

BackgroundWriter::~BackgroundWriter() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  // The worker returns only once the queue is empty, so the join below also waits for jobs still
  // queued.
  wake_.notify_one();
  thread_.join();
}

void BackgroundWriter::post(std::function<std::string()> job) {
  bool wake = false;
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
    wake = asleep_ || jobs_.size() >= kWakeAt;
  }
  if (wake)
    wake_.notify_one();
}

void BackgroundWriter::wait_idle() {
  std::unique_lock lock(mutex_);
  if (!jobs_.empty())
    wake_.notify_one();
  // A job leaves the queue before it runs, so an empty queue alone could still mean a write in
  // progress.
  idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
}

std::vector<std::string> BackgroundWriter::take_errors() {
  std::lock_guard lock(mutex_);
  return std::exchange(errors_, {});
}

void BackgroundWriter::run() {
  std::unique_lock lock(mutex_);
  auto last_work = std::chrono::steady_clock::now();
  for (;;) {
    const auto has_work = [this] { return stopping_ || !jobs_.empty(); };
    if (std::chrono::steady_clock::now() - last_work < kLookFor) {
      wake_.wait_for(lock, kLookEvery, has_work);
    } else {
      // Set under the lock that the wait releases, so a post either sees the flag and notifies, or
      // its job is already seen by the predicate.
      asleep_ = true;
      wake_.wait(lock, has_work);
      asleep_ = false;
    }
    if (jobs_.empty()) {
      if (stopping_)
        return;  // with every job done
      continue;
    }
    last_work = std::chrono::steady_clock::now();
    std::function<std::string()> job = std::move(jobs_.front());
    jobs_.pop_front();
    busy_ = true;
    // Run unlocked, so a slow write does not hold up a post.
    lock.unlock();
    std::string error = job();
    lock.lock();
    busy_ = false;
    if (!error.empty())
      errors_.push_back(std::move(error));
    // Raised after the error is stored: whoever reads the new count can already collect that job's
    // error.
    jobs_done_.fetch_add(1, std::memory_order_release);
    if (jobs_.empty())
      idle_.notify_all();
  }
}

}  // namespace po
