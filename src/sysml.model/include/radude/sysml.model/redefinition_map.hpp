#pragma once
// The names a type's features redefine, as semantic analysis records them: a
// flat multimap from name to element, sorted by the names' interned handles,
// equal names in insertion order.

#include <radude/core/string_id.hpp>

#include <cstddef>
#include <cstdint>
#include <memory_resource>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace radude::sysml {

class Element;

class RedefinitionMap {
public:
    using mapped_type = Element*;
    using value_type = std::pair<StringID, mapped_type>;

    explicit RedefinitionMap(std::pmr::memory_resource* resource) : entries_(resource) {}

    void insert(StringID key, Element* element);
    [[nodiscard]] std::optional<std::size_t> find(const StringID& key) const noexcept;
    [[nodiscard]] std::optional<std::size_t> find(const StringID& key, const Element* element) const noexcept;
    [[nodiscard]] bool contains(const StringID& key) const noexcept { return find(key).has_value(); }
    [[nodiscard]] bool contains(const StringID& key, const Element* element) const noexcept {
        return find(key, element).has_value();
    }
    /// Removes the first entry with this key and element.
    bool erase(const StringID& key, const Element* element);
    /// Removes every entry with this key; returns how many.
    std::size_t erase(const StringID& key);
    void clear() noexcept { entries_.clear(); }

    [[nodiscard]] std::size_t size() const noexcept { return entries_.size(); }
    [[nodiscard]] bool empty() const noexcept { return entries_.empty(); }
    [[nodiscard]] std::span<const value_type> entries() const noexcept { return entries_; }

private:
    [[nodiscard]] std::pmr::vector<value_type>::const_iterator lower(const StringID& key) const noexcept;
    [[nodiscard]] std::pmr::vector<value_type>::const_iterator upper(const StringID& key) const noexcept;

    std::pmr::vector<value_type> entries_;
};

}  // namespace radude::sysml
