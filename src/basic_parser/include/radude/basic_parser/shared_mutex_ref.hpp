#pragma once

// The type-erased reference to the mutex that guards a shared object: the
// mutex and a table of its six lock operations. Text documents are shared the
// same way; this header stands in until their module provides the one
// definition both use.

#include <shared_mutex>
#include <typeinfo>
#include <type_traits>

namespace radude {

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
} // namespace detail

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

} // namespace radude
