#include "radude/sysml.model/detail/element_pool.hpp"

#include "radude/sysml.model/detail/contract.hpp"

#include <algorithm>
#include <bit>

namespace radude::sysml::detail {


ElementPool::ElementPool(std::pmr::memory_resource* resource)
    : blocks_(resource), free_bits_(resource), by_address_(resource) {}

std::int32_t ElementPool::next_free_after(std::uint32_t index, std::uint32_t per_block) const noexcept {
    std::uint32_t limit = handed_out(per_block);
    for (std::uint32_t i = index + 1; i < limit;) {
        std::uint64_t word = free_bits_[i / 64] >> (i % 64);
        if (word != 0) {
            std::uint32_t found = i + static_cast<std::uint32_t>(std::countr_zero(word));
            return found < limit ? static_cast<std::int32_t>(found) : -1;
        }
        i = (i / 64 + 1) * 64;
    }
    return -1;
}

std::optional<std::uint32_t> ElementPool::take_free(std::uint32_t per_block) {
    if (lowest_free_ < 0) return std::nullopt;
    auto index = static_cast<std::uint32_t>(lowest_free_);
    clear_bit(index);
    lowest_free_ = next_free_after(index, per_block);
    return index;
}

std::pair<std::uint32_t, std::uint32_t> ElementPool::allocate(std::uint32_t per_block, std::size_t item_size,
                                                              std::size_t align) {
    if (!blocks_.empty() && last_count_ < per_block)
        return {static_cast<std::uint32_t>(blocks_.size() - 1), last_count_++};
    auto* block = static_cast<std::byte*>(resource()->allocate(per_block * item_size, align));
    blocks_.push_back(block);
    std::pair<const std::byte*, std::uint32_t> entry{block, static_cast<std::uint32_t>(blocks_.size() - 1)};
    by_address_.insert(std::upper_bound(by_address_.begin(), by_address_.end(), entry), entry);
    free_bits_.resize((per_block * blocks_.size() + 63) / 64, 0);
    last_count_ = 1;
    return {static_cast<std::uint32_t>(blocks_.size() - 1), 0};
}

void ElementPool::vrelease(std::uint32_t index) {
    if (is_free(index)) [[unlikely]]
        contract_failure("Precondition failed: !free_items_.test(idx)", "Double release");
    set_bit(index);
    if (lowest_free_ < 0 || index < static_cast<std::uint32_t>(lowest_free_))
        lowest_free_ = static_cast<std::int32_t>(index);
}

void ElementPool::reacquire(std::uint32_t index, std::uint32_t per_block) {
    if (!is_free(index)) return;
    clear_bit(index);
    if (static_cast<std::int32_t>(index) == lowest_free_) lowest_free_ = next_free_after(index, per_block);
}

void ElementPool::release_all(std::uint32_t per_block) {
    std::uint32_t n = handed_out(per_block);
    for (std::uint32_t i = 0; i < n; ++i) set_bit(i);
    lowest_free_ = blocks_.empty() ? -1 : 0;
}

std::optional<std::uint32_t> ElementPool::find_block(const void* address, std::size_t block_bytes) const noexcept {
    auto* p = static_cast<const std::byte*>(address);
    auto it = std::upper_bound(by_address_.begin(), by_address_.end(), p,
                               [](const std::byte* a, const auto& entry) { return a < entry.first; });
    if (it == by_address_.begin()) return std::nullopt;
    --it;
    if (p >= it->first + block_bytes) return std::nullopt;
    return it->second;
}

std::uint32_t ElementPool::slot_of(const void* address, std::uint32_t per_block, std::size_t item_size) const {
    auto block = find_block(address, per_block * item_size);
    if (!block) [[unlikely]]
        contract_failure("Precondition failed: idx.has_value()", "Cannot release item not from this arena");
    auto offset = static_cast<std::size_t>(static_cast<const std::byte*>(address) - blocks_[*block]);
    return *block * per_block + static_cast<std::uint32_t>(offset / item_size);
}

void ElementPool::free_blocks(std::size_t block_bytes, std::size_t align) noexcept {
    for (std::byte* block : blocks_) resource()->deallocate(block, block_bytes, align);
    blocks_.clear();
    blocks_.shrink_to_fit();
    by_address_.clear();
    by_address_.shrink_to_fit();
    free_bits_.clear();
    free_bits_.shrink_to_fit();
    last_count_ = 0;
    lowest_free_ = -1;
}

}  // namespace radude::sysml::detail
