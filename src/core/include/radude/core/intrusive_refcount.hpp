#pragma once
// Intrusive reference counting: the count lives inside the object, a handle
// is one pointer wide, and the last release deletes the object through its
// virtual destructor.

#include <atomic>
#include <cstdint>
#include <type_traits>
#include <utility>

#include <radude/core/contracts.hpp>

namespace radude {

class AtomicIntrusiveBase {
public:
  virtual ~AtomicIntrusiveBase() = default;

  const AtomicIntrusiveBase& inc_ref() const noexcept {
    count_.fetch_add(1, std::memory_order_relaxed);
    return *this;
  }

  // True when this released the last reference: the caller destroys the object.
  bool dec_ref() const noexcept {
    const std::int64_t previous = count_.fetch_sub(1, std::memory_order_release);
    if (previous == 0) [[unlikely]]
      detail::contract_fail("Precondition failed: count != 0", std::source_location::current(),
                            std::string_view("Reference counter underflow!"));
    if (previous == 1) {
      std::atomic_thread_fence(std::memory_order_acquire);
      return true;
    }
    return false;
  }

  // A hint only while other threads hold references.
  std::int64_t use_count() const noexcept { return count_.load(std::memory_order_relaxed); }

protected:
  AtomicIntrusiveBase() noexcept = default;
  AtomicIntrusiveBase(const AtomicIntrusiveBase&) noexcept {}
  AtomicIntrusiveBase& operator=(const AtomicIntrusiveBase&) noexcept { return *this; }

private:
  mutable std::atomic<std::int64_t> count_{1};
};

namespace detail {

// The handle shared by Ref and OptionalRef; Derived supplies the checked get.
template <typename T>
class RefBase {
public:
  using element_type = T;

  RefBase() noexcept = default;
  explicit RefBase(T* ptr) noexcept : ptr_(ptr) {
    if (ptr_) ptr_->inc_ref();
  }
  explicit RefBase(T& ref) noexcept : ptr_(&ref) { ptr_->inc_ref(); }
  RefBase(const RefBase& other) noexcept : RefBase(other.ptr_) {}
  RefBase(RefBase&& other) noexcept : ptr_(std::exchange(other.ptr_, nullptr)) {}
  template <typename U>
    requires std::is_convertible_v<U*, T*>
  RefBase(const RefBase<U>& other) noexcept : RefBase(other.raw()) {}
  template <typename U>
    requires std::is_convertible_v<U*, T*>
  RefBase(RefBase<U>&& other) noexcept : ptr_(other.release()) {}
  ~RefBase() { reset(); }

  RefBase& operator=(const RefBase& other) noexcept {
    if (ptr_ != other.ptr_) {
      reset();
      ptr_ = other.ptr_;
      if (ptr_) ptr_->inc_ref();
    }
    return *this;
  }
  RefBase& operator=(RefBase&& other) noexcept {
    if (ptr_ != other.ptr_) {
      reset();
      ptr_ = std::exchange(other.ptr_, nullptr);
    }
    return *this;
  }

  void reset() noexcept {
    if (T* ptr = std::exchange(ptr_, nullptr); ptr && ptr->dec_ref()) delete ptr;
  }

  // Hands the reference to the caller; the count is not touched.
  [[nodiscard]] T* release() noexcept { return std::exchange(ptr_, nullptr); }

  T* raw() const noexcept { return ptr_; }
  T* operator->() const noexcept { return ptr_; }
  T& operator*() const noexcept { return *ptr_; }

  friend bool operator==(const RefBase& a, const RefBase& b) noexcept { return a.ptr_ == b.ptr_; }

protected:
  struct AdoptTag {};
  RefBase(AdoptTag, T* ptr) noexcept : ptr_(ptr) {}

  T* ptr_ = nullptr;
};

}  // namespace detail

// An owning handle that is empty only after being moved from or released.
template <typename T>
class Ref : public detail::RefBase<T> {
  using Base = detail::RefBase<T>;

public:
  using Base::Base;
  Ref(const Ref&) noexcept = default;
  Ref(Ref&&) noexcept = default;
  Ref& operator=(const Ref&) noexcept = default;
  Ref& operator=(Ref&&) noexcept = default;

  // Takes over the creator's reference of a freshly made object.
  static Ref adopt(T* ptr) noexcept { return Ref(typename Base::AdoptTag{}, ptr); }

  T* get() const noexcept { return this->ptr_; }

private:
  Ref(typename Base::AdoptTag tag, T* ptr) noexcept : Base(tag, ptr) {}
};

// An owning handle for which being empty is a normal state.
template <typename T>
class OptionalRef : public detail::RefBase<T> {
  using Base = detail::RefBase<T>;

public:
  using Base::Base;
  OptionalRef(const OptionalRef&) noexcept = default;
  OptionalRef(OptionalRef&&) noexcept = default;
  OptionalRef& operator=(const OptionalRef&) noexcept = default;
  OptionalRef& operator=(OptionalRef&&) noexcept = default;

  static OptionalRef adopt(T* ptr) noexcept { return OptionalRef(typename Base::AdoptTag{}, ptr); }

  bool has_value() const noexcept { return this->ptr_ != nullptr; }
  explicit operator bool() const noexcept { return has_value(); }

  T& get() const {
    RADUDE_POSTCONDITION(has_value());
    return *this->ptr_;
  }

private:
  OptionalRef(typename Base::AdoptTag tag, T* ptr) noexcept : Base(tag, ptr) {}
};

}  // namespace radude
