#pragma once
// Signals and slots. A signal is a thread-safe list of callbacks called in
// connection order on every emission. The slot list is copied on write: an
// emission takes a counted snapshot under a short lock and calls the slots
// without holding it, so a slot disconnected after the snapshot is still
// called by that emission and a slot connected during it is not.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>
#include <vector>

#include <radude/core/intrusive_refcount.hpp>

namespace radude {
namespace detail {

class BasicSignalState;

class BasicSlotState : public AtomicIntrusiveBase {
public:
  explicit BasicSlotState(std::weak_ptr<BasicSignalState>&& signal_) noexcept : signal(std::move(signal_)) {}

  // True when this call removed the slot from its signal.
  bool disconnect();
  bool connected() const noexcept { return is_connected.load(std::memory_order_acquire); }

  std::weak_ptr<BasicSignalState> signal;
  std::atomic<bool> is_connected{false};
};

template <typename Signature>
class SlotState;

template <typename R, typename... Args>
class SlotState<R(Args...)> : public BasicSlotState {
public:
  using Invoke = R (*)(SlotState* slot, Args... args);
  SlotState(std::weak_ptr<BasicSignalState>&& signal_, Invoke invoke_) noexcept
      : BasicSlotState(std::move(signal_)), invoke(invoke_) {}
  Invoke invoke;
};

}  // namespace detail

// A non-owning handle to the slot being invoked; lets a slot disconnect itself.
class SlotConnectionRef {
public:
  explicit SlotConnectionRef(detail::BasicSlotState* slot) noexcept : slot_(slot) {}
  bool disconnect() { return slot_->disconnect(); }
  bool connected() const noexcept { return slot_->connected(); }

private:
  detail::BasicSlotState* slot_;
};

// The owning handle returned by connecting. Dropping it keeps the slot connected.
class SlotConnection {
public:
  explicit SlotConnection(Ref<detail::BasicSlotState> slot) noexcept : slot_(std::move(slot)) {}
  bool disconnect() { return slot_->disconnect(); }
  bool connected() const noexcept { return slot_->connected(); }

private:
  Ref<detail::BasicSlotState> slot_;
};

namespace detail {

template <typename Signature, typename F>
class SlotCallable;

template <typename R, typename... Args, typename F>
class SlotCallable<R(Args...), F> final : public SlotState<R(Args...)> {
public:
  SlotCallable(std::weak_ptr<BasicSignalState>&& signal_, F&& callable)
      : SlotState<R(Args...)>(std::move(signal_), &call), callable_(std::move(callable)) {}

private:
  static R call(SlotState<R(Args...)>* slot, Args... args) {
    auto& self = static_cast<SlotCallable&>(*slot);
    if constexpr (std::is_invocable_v<F&, SlotConnectionRef, Args...>)
      return self.callable_(SlotConnectionRef(slot), std::forward<Args>(args)...);
    else
      return self.callable_(std::forward<Args>(args)...);
  }

  F callable_;
};

class BasicSignalState : public std::enable_shared_from_this<BasicSignalState> {
public:
  struct SlotVec final : AtomicIntrusiveBase {
    std::vector<Ref<BasicSlotState>> slots;
  };

  // A counted reference to the slot list of one emission.
  struct Snapshot {
    Ref<SlotVec> list;
    const Ref<BasicSlotState>* begin;
    const Ref<BasicSlotState>* end;
  };

  BasicSignalState();
  virtual ~BasicSignalState();

  void connect(Ref<BasicSlotState>&& slot);
  Snapshot snapshot();
  bool disconnect(BasicSlotState* slot);
  void disconnect_all();
  std::uint64_t size() const noexcept { return size_.load(std::memory_order_relaxed); }

private:
  SlotVec& writable_list();

  std::recursive_mutex mutex_;
  Ref<SlotVec> slots_;
  std::atomic<std::uint64_t> size_{0};
};

// Walks a snapshot: the next slot, or null after the last.
struct SlotRange {
  static BasicSlotState* next(BasicSignalState::Snapshot& snapshot) noexcept {
    return snapshot.begin == snapshot.end ? nullptr : (snapshot.begin++)->get();
  }
};

template <typename Signature>
class SignalState final : public BasicSignalState {};

}  // namespace detail

template <typename Signature>
class Signal;

template <typename R, typename... Args>
class Signal<R(Args...)> {
public:
  Signal() : state_(std::make_shared<detail::SignalState<R(Args...)>>()) {}
  Signal(const Signal&) = delete;
  Signal& operator=(const Signal&) = delete;

  // The callable takes the emitted arguments, optionally preceded by a
  // SlotConnectionRef to its own connection.
  template <typename F>
  SlotConnection connect(F&& callable) {
    using Slot = detail::SlotCallable<R(Args...), std::decay_t<F>>;
    std::weak_ptr<detail::BasicSignalState> weak = state_->shared_from_this();
    auto slot = Ref<detail::BasicSlotState>::adopt(new Slot(std::move(weak), std::decay_t<F>(std::forward<F>(callable))));
    SlotConnection connection(slot);
    state_->connect(std::move(slot));
    return connection;
  }

  // Calls every slot of a snapshot, in connection order; an exception thrown
  // by a slot ends the emission and reaches the caller.
  void operator()(Args... args) const {
    auto snapshot = state_->snapshot();
    while (auto* slot = detail::SlotRange::next(snapshot)) {
      auto* typed = static_cast<detail::SlotState<R(Args...)>*>(slot);
      typed->invoke(typed, args...);
    }
  }
  void emit(Args... args) const { (*this)(std::forward<Args>(args)...); }

  void disconnect_all() { state_->disconnect_all(); }
  std::uint64_t size() const noexcept { return state_->size(); }

private:
  std::shared_ptr<detail::SignalState<R(Args...)>> state_;
};

}  // namespace radude
