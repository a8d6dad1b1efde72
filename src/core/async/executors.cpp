#include "radude/core/async/executors.hpp"

#include "radude/core/platform/threads.hpp"

namespace radude::async {

bool inline_executor::try_enqueue(task& t) {
  if (shut_down_) return false;
  task now = std::move(t);
  now();
  return true;
}

void inline_executor::shutdown() { shut_down_ = true; }
bool inline_executor::shutdown_requested() const { return shut_down_; }

thread_pool_executor::thread_pool_executor(std::string name, std::size_t thread_count,
                                           thread_started_callback on_start)
    : executor(std::move(name)) {
  threads_.reserve(thread_count);
  for (std::size_t i = 0; i < thread_count; ++i) {
    threads_.emplace_back([this, on_start] {
      if (on_start) {
        on_start(this->name);
      } else {
        set_thread_name(this->name);
      }
      run();
    });
  }
}

thread_pool_executor::~thread_pool_executor() { shutdown(); }

bool thread_pool_executor::try_enqueue(task& t) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return false;
    queue_.push_back(std::move(t));
  }
  ready_.notify_one();
  return true;
}

void thread_pool_executor::run() {
  for (;;) {
    task next;
    {
      std::unique_lock lock(mutex_);
      ready_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
      if (stopping_) return;
      next = std::move(queue_.front());
      queue_.pop_front();
    }
    next();
  }
}

void thread_pool_executor::shutdown() {
  std::deque<task> dropped;
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    stopping_ = true;
    dropped.swap(queue_);
  }
  ready_.notify_all();
  for (auto& thread : threads_) {
    if (thread.get_id() == std::this_thread::get_id()) {
      thread.detach();  // shut down from one of its own tasks
    } else if (thread.joinable()) {
      thread.join();
    }
  }
  // Dropped tasks are destroyed outside the lock: a dropped promise breaks
  // its result, which may resume a waiter.
}

bool thread_pool_executor::shutdown_requested() const {
  std::lock_guard lock(mutex_);
  return stopping_;
}

}  // namespace radude::async
