#pragma once
// Structure of arrays: rows of several columns kept as one array per column
// inside a single allocation whose handle is one pointer (null while nothing
// was ever reserved).
//
// Block layout: the memory resource, size, capacity, one pointer per column
// (the last column's first), then the columns in declaration order, each at
// the next multiple of its element alignment.

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <memory>
#include <memory_resource>
#include <span>
#include <tuple>
#include <type_traits>
#include <utility>

#include <radude/core/contracts.hpp>

namespace radude {

template <typename... T>
class SOA {
  static_assert(sizeof...(T) > 0);
  static constexpr std::size_t column_count = sizeof...(T);
  using Types = std::tuple<T...>;
  template <std::size_t I>
  using Column = std::tuple_element_t<I, Types>;

  struct Header {
    std::pmr::memory_resource* resource;
    std::size_t size;
    std::size_t capacity;
    void* columns[column_count];  // columns[0] is the last column
  };
  static constexpr std::size_t block_alignment = std::max({alignof(Header), alignof(T)...});

public:
  SOA() noexcept = default;
  SOA(const SOA&) = delete;
  SOA& operator=(const SOA&) = delete;
  SOA(SOA&& other) noexcept : header_(std::exchange(other.header_, nullptr)) {}
  SOA& operator=(SOA&& other) noexcept {
    if (this != &other) {
      release();
      header_ = std::exchange(other.header_, nullptr);
    }
    return *this;
  }
  ~SOA() { release(); }

  std::size_t size() const noexcept { return header_ ? header_->size : 0; }
  std::size_t capacity() const noexcept { return header_ ? header_->capacity : 0; }
  bool empty() const noexcept { return size() == 0; }

  template <std::size_t I>
  std::span<Column<I>> column() noexcept {
    return {column_data<I>(), size()};
  }
  template <std::size_t I>
  std::span<const Column<I>> column() const noexcept {
    return {column_data<I>(), size()};
  }
  template <std::size_t I>
  Column<I>& get(std::size_t row) noexcept {
    return column_data<I>()[row];
  }
  template <std::size_t I>
  const Column<I>& get(std::size_t row) const noexcept {
    return column_data<I>()[row];
  }

  // Appends a row; returns its index. Full blocks double their capacity.
  template <typename... Args>
    requires(sizeof...(Args) == column_count)
  std::size_t push_back(Args&&... values) {
    return push_back(static_cast<std::pmr::memory_resource*>(nullptr), std::forward<Args>(values)...);
  }
  // The same; a block allocated for it comes from `resource` (when not
  // null) instead of the current block's resource.
  template <typename... Args>
    requires(sizeof...(Args) == column_count)
  std::size_t push_back(std::pmr::memory_resource* resource, Args&&... values) {
    const std::size_t at = size();
    if (!header_ || at == header_->capacity) realloc(std::size_t{1} << std::bit_width(at), resource);
    construct_row(at, std::index_sequence_for<T...>{}, std::forward<Args>(values)...);
    ++header_->size;
    return at;
  }

  // Inserts a row at index `at` (at most the size): the row is appended and
  // then rotated into place, so the other rows keep their order.
  template <typename... Args>
  void insert_at(std::size_t at, Args&&... values) {
    static_assert(sizeof...(Args) == column_count);
    const std::size_t sz = size();
    RADUDE_PRECONDITION(at <= sz, "Index {} is out of bounds for size {}", at, sz);
    push_back(std::forward<Args>(values)...);
    rotate_last_to(at, std::index_sequence_for<T...>{});
  }

  // Grows to the next power of two that is at least n.
  void reserve(std::size_t n) {
    if (n == 0) return;
    const std::size_t wanted = std::bit_ceil(n);
    if (capacity() < wanted) realloc(wanted);
  }
  void reserve_exactly(std::size_t n) {
    if (capacity() < n) realloc(n);
  }

  // Moves the rows into a new block of `cap` rows (at most `cap` of them).
  void realloc(std::size_t cap, std::pmr::memory_resource* resource = nullptr) {
    RADUDE_PRECONDITION(cap > 0);
    if (!resource) resource = header_ ? header_->resource : std::pmr::get_default_resource();
    SOA fresh;
    fresh.header_ = allocate_block(cap, resource);
    if (header_) {
      fresh.uninitialized_move_from(*this);
      clear();
    }
    std::swap(header_, fresh.header_);
  }

  // Removes row i and returns its values; later rows move down in order.
  std::tuple<T...> extract_at(std::size_t i) {
    const std::size_t sz = size();
    RADUDE_PRECONDITION(i < sz, "Index {} is out of bounds for size {}", i, sz);
    return extract(i, std::index_sequence_for<T...>{});
  }

