#include <radude/core/arena.hpp>

#include <bit>

#include <boost/assert.hpp>
#include <boost/current_function.hpp>

#include <radude/core/contracts.hpp>

namespace radude {
namespace detail {

GenericArenaStorage::GenericArenaStorage(std::pmr::memory_resource* resource)
    : blocks_(resource), free_items_(std::pmr::polymorphic_allocator<std::uint32_t>(resource)) {}

std::int32_t GenericArenaStorage::next_free_after(std::uint32_t index, std::uint32_t items_per_block) const {
  const auto next = free_items_.find_next(index);
  if (next == decltype(free_items_)::npos || next >= size(items_per_block)) return -1;
  return static_cast<std::int32_t>(next);
}

std::optional<std::uint32_t> GenericArenaStorage::take_free(std::uint32_t items_per_block) {
  if (first_free_ < 0) return std::nullopt;
  const auto taken = static_cast<std::uint32_t>(first_free_);
  free_items_.reset(taken);
  first_free_ = next_free_after(taken, items_per_block);
  return taken;
}

BlockPosition GenericArenaStorage::allocate(std::uint32_t items_per_block, std::size_t item_size,
                                            std::size_t alignment) {
  if (!blocks_.empty() && count_ < items_per_block)
    return {static_cast<std::uint32_t>(blocks_.size() - 1), count_++};

  auto* block = static_cast<std::byte*>(resource()->allocate(items_per_block * item_size, alignment));
  try {
    blocks_.push_back(block);
    const std::size_t bits = std::size_t{items_per_block} * blocks_.size();
    const std::size_t words = (bits + 31) / 32;
    // Grow the word storage to a power of two, so adding one block at a time
    // reallocates only when the item count passes a power of two.
    if (bits > free_items_.capacity()) free_items_.reserve(std::bit_ceil(words < 1 ? 1 : words) * 32);
    free_items_.resize(bits, false);
  } catch (...) {
    // Give the block back so that the storage stays as it was.
    if (!blocks_.empty() && blocks_.back() == block) blocks_.pop_back();
    resource()->deallocate(block, items_per_block * item_size, alignment);
    throw;
  }
  count_ = 1;
  return {static_cast<std::uint32_t>(blocks_.size() - 1), 0};
}

std::optional<std::uint32_t> GenericArenaStorage::find_block(const void* address,
                                                              std::size_t block_size) const noexcept {
  const auto* byte = static_cast<const std::byte*>(address);
  for (std::size_t i = 0; i < blocks_.size(); ++i)
    if (byte >= blocks_[i] && byte < blocks_[i] + block_size) return static_cast<std::uint32_t>(i);
  return std::nullopt;
}

std::uint32_t GenericArenaStorage::assert_idx(std::optional<std::uint32_t> idx) const {
  RADUDE_PRECONDITION(idx.has_value(), "Cannot release item not from this arena");
  return *idx;
}

void GenericArenaStorage::vrelease(std::uint32_t idx) {
  // The bitset's own bounds check is a plain assert in this Boost version;
  // report it as the Boost assertion it is meant to be.
  if (idx >= free_items_.size()) [[unlikely]]
    boost::assertion_failed("pos < m_num_bits", BOOST_CURRENT_FUNCTION, __FILE__, __LINE__);
  RADUDE_PRECONDITION(!free_items_.test(idx), "Double release");
  const std::uint32_t old_first = first_free_ < 0 ? static_cast<std::uint32_t>(free_items_.size())
                                                  : static_cast<std::uint32_t>(first_free_);
  first_free_ = static_cast<std::int32_t>(idx < old_first ? idx : old_first);
  free_items_.set(idx);
}

void GenericArenaStorage::reuse(std::uint32_t index, std::uint32_t items_per_block) {
  if (!free_items_.test(index)) return;
  free_items_.reset(index);
  if (first_free_ == static_cast<std::int32_t>(index)) first_free_ = next_free_after(index, items_per_block);
}

void GenericArenaStorage::release_all(std::uint32_t items_per_block) {
  const std::uint32_t handed_out = size(items_per_block);
  for (std::uint32_t i = 0; i < handed_out; ++i) free_items_.set(i);
  first_free_ = blocks_.empty() ? -1 : 0;
}

}  // namespace detail

generic_blocked_iterator::generic_blocked_iterator(const detail::GenericArenaStorage* storage,
                                                   std::uint32_t items_per_block,
                                                   std::uint32_t items_in_last_block) noexcept
    : storage_(storage), items_per_block_(items_per_block), items_in_last_block_(items_in_last_block) {
  block_items_ = items_of_block(0);
  if (block_items_ == 0) return;
  skip_free();
}

std::uint32_t generic_blocked_iterator::items_of_block(std::uint32_t block) const noexcept {
  const auto block_count = static_cast<std::uint32_t>(storage_->blocks_.size());
  if (block >= block_count) return 0;
  return block + 1 == block_count ? items_in_last_block_ : items_per_block_;
}

void generic_blocked_iterator::step() noexcept {
  ++index_;
  if (++item_ >= block_items_) {
    item_ = 0;
    block_items_ = items_of_block(++block_);
  }
}

// Moves past free items; at the end the block number equals the block count.
void generic_blocked_iterator::skip_free() noexcept {
  while (block_items_ != 0 && storage_->free_items_.test(index_)) step();
}

generic_blocked_iterator& generic_blocked_iterator::operator++() noexcept {
  step();
  skip_free();
  return *this;
}

bool generic_blocked_iterator::at_end() const noexcept {
  return storage_ == nullptr || block_ >= storage_->blocks_.size();
}

std::byte* generic_blocked_iterator::block() const {
  RADUDE_POSTCONDITION(*this != std::default_sentinel, "Exhausted iterator");
  return storage_->blocks_[block_];
}

}  // namespace radude
