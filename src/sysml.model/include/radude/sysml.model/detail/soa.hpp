#pragma once
// A structure-of-arrays list reached through one pointer: the block holds the
// memory resource it came from, the size, the capacity and one column array per
// member type. No block means an empty list.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory_resource>
#include <new>
#include <span>
#include <tuple>
#include <type_traits>

namespace radude::sysml::detail {

template <class... Ts>
class SoaList {
    static_assert((std::is_trivially_copyable_v<Ts> && ...), "columns hold plain values");

    struct Header {
        std::pmr::memory_resource* resource;
        std::uint32_t size;
        std::uint32_t capacity;
    };
    static constexpr std::size_t align = std::max({alignof(Header), alignof(Ts)...});

    static constexpr std::size_t round_up(std::size_t n, std::size_t a) { return (n + a - 1) / a * a; }

    template <std::size_t I>
    static std::size_t column_offset(std::uint32_t cap) {
        std::size_t off = round_up(sizeof(Header), align);
        std::size_t sizes[] = {sizeof(Ts)...};
        for (std::size_t i = 0; i < I; ++i) off = round_up(off + sizes[i] * cap, align);
        return off;
    }
    static std::size_t block_bytes(std::uint32_t cap) { return column_offset<sizeof...(Ts)>(cap); }

public:
    template <std::size_t I>
    using column_t = std::tuple_element_t<I, std::tuple<Ts...>>;

    SoaList() = default;
    SoaList(const SoaList&) = delete;
    SoaList& operator=(const SoaList&) = delete;
    ~SoaList() { release(); }

    [[nodiscard]] std::uint32_t size() const noexcept { return block_ ? block_->size : 0; }
    [[nodiscard]] std::uint32_t capacity() const noexcept { return block_ ? block_->capacity : 0; }
    [[nodiscard]] bool empty() const noexcept { return size() == 0; }
    [[nodiscard]] bool has_block() const noexcept { return block_ != nullptr; }

    template <std::size_t I>
    [[nodiscard]] std::span<column_t<I>> column() const noexcept {
        if (!block_) return {};
        auto* base = reinterpret_cast<std::byte*>(block_);
        return {reinterpret_cast<column_t<I>*>(base + column_offset<I>(block_->capacity)), block_->size};
    }

    /// Appends one row; grows to the next power of two above the size when full.
    std::uint32_t push_back(std::pmr::memory_resource* resource, Ts... values) {
        std::uint32_t n = size();
        if (n == capacity()) realloc(n == 0 ? 1 : std::bit_ceil(n + 1), resource);
        block_->size = n + 1;
        write_row(n, values...);
        return n;
    }

    /// Appends, then rotates the new row down to `pos`, keeping the others' order.
    void insert(std::uint32_t pos, std::pmr::memory_resource* resource, Ts... values) {
        std::uint32_t n = push_back(resource, values...);
        rotate_down(pos, n, std::index_sequence_for<Ts...>{});
    }

    void write_row(std::uint32_t i, Ts... values) { write_row_impl(i, std::index_sequence_for<Ts...>{}, values...); }

    /// Removes row `i`, keeping the order of the rest.
    void erase(std::uint32_t i) {
        erase_impl(i, std::index_sequence_for<Ts...>{});
        --block_->size;
    }

    void clear() noexcept {
        if (block_) block_->size = 0;
    }

    void reserve(std::uint32_t cap, std::pmr::memory_resource* resource) {
        if (cap > capacity()) realloc(cap, resource);
    }

    /// Gives the whole block back to the resource it came from.
    void release() noexcept {
        if (!block_) return;
        block_->size = 0;
        block_->resource->deallocate(block_, block_bytes(block_->capacity), align);
        block_ = nullptr;
    }

private:
    void realloc(std::uint32_t cap, std::pmr::memory_resource* resource) {
        if (block_) resource = block_->resource;
        if (!resource) resource = std::pmr::get_default_resource();
        auto* fresh = static_cast<Header*>(resource->allocate(block_bytes(cap), align));
        fresh->resource = resource;
        fresh->capacity = cap;
        fresh->size = 0;
        Header* old = block_;
        if (old) {
            fresh->size = std::min(old->size, cap);
            copy_columns(old, fresh, std::index_sequence_for<Ts...>{});
        }
        block_ = fresh;
        if (old) old->resource->deallocate(old, block_bytes(old->capacity), align);
    }

    template <std::size_t... I>
    void copy_columns(Header* from, Header* to, std::index_sequence<I...>) {
        auto copy = [&]<std::size_t J>(std::integral_constant<std::size_t, J>) {
            auto* src = reinterpret_cast<std::byte*>(from) + column_offset<J>(from->capacity);
            auto* dst = reinterpret_cast<std::byte*>(to) + column_offset<J>(to->capacity);
            std::copy_n(src, sizeof(column_t<J>) * to->size, dst);
        };
        (copy(std::integral_constant<std::size_t, I>{}), ...);
    }

    template <std::size_t... I>
    void write_row_impl(std::uint32_t i, std::index_sequence<I...>, Ts... values) {
        ((column<I>()[i] = values), ...);
    }

    template <std::size_t... I>
    void rotate_down(std::uint32_t pos, std::uint32_t last, std::index_sequence<I...>) {
        auto rot = [&](auto col) { std::rotate(col.begin() + pos, col.begin() + last, col.begin() + last + 1); };
        (rot(column<I>()), ...);
    }

    template <std::size_t... I>
    void erase_impl(std::uint32_t i, std::index_sequence<I...>) {
        auto er = [&](auto col) { std::copy(col.begin() + i + 1, col.end(), col.begin() + i); };
        (er(column<I>()), ...);
    }

    Header* block_ = nullptr;
};

}  // namespace radude::sysml::detail
