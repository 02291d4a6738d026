#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

namespace engine {

// A timed sequence: a coroutine owned by a behaviour. Its first step runs at once, when the
// coroutine function is called; after that the world resumes it between frames, in the
// "resumed sequences" phase, once its wait is over.
//
//   engine::Sequence Blink::run() {
//     for (;;) { flip(); co_await engine::wait_seconds(0.3); }
//   }
//   start_sequence(run());
class Sequence {
 public:
  enum class Wait { None, NextFrame, Seconds };

  struct promise_type {
    Wait wait = Wait::None;
    double seconds = 0;      // the wait asked for, until the world turns it into a due time
    bool due_known = false;  // true once the world has set `due` for the current wait
    double due = 0;          // game time at which a Seconds wait is over
    std::int64_t suspended_frame = -1;  // frame on which the coroutine last suspended

    Sequence get_return_object() {
      return Sequence(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_never initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };

  Sequence() = default;
  explicit Sequence(std::coroutine_handle<promise_type> h) : handle_(h) {}
  Sequence(Sequence&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Sequence& operator=(Sequence&& other) noexcept {
    if (this != &other) {
      reset();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Sequence(const Sequence&) = delete;
  Sequence& operator=(const Sequence&) = delete;
  ~Sequence() { reset(); }

  bool done() const { return !handle_ || handle_.done(); }
  promise_type& promise() const { return handle_.promise(); }
  void resume() { handle_.resume(); }
  void reset() {
    if (handle_)
      handle_.destroy();
    handle_ = {};
  }

 private:
  std::coroutine_handle<promise_type> handle_;
};

// Awaitable: resume after `seconds` of game time; a wait of 0 resumes on the next frame.
struct WaitSeconds {
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Sequence::promise_type> h) const noexcept {
    auto& p = h.promise();
    p.wait = seconds > 0 ? Sequence::Wait::Seconds : Sequence::Wait::NextFrame;
    p.seconds = seconds;
    p.due_known = false;
  }
  void await_resume() const noexcept {}
};

// Awaitable: resume on the next frame.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Sequence::promise_type> h) const noexcept {
    h.promise().wait = Sequence::Wait::NextFrame;
    h.promise().due_known = false;
  }
  void await_resume() const noexcept {}
};

inline WaitSeconds wait_seconds(double seconds) {
  return {seconds};
}
inline NextFrame next_frame() {
  return {};
}

}  // namespace engine
