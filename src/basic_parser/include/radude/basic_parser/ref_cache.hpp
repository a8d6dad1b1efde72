#pragma once

// Remembers, for a walk in progress, which nodes were already entered, in
// nested levels that follow the depth of the walk: a node is visited at most
// once along one path and forgotten when the walk leaves the level where it
// was met. The storage is borrowed from a per-thread cache, so a warmed-up
// thread allocates nothing per walk.

#include <radude/core/tl_cache.hpp>

#include <boost/unordered/unordered_flat_set.hpp>

#include <cstdint>
#include <vector>

namespace radude {

class RefCache {
public:
    struct CacheImpl {
        boost::unordered_flat_set<std::uint64_t> seen;
        /// 0 marks the start of a level; other values are ids seen in it.
        std::vector<std::uint64_t> levels;
        std::uint64_t depth = 0;

        /// Back to the thread cache: empty, keeping capacity.
        void reset() {
            seen.clear();
            levels.clear();
            depth = 0;
        }
    };

    RefCache() : impl_(TLCache<CacheImpl>::borrow()) {}
    RefCache(RefCache&&) noexcept = default;
    ~RefCache() {
        if (held_) leave();
    }

    void enter() {
        impl_->depth += 1;
        impl_->levels.push_back(0);
    }

    void leave() {
        auto& c = *impl_;
        if (c.depth == 0) return;
        c.depth -= 1;
        while (!c.levels.empty()) {
            const auto id = c.levels.back();
            c.levels.pop_back();
            if (id == 0) break;
            c.seen.erase(id);
        }
    }

    void reset_depth(std::uint64_t n) {
        while (impl_->depth < n) enter();
        while (impl_->depth > n) leave();
    }

    [[nodiscard]] std::uint64_t depth() const { return impl_->depth; }

    /// True when `id` was not seen yet (and records it in the innermost
    /// level); false when seen, for id 0, and for a cache that holds nothing.
    bool lookup(std::uint64_t id) {
        if (id == 0 || !held_) return false;
        auto& c = *impl_;
        if (!c.seen.insert(id).second) return false;
        c.levels.push_back(id);
        return true;
    }
    bool lookup(const void* node) { return lookup(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(node))); }

private:
    struct Held {
        bool value = true;
        Held() = default;
        Held(Held&& other) noexcept : value(std::exchange(other.value, false)) {}
        explicit operator bool() const noexcept { return value; }
    };

    Borrowed<CacheImpl> impl_;
    Held held_;
};

} // namespace radude
