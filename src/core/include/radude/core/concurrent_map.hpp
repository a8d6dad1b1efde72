#pragma once

// A concurrent hash map with "visit under the entry's lock" semantics.
//
// The table is split into shards, each an open-addressing flat map under its
// own reader-writer lock; a key always lives in the shard its hash selects.
// Every operation locks exactly one shard (the whole-table walks lock one shard
// at a time), and callbacks run while that shard is locked: shared for the
// `cvisit` forms, exclusive for `visit`, insertion and erasure. So a callback
// sees its entry while no other thread can erase or change it.
//
// Callbacks must be short and must not call back into the same map on the
// same thread: a second lock of the same shard would deadlock.

#include <boost/unordered/unordered_flat_map.hpp>

#include <array>
#include <cstddef>
#include <functional>
#include <mutex>
#include <shared_mutex>
#include <utility>

namespace radude {

template <class Key, class Value, class Hash = boost::hash<Key>, class Eq = std::equal_to<Key>>
class ConcurrentFlatMap {
public:
    using key_type = Key;
    using mapped_type = Value;
    using value_type = std::pair<const Key, Value>;

    ConcurrentFlatMap() = default;
    ConcurrentFlatMap(const ConcurrentFlatMap& other) {
        for (std::size_t i = 0; i < kShards; ++i) {
            std::shared_lock lock(other.shards_[i].mutex);
            shards_[i].map = other.shards_[i].map;
        }
    }
    ConcurrentFlatMap& operator=(const ConcurrentFlatMap&) = delete;

    /// Inserts {key, value} when the key is absent; returns whether it did.
    template <class K, class... Args>
    bool try_emplace(K&& key, Args&&... args) {
        auto& s = shard(key);
        std::unique_lock lock(s.mutex);
        return s.map.try_emplace(std::forward<K>(key), std::forward<Args>(args)...).second;
    }

    /// Inserts when absent, otherwise calls `f(const value_type&)` on the
    /// existing entry. Returns whether it inserted.
    template <class K, class V, class F>
    bool insert_or_cvisit(K&& key, V&& value, F&& f) {
        auto& s = shard(key);
        std::unique_lock lock(s.mutex);
        auto [it, inserted] = s.map.try_emplace(std::forward<K>(key), std::forward<V>(value));
        if (!inserted) f(std::as_const(*it));
        return inserted;
    }

    /// Inserts a value made by `make()` when absent; then calls
    /// `f(value_type&)` on the entry, new or old. Returns whether it inserted.
    template <class K, class Make, class F>
    bool emplace_or_visit(K&& key, Make&& make, F&& f) {
        auto& s = shard(key);
        std::unique_lock lock(s.mutex);
        auto it = s.map.find(key);
        bool inserted = false;
        if (it == s.map.end()) {
            it = s.map.try_emplace(std::forward<K>(key), make()).first;
            inserted = true;
        }
        f(*it);
        return inserted;
    }

    /// Calls `f(value_type&)` on the entry of `key` under the exclusive lock.
    template <class K, class F>
    bool visit(const K& key, F&& f) {
        auto& s = shard(key);
        std::unique_lock lock(s.mutex);
        auto it = s.map.find(key);
        if (it == s.map.end()) return false;
        f(*it);
        return true;
    }

    /// Calls `f(const value_type&)` on the entry of `key` under the shared lock.
    template <class K, class F>
    bool cvisit(const K& key, F&& f) const {
        auto& s = shard(key);
        std::shared_lock lock(s.mutex);
        auto it = s.map.find(key);
        if (it == s.map.end()) return false;
        f(std::as_const(*it));
        return true;
    }

    template <class K>
    bool contains(const K& key) const {
        auto& s = shard(key);
        std::shared_lock lock(s.mutex);
        return s.map.contains(key);
    }

    template <class K>
    std::size_t erase(const K& key) {
        auto& s = shard(key);
        std::unique_lock lock(s.mutex);
        return s.map.erase(key);
    }

    /// Erases the entry of `key` when `pred(value_type&)` returns true; the
    /// predicate runs under the exclusive lock and may move the value out.
    template <class K, class Pred>
    std::size_t erase_if(const K& key, Pred&& pred) {
        auto& s = shard(key);
        std::unique_lock lock(s.mutex);
        auto it = s.map.find(key);
        if (it == s.map.end() || !pred(*it)) return 0;
        s.map.erase(it);
        return 1;
    }

    /// Calls `f(value_type&)` for every entry, one shard at a time.
    template <class F>
    void visit_all(F&& f) {
        for (auto& s : shards_) {
            std::unique_lock lock(s.mutex);
            for (auto& entry : s.map) f(entry);
        }
    }

    template <class F>
    void cvisit_all(F&& f) const {
        for (auto& s : shards_) {
            std::shared_lock lock(s.mutex);
            for (auto& entry : s.map) f(entry);
        }
    }

    /// Like `cvisit_all`, stopping at the first `f` that returns false;
    /// returns whether every entry was visited.
    template <class F>
    bool cvisit_while(F&& f) const {
        for (auto& s : shards_) {
            std::shared_lock lock(s.mutex);
            for (auto& entry : s.map) {
                if (!f(entry)) return false;
            }
        }
        return true;
    }

    /// Erases every entry for which `pred(value_type&)` returns true.
    template <class Pred>
    std::size_t erase_all_if(Pred&& pred) {
        std::size_t n = 0;
        for (auto& s : shards_) {
            std::unique_lock lock(s.mutex);
            n += boost::unordered::erase_if(s.map, pred);
        }
        return n;
    }

    [[nodiscard]] std::size_t size() const {
        std::size_t n = 0;
        for (auto& s : shards_) {
            std::shared_lock lock(s.mutex);
            n += s.map.size();
        }
        return n;
    }

    [[nodiscard]] bool empty() const { return size() == 0; }

    void clear() {
        for (auto& s : shards_) {
            decltype(s.map) dropped;
            {
                std::unique_lock lock(s.mutex);
                dropped.swap(s.map);
            }
            // Values are destroyed outside the lock: their destructors may
            // release documents that touch this map again.
        }
    }

    void reserve(std::size_t n) {
        for (auto& s : shards_) {
            std::unique_lock lock(s.mutex);
            s.map.reserve(n / kShards + 1);
        }
    }

private:
    static constexpr std::size_t kShards = 32;

    struct alignas(64) Shard {
        mutable std::shared_mutex mutex;
        boost::unordered_flat_map<Key, Value, Hash, Eq> map;
    };

    template <class K>
    Shard& shard(const K& key) const {
        std::size_t h = Hash{}(key);
        // Mix so that hashes that differ only in high bits spread too.
        h ^= h >> 29;
        h *= 0xbf58476d1ce4e5b9ull;
        h ^= h >> 32;
        return shards_[h % kShards];
    }

    mutable std::array<Shard, kShards> shards_;
};

} // namespace radude
