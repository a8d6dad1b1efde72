#include "radude/core/async/timer_queue.hpp"

#include "radude/core/platform/threads.hpp"

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/post.hpp>
#include <asio/steady_timer.hpp>

#include <mutex>
#include <optional>
#include <thread>

namespace radude::async {

struct timer_queue::impl {
  impl(std::chrono::milliseconds max_idle, thread_started_callback on_start)
      : max_idle(max_idle), on_start(std::move(on_start)) {}

  void add(const std::shared_ptr<timer::state>& timer, std::chrono::milliseconds due);
  void arm(const std::shared_ptr<timer::state>& timer, std::chrono::milliseconds due);
  void fired(const std::shared_ptr<timer::state>& timer, const std::error_code& error);
  void finished();
  void run();
  void shutdown();

  asio::io_context io;
  asio::steady_timer idle_timer{io};
  std::optional<asio::executor_work_guard<asio::io_context::executor_type>> keep_running;
  std::mutex mutex;
  std::thread thread;
  bool running = false;
  bool shut_down = false;
  std::size_t active = 0;
  const std::chrono::milliseconds max_idle;
  const thread_started_callback on_start;
};

struct timer::state {
  std::weak_ptr<timer_queue::impl> alive;
  std::shared_ptr<executor> target;
  task once;                    // one-shot action
  std::function<void()> every;  // periodic action
  std::chrono::milliseconds period{0};
  std::atomic<bool> cancelled = false;
  // Owned by the pending wait, so it never outlives the I/O context; used on
  // the queue's thread only.
  std::weak_ptr<asio::steady_timer> wait;
};

timer& timer::operator=(timer&& other) noexcept {
  if (this != &other) {
    cancel();
    state_ = std::move(other.state_);
  }
  return *this;
}

void timer::cancel() {
  if (!state_) return;
  state_->cancelled = true;
  if (auto owner = state_->alive.lock()) {
    asio::post(owner->io, [s = state_] {
      if (auto wait = s->wait.lock()) wait->cancel();
    });
  }
  state_.reset();
}

void timer_queue::impl::add(const std::shared_ptr<timer::state>& timer, std::chrono::milliseconds due) {
  std::lock_guard lock(mutex);
  if (shut_down) throw executor_shutdown("timer_queue has been shut down.");
  ++active;
  if (!keep_running) keep_running.emplace(io.get_executor());
  if (!running) {
    if (thread.joinable()) thread.join();  // an idle thread on its way out
    io.restart();
    running = true;
    thread = std::thread([this] { run(); });
  }
  asio::post(io, [this, timer, due] { arm(timer, due); });
}

void timer_queue::impl::arm(const std::shared_ptr<timer::state>& timer, std::chrono::milliseconds due) {
  auto wait = timer->wait.lock();
  if (!wait) {
    wait = std::make_shared<asio::steady_timer>(io);
    timer->wait = wait;
  }
  wait->expires_after(due);
  wait->async_wait([this, timer, wait](const std::error_code& error) { fired(timer, error); });
}

void timer_queue::impl::fired(const std::shared_ptr<timer::state>& timer, const std::error_code& error) {
  if (error || timer->cancelled) {
    finished();
    return;
  }
  try {
    if (timer->every) {
      timer->target->enqueue([action = timer->every] { action(); });
    } else {
      timer->target->enqueue(std::move(timer->once));
    }
  } catch (const executor_shutdown&) {
    timer->cancelled = true;  // nowhere left to run it
  }
  if (timer->every && !timer->cancelled) {
    arm(timer, timer->period);
  } else {
    finished();
  }
}

void timer_queue::impl::finished() {
  std::lock_guard lock(mutex);
  if (--active != 0) return;
  idle_timer.expires_after(max_idle);
  idle_timer.async_wait([this](const std::error_code& error) {
    if (error) return;
    std::lock_guard lock(mutex);
    if (active == 0) keep_running.reset();
  });
}

void timer_queue::impl::run() {
  if (on_start) {
    on_start("timer_queue");
  } else {
    set_thread_name("timer_queue");
  }
  for (;;) {
    io.run();
    std::lock_guard lock(mutex);
    if (!keep_running || shut_down) {
      running = false;
      return;
    }
    io.restart();
  }
}

void timer_queue::impl::shutdown() {
  {
    std::lock_guard lock(mutex);
    if (shut_down) return;
    shut_down = true;
    keep_running.reset();
  }
  io.stop();
  if (thread.joinable() && thread.get_id() != std::this_thread::get_id()) thread.join();
  if (thread.joinable()) thread.detach();
}

timer_queue::timer_queue(std::chrono::milliseconds max_idle, thread_started_callback on_start)
    : impl_(std::make_shared<impl>(max_idle, std::move(on_start))) {}

timer_queue::~timer_queue() { shutdown(); }

void timer_queue::shutdown() { impl_->shutdown(); }

bool timer_queue::thread_running() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->running;
}

namespace {
void require_executor(const std::shared_ptr<executor>& target) {
  if (!target) throw std::invalid_argument("timer_queue - given executor is null.");
}
}  // namespace

timer timer_queue::make_one_shot_timer(std::chrono::milliseconds due, std::shared_ptr<executor> target,
                                       task action) {
  require_executor(target);
  auto state = std::make_shared<timer::state>();
  state->alive = impl_;
  state->target = std::move(target);
  state->once = std::move(action);
  impl_->add(state, due);
  return timer(state);
}

timer timer_queue::make_timer(std::chrono::milliseconds due, std::chrono::milliseconds period,
                              std::shared_ptr<executor> target, std::function<void()> action) {
  require_executor(target);
  auto state = std::make_shared<timer::state>();
  state->alive = impl_;
  state->target = std::move(target);
  state->every = std::move(action);
  state->period = period;
  impl_->add(state, due);
  return timer(state);
}

result<void> timer_queue::make_delay_object(std::chrono::milliseconds due, std::shared_ptr<executor> target) {
  require_executor(target);
  result_promise<void> promise;
  auto delayed = promise.get_result();
  auto state = std::make_shared<timer::state>();
  state->alive = impl_;
  state->target = std::move(target);
  state->once = [promise = std::move(promise)]() mutable { promise.set_result(); };
  impl_->add(state, due);  // not owned by a timer object: never cancelled
  return delayed;
}

}  // namespace radude::async
