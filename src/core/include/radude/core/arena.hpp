#pragma once
// Block arena storage: items of one size in fixed-size blocks from a
// polymorphic memory resource. Items never move; released items are
// remembered in a bitset and handed out again lowest index first. Typed
// arenas supply the item size, items per block and the object lifetimes.

#include <cstdint>
#include <iterator>
#include <memory_resource>
#include <optional>
#include <span>
#include <vector>

#include <boost/dynamic_bitset.hpp>

#include <radude/core/debug_format.hpp>

namespace radude {

struct BlockPosition {
  std::uint32_t block;
  std::uint32_t item;
  friend bool operator==(const BlockPosition&, const BlockPosition&) = default;
};

namespace detail {

class GenericArenaStorage;

}  // namespace detail

// Walks the occupied items of an arena in flat-index order.
class generic_blocked_iterator {
public:
  using iterator_category = std::forward_iterator_tag;
  using difference_type = std::ptrdiff_t;

  generic_blocked_iterator() noexcept = default;
  generic_blocked_iterator(const detail::GenericArenaStorage* storage, std::uint32_t items_per_block,
                           std::uint32_t items_in_last_block) noexcept;

  generic_blocked_iterator& operator++() noexcept;
  generic_blocked_iterator operator++(int) noexcept {
    auto copy = *this;
    ++*this;
    return copy;
  }

  friend bool operator==(const generic_blocked_iterator& it, std::default_sentinel_t) noexcept {
    return it.at_end();
  }
  friend bool operator==(const generic_blocked_iterator& a, const generic_blocked_iterator& b) noexcept {
    return a.storage_ == b.storage_ && a.item_ == b.item_ && a.block_ == b.block_;
  }

  // Start of the current block; the item is at block() + item() * item size.
  std::byte* block() const;
  std::uint32_t item() const noexcept { return item_; }
  std::uint32_t flat_index() const noexcept { return index_; }

private:
  bool at_end() const noexcept;
  void step() noexcept;
  void skip_free() noexcept;
  std::uint32_t items_of_block(std::uint32_t block) const noexcept;

  const detail::GenericArenaStorage* storage_ = nullptr;
  std::uint32_t index_ = 0;
  std::uint32_t item_ = 0;
  std::uint32_t block_ = 0;
  std::uint32_t block_items_ = 0;
  std::uint32_t items_per_block_ = 0;
  std::uint32_t items_in_last_block_ = 0;
};

namespace detail {

class GenericArenaStorage {
public:
  explicit GenericArenaStorage(std::pmr::memory_resource* resource);
  GenericArenaStorage(const GenericArenaStorage&) = delete;
  GenericArenaStorage& operator=(const GenericArenaStorage&) = delete;

  // The lowest free item, taken out of the free set.
  std::optional<std::uint32_t> take_free(std::uint32_t items_per_block);
  BlockPosition allocate(std::uint32_t items_per_block, std::size_t item_size, std::size_t alignment);
  std::optional<std::uint32_t> find_block(const void* address, std::size_t block_size) const noexcept;
  std::uint32_t assert_idx(std::optional<std::uint32_t> index) const;
  void vrelease(std::uint32_t index);
  void reuse(std::uint32_t index, std::uint32_t items_per_block);
  void release_all(std::uint32_t items_per_block);

  bool is_free(std::uint32_t index) const { return free_items_.test(index); }
  std::uint32_t size(std::uint32_t items_per_block) const noexcept {
    return blocks_.empty() ? 0 : count_ + items_per_block * static_cast<std::uint32_t>(blocks_.size() - 1);
  }
  std::uint32_t capacity() const noexcept { return static_cast<std::uint32_t>(free_items_.size()); }
  std::uint32_t items_in_last_block(std::uint32_t items_per_block) const noexcept {
    return count_ < items_per_block ? count_ : items_per_block;
  }
  bool is_valid(BlockPosition position, std::uint32_t items_per_block) const noexcept {
    return position.block < blocks_.size() && position.item < items_per_block;
  }
  std::span<std::byte* const> blocks() const noexcept { return {blocks_.data(), blocks_.size()}; }
  std::pmr::memory_resource* resource() const noexcept { return blocks_.get_allocator().resource(); }
  generic_blocked_iterator begin(std::uint32_t items_per_block) const noexcept {
    return {this, items_per_block, items_in_last_block(items_per_block)};
  }
  std::int32_t first_free() const noexcept { return first_free_; }

private:
  friend class radude::generic_blocked_iterator;

  // The next free item above `index` that lies below size, or -1.
  std::int32_t next_free_after(std::uint32_t index, std::uint32_t items_per_block) const;

  std::uint32_t count_ = 0;
  std::int32_t first_free_ = -1;
  std::pmr::vector<std::byte*> blocks_;
  boost::dynamic_bitset<std::uint32_t, std::pmr::polymorphic_allocator<std::uint32_t>> free_items_;
};

}  // namespace detail
}  // namespace radude

template <>
struct fmt::formatter<radude::BlockPosition> : radude::detail::StructFormatterBase<radude::BlockPosition> {
  auto format(const radude::BlockPosition& position, fmt::format_context& ctx) const {
    auto out = begin(ctx);
    out.field("{}", "block", position.block);
    out.field("{}", "item", position.item);
    return out.end();
  }
};
