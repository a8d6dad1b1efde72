// Eager coroutine results.
//
// A function returning result<T> is a coroutine that starts at once (or, when
// its first two parameters are executor_tag and an executor, on that
// executor). Its result is consumed once, either by co_await or by the
// blocking get(); exceptions travel with it.
#pragma once

#include "radude/core/async/executor.hpp"

#include <atomic>
#include <coroutine>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <variant>

namespace radude::async {

// Using a result or promise that holds no state.
class empty_result : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// The producer of a result went away without setting it.
class broken_task : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// First parameter of a coroutine that is to start on the executor given as
// its second parameter.
struct executor_tag {};

enum class result_status { idle, value, exception };

template <class T>
class result;
template <class T>
class result_promise;

namespace detail {

struct void_value {};
template <class T>
using stored_t = std::conditional_t<std::is_void_v<T>, void_value, T>;

// The shared state between a result and whatever produces it.
template <class T>
class result_state {
 public:
  template <class... Args>
  void set_value(Args&&... args) {
    outcome_.template emplace<1>(std::forward<Args>(args)...);
  }
  void set_exception(std::exception_ptr error) { outcome_.template emplace<2>(std::move(error)); }

  // Publishes the outcome and resumes the waiting coroutine, if any.
  void complete() {
    const std::uintptr_t previous = waiter_.exchange(done, std::memory_order_acq_rel);
    waiter_.notify_all();
    if (previous > done) std::coroutine_handle<>::from_address(reinterpret_cast<void*>(previous)).resume();
  }

  bool is_ready() const { return waiter_.load(std::memory_order_acquire) == done; }

  // Parks the coroutine; false when the outcome is already there.
  bool park(std::coroutine_handle<> waiter) {
    std::uintptr_t expected = idle;
    return waiter_.compare_exchange_strong(expected, reinterpret_cast<std::uintptr_t>(waiter.address()),
                                           std::memory_order_acq_rel);
  }

  void wait() const {
    for (std::uintptr_t seen = waiter_.load(std::memory_order_acquire); seen != done;
         seen = waiter_.load(std::memory_order_acquire)) {
      waiter_.wait(seen, std::memory_order_acquire);
    }
  }

  result_status status() const {
    if (!is_ready()) return result_status::idle;
    return outcome_.index() == 1 ? result_status::value : result_status::exception;
  }

  T take() {
    if (outcome_.index() == 2) std::rethrow_exception(std::get<2>(outcome_));
    if constexpr (!std::is_void_v<T>) return std::move(std::get<1>(outcome_));
  }

 private:
  static constexpr std::uintptr_t idle = 0;
  static constexpr std::uintptr_t done = 1;
  mutable std::atomic<std::uintptr_t> waiter_{idle};
  std::variant<std::monostate, stored_t<T>, std::exception_ptr> outcome_;
};

template <class T>
using state_ptr = std::shared_ptr<result_state<T>>;

// Suspends until the state is ready; `Consume` decides what resumption yields.
template <class T, bool Consume>
struct state_awaiter {
  state_ptr<T> state;
  bool await_ready() const { return state->is_ready(); }
  bool await_suspend(std::coroutine_handle<> waiter) { return state->park(waiter); }
  decltype(auto) await_resume() {
    if constexpr (Consume) return std::exchange(state, nullptr)->take();
  }
};

// Hands a suspended coroutine to an executor. When the executor refuses the
// task the await fails with executor_shutdown; when it drops the task at
// shutdown without running it, the coroutine is resumed anyway and the await
// fails with broken_task, so nothing waits for it forever.
class executor_hop {
 public:
  explicit executor_hop(std::shared_ptr<executor> target) : target_(std::move(target)) {}

  bool await_ready() const noexcept { return false; }
  bool await_suspend(std::coroutine_handle<> self) {
    auto control = std::make_shared<hop_control>(self, &dropped_);
    task resume{resumption(control)};
    if (!target_->try_enqueue(resume)) {
      control->state = refused;
      throw executor_shutdown(target_->name + " has been shut down.");
    }
    // From here on the coroutine may already run elsewhere: only `control`
    // may be touched, unless the task was dropped before this point.
    if (control->state.exchange(armed) != dropped) return true;
    dropped_ = true;
    return false;
  }
  void await_resume() const {
    if (dropped_) throw broken_task("executor - the task was dropped at shutdown.");
  }

