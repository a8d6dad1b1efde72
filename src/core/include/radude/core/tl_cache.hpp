#pragma once
// Thread-local borrowable caches of scratch objects. A borrow takes the
// first idle object of the calling thread's list (or a new one); nested
// borrows on one thread get distinct objects. Returned objects are reset and
// kept warm; a thread keeps at most five idle objects of a type beyond those
// in use.

#include <atomic>
#include <cstdint>
#include <list>
#include <utility>

#include <radude/core/contracts.hpp>

namespace radude {

namespace detail {
std::uint32_t current_thread_number() noexcept;
}

template <typename T>
struct Borrowable {
  T value{};
  std::atomic<std::int64_t> ref_count{0};
  std::uint32_t owner = detail::current_thread_number();
};

template <typename T>
class TLCache;

// A borrowed object; returned to its cache when the handle ends.
template <typename T>
class Borrowed {
public:
  Borrowed(Borrowed&& other) noexcept : ptr_(std::exchange(other.ptr_, nullptr)) {}
  Borrowed& operator=(Borrowed&& other) noexcept {
    if (this != &other) {
      drop();
      ptr_ = std::exchange(other.ptr_, nullptr);
    }
    return *this;
  }
  Borrowed(const Borrowed&) = delete;
  Borrowed& operator=(const Borrowed&) = delete;
  ~Borrowed() { drop(); }

  T* operator->() const {
    RADUDE_POSTCONDITION(ptr_ != nullptr);
    return &ptr_->value;
  }
  T& operator*() const { return *operator->(); }

private:
  friend class TLCache<T>;
  explicit Borrowed(Borrowable<T>* item) noexcept : ptr_(item) {}
  // The last holder resets the value while the item still counts as
  // borrowed: once the count reaches zero the owner thread may borrow the
  // item again, so a thread other than the owner must not touch it after
  // that (not even to read its owner, as the owner may trim it away).
  void drop() noexcept {
    auto* item = std::exchange(ptr_, nullptr);
    if (item == nullptr) return;
    if (item->ref_count.load(std::memory_order_acquire) == 1) TLCache<T>::reset(item->value);
    const bool on_owner = item->owner == detail::current_thread_number();
    if (item->ref_count.fetch_sub(1) == 1 && on_owner) TLCache<T>::release(*item);
  }

  Borrowable<T>* ptr_;
};

template <typename T>
class TLCache {
public:
  static Borrowed<T> borrow() {
    auto& items = thread_items();
    for (auto& item : items) {
      if (item.ref_count.load(std::memory_order_acquire) == 0) {
        item.ref_count.fetch_add(1);
        return Borrowed<T>(&item);
      }
    }
    auto& item = items.emplace_back();
    item.ref_count.fetch_add(1);
    return Borrowed<T>(&item);
  }

  // Called on the owner thread when an item's last borrow ends; its value
  // was already reset by the handle. Trims the thread's idle items.
  static void release(Borrowable<T>& item) {
    RADUDE_PRECONDITION(item.ref_count == 0);
    if (item.owner != detail::current_thread_number()) return;  // its owner reuses it later
    auto& items = thread_items();
    if (items.size() < keep + 1) return;
    auto it = items.begin();
    std::advance(it, keep);
    while (it != items.end()) {
      if (it->ref_count.load(std::memory_order_acquire) == 0)
        it = items.erase(it);
      else
        ++it;
    }
  }

  // The calling thread's items, in list order (for inspection).
  static const std::list<Borrowable<T>>& items() { return thread_items(); }

private:
  friend class Borrowed<T>;
  static constexpr std::size_t keep = 5;

  static std::list<Borrowable<T>>& thread_items() {
    thread_local std::list<Borrowable<T>> list;
    return list;
  }

  static void reset(T& value) {
    if constexpr (requires { value.reset(); })
      value.reset();
    else
      value = T{};
  }
};

}  // namespace radude
