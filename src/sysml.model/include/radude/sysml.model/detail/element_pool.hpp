#pragma once
// Block arena of the element objects of one kind. Slots are handed out block
// by block; a free slot keeps the object of its last occupant until it is
// reused or the pool is torn down. One bit per handed-out slot says whether
// it is free; the lowest free slot is reused first.

#include <cstddef>
#include <cstdint>
#include <memory_resource>
#include <optional>
#include <utility>
#include <vector>

namespace radude::sysml::detail {

class ElementPool {
public:
    explicit ElementPool(std::pmr::memory_resource* resource);
    ElementPool(const ElementPool&) = delete;
    ElementPool& operator=(const ElementPool&) = delete;

    /// Takes the lowest free slot out of the free set.
    std::optional<std::uint32_t> take_free(std::uint32_t per_block);
    /// Hands out the next never-used slot, starting a new block when the last is full.
    std::pair<std::uint32_t, std::uint32_t> allocate(std::uint32_t per_block, std::size_t item_size, std::size_t align);
    /// Marks a slot free; a slot already free is a contract failure ("Double release").
    void vrelease(std::uint32_t index);
    /// Takes a free slot back into use; a slot in use is left alone.
    void reacquire(std::uint32_t index, std::uint32_t per_block);
    /// Marks every handed-out slot free.
    void release_all(std::uint32_t per_block);
    /// Index of the block whose byte range holds `address`.
    [[nodiscard]] std::optional<std::uint32_t> find_block(const void* address, std::size_t block_bytes) const noexcept;
    /// The slot index of an element address; a contract failure when it is not from this pool.
    [[nodiscard]] std::uint32_t slot_of(const void* address, std::uint32_t per_block, std::size_t item_size) const;

    [[nodiscard]] bool is_free(std::uint32_t index) const noexcept {
        return (free_bits_[index / 64] >> (index % 64)) & 1u;
    }
    [[nodiscard]] std::uint32_t handed_out(std::uint32_t per_block) const noexcept {
        return blocks_.empty() ? 0 : per_block * static_cast<std::uint32_t>(blocks_.size() - 1) + last_count_;
    }
    [[nodiscard]] const std::pmr::vector<std::byte*>& blocks() const noexcept { return blocks_; }
    [[nodiscard]] std::pmr::memory_resource* resource() const noexcept { return blocks_.get_allocator().resource(); }
    [[nodiscard]] std::int32_t lowest_free() const noexcept { return lowest_free_; }
    [[nodiscard]] std::uint32_t items_in_last_block(std::uint32_t per_block) const noexcept {
        return last_count_ < per_block ? last_count_ : per_block;
    }

    /// Gives every block back; the caller has destroyed the objects.
    void free_blocks(std::size_t block_bytes, std::size_t align) noexcept;

private:
    void set_bit(std::uint32_t i) noexcept { free_bits_[i / 64] |= (std::uint64_t{1} << (i % 64)); }
    void clear_bit(std::uint32_t i) noexcept { free_bits_[i / 64] &= ~(std::uint64_t{1} << (i % 64)); }
    std::int32_t next_free_after(std::uint32_t index, std::uint32_t per_block) const noexcept;

    std::uint32_t last_count_ = 0;
    std::int32_t lowest_free_ = -1;
    std::pmr::vector<std::byte*> blocks_;
    std::pmr::vector<std::uint64_t> free_bits_;
    // The blocks ordered by address, so that finding the block of an element
    // is a binary search rather than a scan of every block of the pool.
    std::pmr::vector<std::pair<const std::byte*, std::uint32_t>> by_address_;
};

}  // namespace radude::sysml::detail