 private:
  enum : int { pending, armed, dropped, refused };

  struct hop_control {
    hop_control(std::coroutine_handle<> self, bool* dropped_flag) : self(self), dropped_flag(dropped_flag) {}
    std::coroutine_handle<> self;
    bool* dropped_flag;
    std::atomic<int> state = pending;
  };

  class resumption {
   public:
    explicit resumption(std::shared_ptr<hop_control> control) : control_(std::move(control)) {}
    resumption(resumption&&) noexcept = default;
    resumption& operator=(resumption&&) = delete;
    ~resumption() {
      if (!control_) return;  // ran, or moved from
      // Dropped: resume with the failure, unless await_suspend is still
      // deciding (it then sees `dropped`) or the task was refused.
      if (control_->state.exchange(dropped) != armed) return;
      *control_->dropped_flag = true;
      control_->self.resume();
    }
    void operator()() { std::exchange(control_, nullptr)->self.resume(); }

   private:
    std::shared_ptr<hop_control> control_;
  };

  std::shared_ptr<executor> target_;
  bool dropped_ = false;
};

// Starts the coroutine on the executor named by its parameters, or at once.
struct start_on_executor {
  std::shared_ptr<executor> target;
  std::optional<executor_hop> hop = target ? std::optional<executor_hop>(std::in_place, target) : std::nullopt;

  bool await_ready() const noexcept { return !hop; }
  bool await_suspend(std::coroutine_handle<> self) { return hop->await_suspend(self); }
  void await_resume() const {
    if (hop) hop->await_resume();
  }
};

template <class T>
struct promise_base {
  promise_base() = default;
  template <class E, class... Args>
  promise_base(executor_tag, const std::shared_ptr<E>& target, const Args&...) : target(require(target)) {}
  template <class Object, class E, class... Args>
    requires(!std::is_same_v<std::decay_t<Object>, executor_tag>)
  promise_base(const Object&, executor_tag, const std::shared_ptr<E>& target, const Args&...)
      : target(require(target)) {}

  static std::shared_ptr<executor> require(std::shared_ptr<executor> target) {
    if (!target) throw std::invalid_argument("executor_tag - given executor is null.");
    return target;
  }

  result<T> get_return_object();
  start_on_executor initial_suspend() noexcept { return {std::move(target)}; }

  struct final_awaiter {
    bool await_ready() const noexcept { return false; }
    template <class Promise>
    void await_suspend(std::coroutine_handle<Promise> self) noexcept {
      // The frame goes first; then whoever waits is resumed.
      state_ptr<T> finished = std::move(self.promise().state);
      self.destroy();
      finished->complete();
    }
    void await_resume() const noexcept {}
  };
  final_awaiter final_suspend() noexcept { return {}; }
  void unhandled_exception() { state->set_exception(std::current_exception()); }

  state_ptr<T> state = std::make_shared<result_state<T>>();
  std::shared_ptr<executor> target;
};

template <class T>
struct result_coroutine_promise : promise_base<T> {
  using promise_base<T>::promise_base;
  template <class U = T>
  void return_value(U&& value) {
    this->state->set_value(std::forward<U>(value));
  }
};

template <>
struct result_coroutine_promise<void> : promise_base<void> {
  using promise_base<void>::promise_base;
  void return_void() { state->set_value(); }
};

}  // namespace detail

template <class T>
class result {
 public:
  using promise_type = detail::result_coroutine_promise<T>;

  result() = default;
  result(result&&) noexcept = default;
  result& operator=(result&&) noexcept = default;

  explicit operator bool() const noexcept { return state_ != nullptr; }
  result_status status() const { return require("status").status(); }
  // Blocks until the outcome is there, without consuming it.
  void wait() const { require("wait").wait(); }
  // Blocks, then returns the value or throws the exception; the result is
  // empty afterwards.
  T get() {
    require("get").wait();
    return std::exchange(state_, nullptr)->take();
  }

