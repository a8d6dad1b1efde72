// The executors the system runs its coroutines on.
#pragma once

#include "radude/core/async/executor.hpp"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

namespace radude::async {

// Called on each new thread with the executor's name; names the thread by
// default.
using thread_started_callback = std::function<void(std::string_view name)>;

// Runs every task at once on the enqueueing thread.
class inline_executor final : public executor {
 public:
  inline_executor() : executor("inline_executor") {}
  bool try_enqueue(task& t) override;
  void shutdown() override;
  bool shutdown_requested() const override;

 private:
  std::atomic<bool> shut_down_ = false;
};

// A fixed number of threads serving one first-in, first-out queue.
class thread_pool_executor : public executor {
 public:
  thread_pool_executor(std::string name, std::size_t thread_count, thread_started_callback on_start = {});
  ~thread_pool_executor() override;

  bool try_enqueue(task& t) override;
  void shutdown() override;
  bool shutdown_requested() const override;
  std::size_t thread_count() const { return threads_.size(); }

 private:
  void run();

  mutable std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<task> queue_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

// One thread, so tasks run one at a time in the order they were enqueued.
class worker_thread_executor final : public thread_pool_executor {
 public:
  explicit worker_thread_executor(std::string name = "worker_thread_executor", thread_started_callback on_start = {})
      : thread_pool_executor(std::move(name), 1, std::move(on_start)) {}
};

}  // namespace radude::async
