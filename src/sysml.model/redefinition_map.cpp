#include "radude/sysml.model/redefinition_map.hpp"

#include <algorithm>

namespace radude::sysml {

auto RedefinitionMap::lower(const StringID& key) const noexcept -> std::pmr::vector<value_type>::const_iterator {
    return std::lower_bound(entries_.begin(), entries_.end(), key,
                            [](const value_type& e, const StringID& k) { return e.first < k; });
}

auto RedefinitionMap::upper(const StringID& key) const noexcept -> std::pmr::vector<value_type>::const_iterator {
    return std::upper_bound(entries_.begin(), entries_.end(), key,
                            [](const StringID& k, const value_type& e) { return k < e.first; });
}

void RedefinitionMap::insert(StringID key, Element* element) {
    auto at = upper(key);
    entries_.emplace(at, std::move(key), element);
}

std::optional<std::size_t> RedefinitionMap::find(const StringID& key) const noexcept {
    auto it = lower(key);
    if (it == entries_.end() || !(it->first == key)) return std::nullopt;
    return static_cast<std::size_t>(it - entries_.begin());
}

std::optional<std::size_t> RedefinitionMap::find(const StringID& key, const Element* element) const noexcept {
    for (auto it = lower(key); it != entries_.end() && it->first == key; ++it)
        if (it->second == element) return static_cast<std::size_t>(it - entries_.begin());
    return std::nullopt;
}

bool RedefinitionMap::erase(const StringID& key, const Element* element) {
    auto index = find(key, element);
    if (!index) return false;
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(*index));
    return true;
}

std::size_t RedefinitionMap::erase(const StringID& key) {
    auto first = lower(key), last = upper(key);
    auto n = static_cast<std::size_t>(last - first);
    entries_.erase(first, last);
    return n;
}

}  // namespace radude::sysml