  // Consumes the result; resumes with its value or exception.
  auto operator co_await() {
    require("operator co_await()");
    return detail::state_awaiter<T, true>{std::exchange(state_, nullptr)};
  }
  // Waits for the outcome without consuming it.
  auto resolve() const { return detail::state_awaiter<T, false>{require_ptr("resolve()")}; }

 private:
  friend struct detail::promise_base<T>;
  friend class result_promise<T>;
  explicit result(detail::state_ptr<T> state) : state_(std::move(state)) {}

  const detail::state_ptr<T>& require_ptr(const char* operation) const {
    if (!state_) throw empty_result(std::string("result::") + operation + " - result is empty.");
    return state_;
  }
  detail::result_state<T>& require(const char* operation) const { return *require_ptr(operation); }

  detail::state_ptr<T> state_;
};

template <class T>
result<T> detail::promise_base<T>::get_return_object() {
  return result<T>(state);
}

// The producing side of a result that is not a coroutine's.
template <class T>
class result_promise {
 public:
  result_promise() : state_(std::make_shared<detail::result_state<T>>()) {}
  result_promise(result_promise&&) noexcept = default;
  result_promise& operator=(result_promise&& other) noexcept {
    if (this != &other) {
      break_promise();
      state_ = std::move(other.state_);
      retrieved_ = other.retrieved_;
    }
    return *this;
  }
  ~result_promise() { break_promise(); }

  explicit operator bool() const noexcept { return state_ != nullptr; }

  result<T> get_result() {
    if (!state_) throw empty_result("result_promise::get_result() - empty result_promise.");
    if (retrieved_) throw empty_result("result_promise::get_result() - result was already retrieved.");
    retrieved_ = true;
    return result<T>(state_);
  }

  template <class... Args>
  void set_result(Args&&... args) {
    if (!state_) throw empty_result("result_promise::set_result() - empty result_promise.");
    auto state = std::move(state_);
    state->set_value(std::forward<Args>(args)...);
    state->complete();
  }

  void set_exception(std::exception_ptr error) {
    if (!state_) throw empty_result("result_promise::set_exception() - empty result_promise.");
    auto state = std::move(state_);
    state->set_exception(std::move(error));
    state->complete();
  }

 private:
  void break_promise() {
    if (!state_) return;
    auto state = std::move(state_);
    state->set_exception(std::make_exception_ptr(broken_task("result_promise - the promise was dropped.")));
    state->complete();
  }

  detail::state_ptr<T> state_;
  bool retrieved_ = false;
};

template <class T, class... Args>
result<T> make_ready_result(Args&&... args) {
  result_promise<T> promise;
  auto ready = promise.get_result();
  promise.set_result(std::forward<Args>(args)...);
  return ready;
}

template <class T>
result<T> make_exceptional_result(std::exception_ptr error) {
  result_promise<T> promise;
  auto failed = promise.get_result();
  promise.set_exception(std::move(error));
  return failed;
}

// Runs f on the executor; its return value or exception becomes the result.
template <class F>
auto submit(executor& target, F&& f) -> result<std::invoke_result_t<std::decay_t<F>&>> {
  using R = std::invoke_result_t<std::decay_t<F>&>;
  result_promise<R> promise;
  auto submitted = promise.get_result();
  target.enqueue([promise = std::move(promise), f = std::forward<F>(f)]() mutable {
    try {
      if constexpr (std::is_void_v<R>) {
        f();
        promise.set_result();
      } else {
        promise.set_result(f());
      }
    } catch (...) {
      promise.set_exception(std::current_exception());
    }
  });
  return submitted;
}

// co_await resume_on(executor): continues the coroutine on that executor.
// Fails with executor_shutdown when the executor no longer takes tasks, and
// with broken_task when it drops this one at shutdown.
struct resume_on : detail::executor_hop {
  explicit resume_on(std::shared_ptr<executor> target) : detail::executor_hop(require(std::move(target))) {}

 private:
  static std::shared_ptr<executor> require(std::shared_ptr<executor> target) {
    if (!target) throw std::invalid_argument("resume_on - given executor is null.");
    return target;
  }
};

}  // namespace radude::async
