#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace po {

// A thread of its own that runs file writes one after another, in the order they were posted,
// so that a write never holds up a frame. The poster learns how many have run (cheaply, every
// frame) and collects why any failed, on its own thread: the writes themselves log nothing.
//
// Waking a sleeping thread costs the caller several microseconds, as much as the write itself,
// so a post does not wake it: while writes come, the thread looks for work every few
// milliseconds on its own. After a long while without any it sleeps until the next post wakes
// it. Destruction runs every write posted so far.
class BackgroundWriter {
 public:
  BackgroundWriter();
  ~BackgroundWriter();
  BackgroundWriter(const BackgroundWriter&) = delete;
  BackgroundWriter& operator=(const BackgroundWriter&) = delete;

  // `job` returns why its write failed, empty when it was stored.
  void post(std::function<std::string()> job);

  // Waits until every job posted so far has run; wakes the thread for it at once.
  void wait_idle();

  // How many jobs have run, in the order they came: the writes of the first that many are in
  // the file. Read without the lock, so a frame can ask cheaply.
  std::uint64_t jobs_done() const { return jobs_done_.load(std::memory_order_acquire); }

  // Why the jobs that failed since the last call failed, in their order.
  std::vector<std::string> take_errors();

 private:
  void run();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<std::function<std::string()>> jobs_;
  std::vector<std::string> errors_;
  std::atomic<std::uint64_t> jobs_done_{0};
  bool busy_ = false;
  bool stopping_ = false;
  // The thread waits for a post to wake it.
  bool asleep_ = false;
  // Last, so that it starts once the rest is ready.
  std::thread thread_;
};

}  // namespace po
