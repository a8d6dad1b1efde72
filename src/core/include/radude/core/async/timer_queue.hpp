// Timers on one background thread, with their actions run on executors.
#pragma once

#include "radude/core/async/executors.hpp"
#include "radude/core/async/result.hpp"

#include <chrono>
#include <memory>

namespace radude::async {

class timer_queue;

// A scheduled timer; destroying or cancelling it stops further firings.
class timer {
 public:
  struct state;
  timer() = default;
  explicit timer(std::shared_ptr<state> s) : state_(std::move(s)) {}
  timer(timer&&) noexcept = default;
  timer& operator=(timer&& other) noexcept;
  ~timer() { cancel(); }

  void cancel();
  explicit operator bool() const noexcept { return state_ != nullptr; }

 private:
  std::shared_ptr<state> state_;
};

// The thread starts with the first timer and exits after max_idle without
// timers; it is started again on demand.
class timer_queue : public std::enable_shared_from_this<timer_queue> {
 public:
  explicit timer_queue(std::chrono::milliseconds max_idle = std::chrono::seconds(2),
                       thread_started_callback on_start = {});
  ~timer_queue();
  timer_queue(const timer_queue&) = delete;
  timer_queue& operator=(const timer_queue&) = delete;

  // Runs action once on the executor after due.
  timer make_one_shot_timer(std::chrono::milliseconds due, std::shared_ptr<executor> target, task action);
  // Runs action on the executor after due and then every period.
  timer make_timer(std::chrono::milliseconds due, std::chrono::milliseconds period,
                   std::shared_ptr<executor> target, std::function<void()> action);
  // Completes on the executor after due.
  result<void> make_delay_object(std::chrono::milliseconds due, std::shared_ptr<executor> target);

  void shutdown();
  bool thread_running() const;

  struct impl;

 private:
  std::shared_ptr<impl> impl_;
};

}  // namespace radude::async
