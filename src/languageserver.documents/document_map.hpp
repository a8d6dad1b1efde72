#pragma once
// A concurrent map from URL to guarded document: the entries are spread over
// shards, each a flat map under its own mutex, so traffic on different URLs
// rarely contends. Calling back into the same map while one of its shards is
// locked by the calling thread (from a visitor or a maker) is a contract
// failure instead of a deadlock.

#include <radude/core/contracts.hpp>
#include <radude/languageserver.documents/shared_mutex.hpp>

#include <boost/unordered/unordered_flat_map.hpp>
#include <boost/url/url.hpp>
#include <boost/url/url_view.hpp>

#include <array>
#include <memory_resource>
#include <mutex>

namespace radude::detail {

// The library's own digest does not remove dot segments while its equality
// does; hashing the normalised form keeps equal URLs in one bucket.
struct UrlHash {
  using is_transparent = void;
  size_t operator()(const boost::urls::url_view_base& url) const {
    return std::hash<boost::urls::url>{}(boost::urls::url(url).normalize());
  }
};

// The URL library's comparison: syntax-based, after normalisation.
struct UrlEqual {
  using is_transparent = void;
  bool operator()(const boost::urls::url_view_base& a, const boost::urls::url_view_base& b) const noexcept {
    return a == b;
  }
};

class DocumentMap {
public:
  using Map = boost::unordered_flat_map<boost::urls::url, shared_text_document_t, UrlHash, UrlEqual,
                                        std::pmr::polymorphic_allocator<std::pair<const boost::urls::url, shared_text_document_t>>>;

  explicit DocumentMap(std::pmr::memory_resource* memory) : shards_(make_shards(memory)) {}
  DocumentMap(const DocumentMap&) = delete;
  DocumentMap& operator=(const DocumentMap&) = delete;

  /// Runs `f` on the shard map that holds (or would hold) `url`, under its lock.
  template <class F>
  decltype(auto) with_entry(const boost::urls::url_view_base& url, F&& f) {
    Shard& shard = shards_[UrlHash{}(url) % shard_count];
    Busy busy(this, shard.mutex);
    return f(shard.map);
  }

  /// Calls `f` for every entry, one shard at a time under its lock.
  template <class F>
  void for_each(F&& f) {
    for (Shard& shard : shards_) {
      Busy busy(this, shard.mutex);
      for (auto& [url, document] : shard.map) f(url, document);
    }
  }

private:
  static constexpr size_t shard_count = 16;
  struct Shard {
    explicit Shard(std::pmr::memory_resource* memory) : map(Map::allocator_type(memory)) {}
    std::mutex mutex;
    Map map;
  };

  // Marks the map busy on this thread while one of its shards is locked.
  class Busy {
  public:
    Busy(const DocumentMap* map, std::mutex& mutex) : lock_(check(map, mutex)), previous_(busy_) { busy_ = map; }
    ~Busy() { busy_ = previous_; }

  private:
    static std::mutex& check(const DocumentMap* map, std::mutex& mutex) {
      RADUDE_PRECONDITION(busy_ != map, "text document store re-entered from a visitor or a document maker");
      return mutex;
    }
    std::lock_guard<std::mutex> lock_;
    const DocumentMap* previous_;
  };

  template <size_t... I>
  static std::array<Shard, shard_count> make_shards_impl(std::pmr::memory_resource* memory, std::index_sequence<I...>) {
    return {{((void)I, Shard(memory))...}};
  }
  static std::array<Shard, shard_count> make_shards(std::pmr::memory_resource* memory) {
    return make_shards_impl(memory, std::make_index_sequence<shard_count>());
  }

  static inline thread_local const DocumentMap* busy_ = nullptr;
  std::array<Shard, shard_count> shards_;
};

}  // namespace radude::detail