  // Removes row i and destroys it; later rows move down in order.
  void erase_at(std::size_t i) { (void)extract_at(i); }

  // Destroys the last n rows (n at most the size); the block is kept.
  void truncate(std::size_t n) {
    const std::size_t sz = size();
    RADUDE_PRECONDITION(n <= sz, "Cannot remove {} rows of {}", n, sz);
    if (n == 0) return;
    destroy_rows(sz - n, sz, std::index_sequence_for<T...>{});
    header_->size = sz - n;
  }

  // Destroys the rows; the block is kept.
  void clear() noexcept {
    if (!header_) return;
    destroy_rows(0, header_->size, std::index_sequence_for<T...>{});
    header_->size = 0;
  }

  // Moves the other SOA's rows into this (existing) block, at most its
  // capacity of them; the other SOA is left empty.
  void uninitialized_move_from(SOA& other) {
    RADUDE_PRECONDITION(header_ != nullptr);
    const std::size_t n = std::min(other.size(), header_->capacity);
    move_columns(other, n, std::index_sequence_for<T...>{});
    header_->size = n;
    other.clear();
  }

private:
  static constexpr std::size_t align_up(std::size_t offset, std::size_t alignment) noexcept {
    return (offset + alignment - 1) / alignment * alignment;
  }

  struct Layout {
    std::array<std::size_t, column_count> offsets;
    std::size_t bytes;
  };
  static Layout layout(std::size_t cap) noexcept {
    Layout result{};
    std::size_t offset = sizeof(Header);
    std::size_t i = 0;
    ((offset = align_up(offset, alignof(T)), result.offsets[i++] = offset, offset += cap * sizeof(T)), ...);
    result.bytes = align_up(offset, block_alignment);
    return result;
  }

  static Header* allocate_block(std::size_t cap, std::pmr::memory_resource* resource) {
    const Layout l = layout(cap);
    auto* raw = static_cast<std::byte*>(resource->allocate(l.bytes, block_alignment));
    auto* header = new (raw) Header{resource, 0, cap, {}};
    for (std::size_t i = 0; i < column_count; ++i) header->columns[column_count - 1 - i] = raw + l.offsets[i];
    return header;
  }

  void release() noexcept {
    if (!header_) return;
    clear();
    const Layout l = layout(header_->capacity);
    header_->resource->deallocate(header_, l.bytes, block_alignment);
    header_ = nullptr;
  }

  template <std::size_t I>
  Column<I>* column_data() const noexcept {
    return header_ ? static_cast<Column<I>*>(header_->columns[column_count - 1 - I]) : nullptr;
  }

  template <std::size_t... I, typename... Args>
  void construct_row(std::size_t at, std::index_sequence<I...>, Args&&... values) {
    (std::construct_at(column_data<I>() + at, std::forward<Args>(values)), ...);
  }

  template <std::size_t... I>
  void destroy_rows(std::size_t from, std::size_t to, std::index_sequence<I...>) noexcept {
    (std::destroy(column_data<I>() + from, column_data<I>() + to), ...);
  }

  template <std::size_t... I>
  void move_columns(SOA& other, std::size_t n, std::index_sequence<I...>) {
    (move_column<I>(other, n), ...);
  }
  template <std::size_t I>
  void move_column(SOA& other, std::size_t n) {
    using C = Column<I>;
    if constexpr (std::is_trivially_copyable_v<C>) {
      if (n) std::memcpy(static_cast<void*>(column_data<I>()), other.column_data<I>(), n * sizeof(C));
    } else {
      std::uninitialized_move_n(other.column_data<I>(), n, column_data<I>());
    }
  }

  template <std::size_t... I>
  void rotate_last_to(std::size_t at, std::index_sequence<I...>) {
    const std::size_t sz = header_->size;
    (std::rotate(column_data<I>() + at, column_data<I>() + sz - 1, column_data<I>() + sz), ...);
  }

  template <std::size_t... I>
  std::tuple<T...> extract(std::size_t i, std::index_sequence<I...>) {
    std::tuple<T...> row(std::move(column_data<I>()[i])...);
    const std::size_t sz = header_->size;
    (std::move(column_data<I>() + i + 1, column_data<I>() + sz, column_data<I>() + i), ...);
    destroy_rows(sz - 1, sz, std::index_sequence<I...>{});
    --header_->size;
    return row;
  }

  Header* header_ = nullptr;
};

}  // namespace radude
