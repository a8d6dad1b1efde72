#pragma once
// The two containers through which the wrappers hand out runtime arrays.

#include <cstdint>
#include <cstdlib>
#include <exception>
#include <span>
#include <stdexcept>
#include <utility>

namespace tree_sitter::detail {
[[noreturn]] void throw_index_out_of_bounds(uint64_t index, uint64_t size);
}

namespace tree_sitter {

/// A non-owning view of an array owned by the runtime object it came from.
template <class T>
class ArrayView {
public:
  constexpr ArrayView() = default;
  constexpr ArrayView(T* data, size_t size) : data_(size ? data : nullptr), size_(size) {}

  T* data() const { return data_; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T* begin() const { return data_; }
  T* end() const { return data_ + size_; }
  T& operator[](size_t i) const {
    if (i >= size_) std::terminate();
    return data_[i];
  }
  T& at(size_t i) const {
    if (i >= size_) detail::throw_index_out_of_bounds(i, size_);
    return data_[i];
  }
  T& front() const { return (*this)[0]; }
  T& back() const { return (*this)[size_ - 1]; }
  ArrayView first(size_t n) const { return subspan(0, n); }
  ArrayView last(size_t n) const {
    if (n > size_) std::terminate();
    return ArrayView(data_ + (size_ - n), n);
  }
  ArrayView subspan(size_t offset, size_t count = SIZE_MAX) const {
    if (offset > size_) std::terminate();
    if (count == SIZE_MAX) count = size_ - offset;
    if (count > size_ - offset) std::terminate();
    return ArrayView(data_ + offset, count);
  }
  operator std::span<T>() const { return {data_, size_}; }
  operator ArrayView<const T>() const { return {data_, size_}; }

private:
  T* data_ = nullptr;
  size_t size_ = 0;
};

/// An array the runtime allocated for the caller, freed with free() (the
/// runtime's default allocator, which the system never replaces).
template <class T>
class OwnedArray {
public:
  OwnedArray() = default;
  OwnedArray(T* data, size_t size) : data_(data), size_(size) {}
  OwnedArray(OwnedArray&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}
  OwnedArray& operator=(OwnedArray&& other) noexcept {
    if (this != &other) {
      std::free(const_cast<std::remove_const_t<T>*>(data_));
      data_ = std::exchange(other.data_, nullptr);
      size_ = std::exchange(other.size_, 0);
    }
    return *this;
  }
  OwnedArray(const OwnedArray&) = delete;
  OwnedArray& operator=(const OwnedArray&) = delete;
  ~OwnedArray() { std::free(const_cast<std::remove_const_t<T>*>(data_)); }

  T* data() const { return data_; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T* begin() const { return data_; }
  T* end() const { return data_ + size_; }
  T& operator[](size_t i) const { return view()[i]; }
  T& at(size_t i) const { return view().at(i); }
  ArrayView<T> view() const { return ArrayView<T>(data_, size_); }
  operator ArrayView<T>() const { return view(); }
  operator ArrayView<const T>() const { return ArrayView<const T>(data_, size_); }

private:
  T* data_ = nullptr;
  size_t size_ = 0;
};

}  // namespace tree_sitter
