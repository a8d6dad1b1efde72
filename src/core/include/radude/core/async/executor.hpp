// Executors: where tasks and resumed coroutines run.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

namespace radude::async {

// Enqueueing on an executor that has been shut down.
class executor_shutdown : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A move-only, type-erased void() callable.
class task {
 public:
  task() = default;
  template <class F>
    requires(!std::is_same_v<std::decay_t<F>, task> && std::is_invocable_v<std::decay_t<F>&>)
  task(F&& f)  // NOLINT: implicit by design
      : impl_(std::make_unique<impl<std::decay_t<F>>>(std::forward<F>(f))) {}

  void operator()() { impl_->run(); }
  explicit operator bool() const noexcept { return impl_ != nullptr; }

 private:
  struct base {
    virtual ~base() = default;
    virtual void run() = 0;
  };
  template <class F>
  struct impl final : base {
    explicit impl(F&& f) : function(std::move(f)) {}
    explicit impl(const F& f) : function(f) {}
    void run() override { function(); }
    F function;
  };
  std::unique_ptr<base> impl_;
};

class executor {
 public:
  explicit executor(std::string name) : name(std::move(name)) {}
  executor(const executor&) = delete;
  executor& operator=(const executor&) = delete;
  virtual ~executor() = default;

  // Takes the task to run it some time later (or at once, for the inline
  // executor); after shutdown() it leaves the task alone and answers false.
  virtual bool try_enqueue(task& t) = 0;
  // As try_enqueue, throwing executor_shutdown when the task is refused.
  void enqueue(task t) {
    if (!try_enqueue(t)) throw executor_shutdown(name + " has been shut down.");
  }
  // Stops accepting tasks; tasks not yet started are dropped.
  virtual void shutdown() = 0;
  virtual bool shutdown_requested() const = 0;

  template <class F>
  void post(F&& f) {
    enqueue(task(std::forward<F>(f)));
  }

  const std::string name;
};

}  // namespace radude::async
