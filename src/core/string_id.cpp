// The process-wide store of interned strings.
//
// The store is a set of entry pointers split into shards by hash; each shard
// is an open-addressing flat set under its own mutex. Every decision that
// needs to know whether only the store's reference is left is taken under the
// shard's lock: a lookup adds its count while holding the lock, and the erase
// re-tests the count under the same lock, so an entry cannot be erased while
// a concurrent intern of the same text is handing it out.
#include <radude/core/string_id.hpp>

#include <array>
#include <memory>
#include <mutex>

#include <boost/container_hash/hash.hpp>
#include <boost/unordered/unordered_flat_set.hpp>

namespace radude::flyweights::detail {

using Entry = Handle<std::string>;

// Lookup keys: a text with its hash, or an entry identified by its address.
struct TextKey {
  std::string_view text;
  std::uint64_t hash;
};
struct EntryKey {
  const Entry* entry;
  std::uint64_t hash;
};

struct EntryHash {
  using is_transparent = void;
  std::size_t operator()(const Entry* entry) const noexcept { return entry->hash; }
  std::size_t operator()(const TextKey& key) const noexcept { return key.hash; }
  std::size_t operator()(const EntryKey& key) const noexcept { return key.hash; }
};

struct EntryEqual {
  using is_transparent = void;
  bool operator()(const Entry* a, const Entry* b) const noexcept { return a == b; }
  bool operator()(const TextKey& key, const Entry* entry) const noexcept {
    return entry->hash == key.hash && entry->value.size() == key.text.size() &&
           std::string_view(entry->value) == key.text;
  }
  bool operator()(const Entry* entry, const TextKey& key) const noexcept { return (*this)(key, entry); }
  bool operator()(const EntryKey& key, const Entry* entry) const noexcept { return key.entry == entry; }
  bool operator()(const Entry* entry, const EntryKey& key) const noexcept { return key.entry == entry; }
};

}  // namespace radude::flyweights::detail

// The stored hash is already well mixed: the store uses it unchanged.
template <>
struct boost::unordered::hash_is_avalanching<radude::flyweights::detail::EntryHash> : std::true_type {};

namespace radude::flyweights::detail {
namespace {

// Drops one count of an entry; deletes it when that was the last one.
void drop(Entry* entry) noexcept {
  if (entry->count.fetch_sub(1, std::memory_order_acq_rel) == 1) delete entry;
}

class BasicStore {
public:
  static constexpr std::size_t shard_count = 128;

  BasicStore() { alive().store(true, std::memory_order_release); }

  ~BasicStore() {
    alive().store(false, std::memory_order_release);
    for (auto& shard : shards_) {
      std::lock_guard lock(shard.mutex);
      for (Entry* entry : shard.entries) drop(entry);
      shard.entries.clear();
    }
  }

  // False once the store has been destroyed at exit.
  static std::atomic<bool>& alive() noexcept {
    static constinit std::atomic<bool> flag{false};
    return flag;
  }

  template <typename Text>
  Entry* intern(Text&& text, std::uint64_t hash) {
    Shard& shard = shard_of(hash);
    std::lock_guard lock(shard.mutex);
    const TextKey key{std::string_view(text), hash};
    if (auto it = shard.entries.find(key); it != shard.entries.end()) {
      (*it)->count.fetch_add(1, std::memory_order_relaxed);
      return *it;
    }
    auto entry = std::make_unique<Entry>(hash, std::string(std::forward<Text>(text)));
    shard.entries.insert(entry.get());
    entry->count.fetch_add(1, std::memory_order_relaxed);  // the caller's count
    return entry.release();
  }

  // Erases the entry when only the store's reference is left.
  bool erase_if_unreferenced(const Entry* entry, std::uint64_t hash) noexcept {
    Shard& shard = shard_of(hash);
    Entry* taken = nullptr;
    {
      std::lock_guard lock(shard.mutex);
      auto it = shard.entries.find(EntryKey{entry, hash});
      if (it == shard.entries.end()) return false;
      if ((*it)->count.load(std::memory_order_acquire) != 1) return false;
      taken = *it;
      shard.entries.erase(it);
    }
    drop(taken);  // outside the lock
    return true;
  }

private:
  struct alignas(64) Shard {
    std::mutex mutex;
    boost::unordered_flat_set<Entry*, EntryHash, EntryEqual> entries;
  };

  // The low bits place an entry inside its shard's table, so the shard is
  // chosen by the high bits.
  Shard& shard_of(std::uint64_t hash) noexcept { return shards_[hash >> 57]; }

  std::array<Shard, shard_count> shards_;
};
static_assert(BasicStore::shard_count == (std::size_t{1} << 7));

BasicStore& store() {
  static BasicStore instance;
  return instance;
}

}  // namespace

std::uint64_t text_hash(std::string_view text) noexcept {
  std::uint64_t h = boost::hash_range(text.begin(), text.end());
  const unsigned __int128 product = static_cast<unsigned __int128>(h) * 0x9E3779B97F4A7C15ULL;
  return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
}

Handle<std::string>* intern(std::string_view text) { return store().intern(text, text_hash(text)); }

Handle<std::string>* intern(std::string&& text) {
  const std::uint64_t hash = text_hash(text);
  return store().intern(std::move(text), hash);
}

bool release(Handle<std::string>* entry) noexcept {
  const std::uint64_t hash = entry->hash;  // read while our count keeps the entry alive
  const std::int32_t previous = entry->count.fetch_sub(1, std::memory_order_acq_rel);
  std::atomic_thread_fence(std::memory_order_seq_cst);
  if (previous == 1) {
    delete entry;  // the store no longer held it
    return true;
  }
  if (previous == 2 && BasicStore::alive().load(std::memory_order_acquire))
    return store().erase_if_unreferenced(entry, hash);
  return false;
}

}  // namespace radude::flyweights::detail
