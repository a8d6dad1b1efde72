#pragma once
// A value guarded by a type-erased reference to its mutex, so holders lock it
// without knowing whether the mutex is a no-op or a reader-writer lock.

#include <radude/languageserver.documents/text_document.hpp>

#include <memory>
#include <optional>
#include <shared_mutex>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace radude {

/// A mutex whose operations do nothing, for single-threaded use.
struct noop_mutex {
  void lock() noexcept {}
  void unlock() noexcept {}
  bool try_lock() noexcept { return true; }
  void lock_shared() noexcept {}
  void unlock_shared() noexcept {}
  bool try_lock_shared() noexcept { return true; }
};

struct SharedMutexOps {
  void (*lock)(void*) noexcept;
  void (*unlock)(void*) noexcept;
  bool (*try_lock)(void*) noexcept;
  void (*lock_shared)(void*) noexcept;
  void (*unlock_shared)(void*) noexcept;
  bool (*try_lock_shared)(void*) noexcept;
  const std::type_info* type;
};

namespace detail {
// Lock operations must not throw: an exception from one ends the process.
template <class Mutex>
inline constexpr SharedMutexOps shared_mutex_ops{
    [](void* m) noexcept { static_cast<Mutex*>(m)->lock(); },
    [](void* m) noexcept { static_cast<Mutex*>(m)->unlock(); },
    [](void* m) noexcept { return static_cast<Mutex*>(m)->try_lock(); },
    [](void* m) noexcept { static_cast<Mutex*>(m)->lock_shared(); },
    [](void* m) noexcept { static_cast<Mutex*>(m)->unlock_shared(); },
    [](void* m) noexcept { return static_cast<Mutex*>(m)->try_lock_shared(); },
    &typeid(Mutex),
};
}  // namespace detail

/// A reference to a mutex without its type.
class SharedMutexRef {
public:
  SharedMutexRef() = default;
  template <class Mutex>
    requires(!std::is_same_v<Mutex, SharedMutexRef>)
  explicit SharedMutexRef(Mutex& mutex) : mutex_(&mutex), ops_(&detail::shared_mutex_ops<Mutex>) {}

  void lock() noexcept { ops_->lock(mutex_); }
  void unlock() noexcept { ops_->unlock(mutex_); }
  bool try_lock() noexcept { return ops_->try_lock(mutex_); }
  void lock_shared() noexcept { ops_->lock_shared(mutex_); }
  void unlock_shared() noexcept { ops_->unlock_shared(mutex_); }
  bool try_lock_shared() noexcept { return ops_->try_lock_shared(mutex_); }
  const std::type_info& mutex_type() const noexcept { return *ops_->type; }

private:
  void* mutex_ = nullptr;
  const SharedMutexOps* ops_ = nullptr;
};

/// Holds a lock on a guarded value and releases it when destroyed.
template <class T, bool Shared>
class SharedMutexGuard {
public:
  SharedMutexGuard(T* value, SharedMutexRef* mutex) noexcept : value_(value), mutex_(mutex), owns_(true) {}
  SharedMutexGuard(SharedMutexGuard&& other) noexcept
      : value_(other.value_), mutex_(other.mutex_), owns_(std::exchange(other.owns_, false)) {}
  SharedMutexGuard& operator=(SharedMutexGuard&&) = delete;
  ~SharedMutexGuard() { unlock(); }

  void unlock() noexcept {
    if (!std::exchange(owns_, false)) return;
    if constexpr (Shared)
      mutex_->unlock_shared();
    else
      mutex_->unlock();
  }
  bool owns_lock() const noexcept { return owns_; }
  T& operator*() const noexcept { return *value_; }
  T* operator->() const noexcept { return value_; }

private:
  T* value_;
  SharedMutexRef* mutex_;
  bool owns_;
};

template <class T, class MutexRef>
class SharedMutex;

/// A value followed by the reference to the mutex that guards it.
template <class T>
class SharedMutex<T, SharedMutexRef> {
public:
  using ExclusiveGuard = SharedMutexGuard<T, false>;
  using SharedGuard = SharedMutexGuard<const T, true>;

  template <class... Args>
  explicit SharedMutex(SharedMutexRef mutex, Args&&... args)
      : value_(std::forward<Args>(args)...), mutex_(mutex) {}
  SharedMutex(const SharedMutex&) = delete;
  SharedMutex& operator=(const SharedMutex&) = delete;

  /// The value, without locking.
  T& document() noexcept { return value_; }
  const T& document() const noexcept { return value_; }
  SharedMutexRef& mutex() noexcept { return mutex_; }
  const SharedMutexRef& mutex() const noexcept { return mutex_; }

  ExclusiveGuard lock() noexcept {
    mutex_.lock();
    return ExclusiveGuard(&value_, &mutex_);
  }
  SharedGuard lock_shared() noexcept {
    mutex_.lock_shared();
    return SharedGuard(&value_, &mutex_);
  }
  std::optional<ExclusiveGuard> try_lock() noexcept {
    if (!mutex_.try_lock()) return std::nullopt;
    return std::optional<ExclusiveGuard>(std::in_place, &value_, &mutex_);
  }
  std::optional<SharedGuard> try_lock_shared() noexcept {
    if (!mutex_.try_lock_shared()) return std::nullopt;
    return std::optional<SharedGuard>(std::in_place, &value_, &mutex_);
  }

private:
  T value_;
  SharedMutexRef mutex_;
};

/// A text document together with the mutex its base refers to.
template <class Mutex>
class ProtectedTextDocument : public SharedMutex<TextDocument, SharedMutexRef> {
public:
  template <class... Args>
  explicit ProtectedTextDocument(Args&&... args)
      : SharedMutex<TextDocument, SharedMutexRef>(SharedMutexRef(own_mutex_), std::forward<Args>(args)...) {}

private:
  Mutex own_mutex_;
};

}  // namespace radude
