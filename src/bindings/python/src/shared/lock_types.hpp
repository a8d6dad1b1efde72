#pragma once
// Guarded native values handed to Python: `SharedMutex` pairs the value with
// the Python object that stands for it and the value's lock; `WriteLocked`
// takes that lock for the body of a `with` statement and releases it on
// exit, or when it is dropped while still entered.

#include <pybind11/pybind11.h>

#include <memory>
#include <optional>
#include <utility>

namespace radude::py {

/// A lock without its type: exclusive acquire and release on a context.
struct LockOps {
    void (*acquire)(void* context);
    void (*release)(void* context);
};

struct Lock {
    void* context = nullptr;
    const LockOps* ops = nullptr;

    void acquire() const { ops->acquire(context); }
    void release() const { ops->release(context); }
};

/// What the guarded value references, for the cycle collector.
struct GcHooks {
    int (*traverse)(PyObject* owner, visitproc visit, void* arg);
    void (*clear)(PyObject* owner);
};

class SharedMutexPtr {
public:
    SharedMutexPtr(std::shared_ptr<void> data, pybind11::object owner, Lock lock, const GcHooks* hooks = nullptr)
        : data_(std::move(data)), owner_(std::move(owner)), lock_(lock), hooks_(hooks) {}
    SharedMutexPtr(const SharedMutexPtr&) = default;
    SharedMutexPtr(SharedMutexPtr&&) noexcept = default;
    SharedMutexPtr& operator=(const SharedMutexPtr&) = default;
    SharedMutexPtr& operator=(SharedMutexPtr&&) noexcept = default;
    ~SharedMutexPtr() {
        // The owner goes before the value it may hold the last use of.
        owner_ = pybind11::object();
        data_.reset();
    }

    const std::shared_ptr<void>& data() const noexcept { return data_; }
    const pybind11::object& owner() const noexcept { return owner_; }
    const Lock& lock() const noexcept { return lock_; }

    int traverse(visitproc visit, void* arg) const;
    void clear();

private:
    std::shared_ptr<void> data_;
    pybind11::object owner_;
    Lock lock_;
    const GcHooks* hooks_ = nullptr;
};

class WriteLocked {
public:
    WriteLocked(pybind11::object owner, Lock lock) : owner_(std::move(owner)), lock_(lock) {}
    WriteLocked(const WriteLocked&) = delete;
    WriteLocked& operator=(const WriteLocked&) = delete;
    WriteLocked(WriteLocked&& other) noexcept
        : owner_(std::move(other.owner_)), lock_(other.lock_), guard_(std::exchange(other.guard_, std::nullopt)) {}
    WriteLocked& operator=(WriteLocked&&) = delete;
    ~WriteLocked() {
        reset();
        owner_ = pybind11::object();
    }

    /// Takes the lock unless already entered; gives the guarded data's object.
    pybind11::object enter();
    /// Releases the lock when held; nothing when not entered.
    void reset();

private:
    struct Guard {
        pybind11::object data;
        bool held = false;
    };
    pybind11::object owner_;
    Lock lock_;
    std::optional<Guard> guard_;
};

/// Registers the covariant type variable `U`, `WriteLocked` and `SharedMutex` on the module.
void bind_lock_types(pybind11::module_& module);

}  // namespace radude::py
