#include <radude/core/arena.hpp>

#include <memory_resource>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using radude::detail::GenericArenaStorage;

// A typed arena over the storage, combining its operations the way the
// document arenas do.
template <typename T, std::uint32_t ItemsPerBlock>
class TestArena {
public:
  explicit TestArena(std::pmr::memory_resource* resource) : storage_(resource) {}
  ~TestArena() {
    const auto blocks = storage_.blocks();
    for (std::size_t b = 0; b < blocks.size(); ++b) {
      const std::uint32_t items =
          b + 1 == blocks.size() ? storage_.items_in_last_block(ItemsPerBlock) : ItemsPerBlock;
      for (std::uint32_t i = 0; i < items; ++i) slot(static_cast<std::uint32_t>(b), i)->~T();
      storage_.resource()->deallocate(blocks[b], ItemsPerBlock * sizeof(T), alignof(T));
    }
  }

  T* create(T value) {
    if (auto index = storage_.take_free(ItemsPerBlock)) {
      T* at = slot(*index / ItemsPerBlock, *index % ItemsPerBlock);
      at->~T();
      return new (at) T(std::move(value));
    }
    const auto position = storage_.allocate(ItemsPerBlock, sizeof(T), alignof(T));
    return new (slot(position.block, position.item)) T(std::move(value));
  }

  void release(const T* object) { storage_.vrelease(index_of(object)); }
  void take_back(const T* object) { storage_.reuse(index_of(object), ItemsPerBlock); }
  void release_all() { storage_.release_all(ItemsPerBlock); }

  std::vector<T> live() const {
    std::vector<T> out;
    for (auto it = storage_.begin(ItemsPerBlock); it != std::default_sentinel; ++it)
      out.push_back(*reinterpret_cast<const T*>(it.block() + it.item() * sizeof(T)));
    return out;
  }

  GenericArenaStorage& storage() { return storage_; }

private:
  T* slot(std::uint32_t block, std::uint32_t item) const {
    return reinterpret_cast<T*>(storage_.blocks()[block] + item * sizeof(T));
  }
  std::uint32_t index_of(const T* object) const {
    const auto block = storage_.find_block(object, ItemsPerBlock * sizeof(T));
    const std::uint32_t index =
        block ? *block * ItemsPerBlock +
                    static_cast<std::uint32_t>((reinterpret_cast<const std::byte*>(object) - storage_.blocks()[*block]) /
                                               sizeof(T))
              : 0;
    return storage_.assert_idx(block ? std::optional(index) : std::nullopt);
  }

  GenericArenaStorage storage_;
};

using Arena = TestArena<std::string, 4>;

TEST(Arena, EmptyStorage) {
  GenericArenaStorage storage(std::pmr::get_default_resource());
  EXPECT_EQ(storage.size(4), 0u);
  EXPECT_FALSE(storage.take_free(4).has_value());
  EXPECT_TRUE(storage.begin(4) == std::default_sentinel);
  storage.release_all(4);
  EXPECT_EQ(storage.first_free(), -1);
  EXPECT_EQ(storage.capacity(), 0u);
}

TEST(Arena, ReleasedItemsAreReusedLowestIndexFirst) {
  Arena arena(std::pmr::get_default_resource());
  std::vector<std::string*> items;
  for (int i = 0; i < 7; ++i) items.push_back(arena.create(std::to_string(i)));
  EXPECT_EQ(arena.storage().size(4), 7u);
  EXPECT_EQ(arena.storage().blocks().size(), 2u);
  arena.release(items[5]);
  arena.release(items[2]);
  EXPECT_EQ(arena.live(), (std::vector<std::string>{"0", "1", "3", "4", "6"}));
  EXPECT_EQ(arena.create("a"), items[2]);
  EXPECT_EQ(arena.create("b"), items[5]);
  EXPECT_EQ(arena.create("c"), items[6] + 1);  // nothing free: next new slot
  EXPECT_EQ(arena.live(), (std::vector<std::string>{"0", "1", "a", "3", "4", "b", "6", "c"}));

  arena.release(items[1]);
  arena.release(items[3]);
  arena.take_back(items[1]);
  EXPECT_EQ(arena.storage().first_free(), 3);
  EXPECT_EQ(arena.create("d"), items[3]);
}

TEST(Arena, ReleaseAllReusesExistingSlotsInOrder) {
  std::pmr::monotonic_buffer_resource resource;
  Arena arena(&resource);
  std::vector<std::string*> items;
  for (int i = 0; i < 6; ++i) items.push_back(arena.create(std::to_string(i)));
  arena.release_all();
  EXPECT_TRUE(arena.storage().begin(4) == std::default_sentinel);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(arena.create("again"), items[i]);
  EXPECT_EQ(arena.storage().blocks().size(), 2u);
  arena.create("new");
  EXPECT_EQ(arena.storage().blocks().size(), 2u);
  arena.create("new");
  arena.create("new");
  EXPECT_EQ(arena.storage().blocks().size(), 3u);
}

TEST(Arena, IteratorSkipsFreeItems) {
  Arena arena(std::pmr::get_default_resource());
  std::vector<std::string*> items;
  for (int i = 0; i < 5; ++i) items.push_back(arena.create(std::to_string(i)));
  EXPECT_EQ(arena.live(), (std::vector<std::string>{"0", "1", "2", "3", "4"}));
  arena.release(items[0]);
  arena.release(items[1]);
  EXPECT_EQ(arena.live(), (std::vector<std::string>{"2", "3", "4"}));
  arena.release(items[4]);
  EXPECT_EQ(arena.live(), (std::vector<std::string>{"2", "3"}));
  arena.release(items[2]);
  arena.release(items[3]);
  EXPECT_TRUE(arena.storage().begin(4) == std::default_sentinel);
}

TEST(Arena, BitsetGrowsByPowersOfTwo) {
  GenericArenaStorage storage(std::pmr::get_default_resource());
  std::vector<std::size_t> capacities;
  for (int i = 0; i < 5 * 16; ++i) storage.allocate(16, 8, 8);
  EXPECT_EQ(storage.capacity(), 80u);
  EXPECT_TRUE(storage.is_valid({4, 15}, 16));
  EXPECT_FALSE(storage.is_valid({5, 0}, 16));
  EXPECT_FALSE(storage.is_valid({0, 16}, 16));
  for (auto* block : storage.blocks()) std::pmr::get_default_resource()->deallocate(block, 16 * 8, 8);
}

TEST(Arena, BlockPositionDebugForm) {
  EXPECT_EQ(fmt::format("{:#}", radude::BlockPosition{1, 2}), "BlockPosition { .block = 1, .item = 2, }");
}

TEST(ArenaDeathTest, MisuseEndsTheProcess) {
  EXPECT_EXIT(
      {
        Arena arena(std::pmr::get_default_resource());
        auto* item = arena.create("x");
        arena.release(item);
        arena.release(item);
      },
      testing::ExitedWithCode(1), testing::HasSubstr("\n  Precondition failed: !free_items_.test(idx): Double release\n"));
  EXPECT_EXIT(
      {
        Arena arena(std::pmr::get_default_resource());
        Arena other(std::pmr::get_default_resource());
        arena.create("x");
        arena.release(other.create("y"));
      },
      testing::ExitedWithCode(1),
      testing::HasSubstr("\n  Precondition failed: idx.has_value(): Cannot release item not from this arena\n"));
  EXPECT_EXIT(
      {
        GenericArenaStorage storage(std::pmr::get_default_resource());
        storage.vrelease(3);
      },
      testing::ExitedWithCode(1), testing::ContainsRegex(":0: [^\n]*vrelease[^\n]*:\n  pos < m_num_bits\n"));
  EXPECT_EXIT(
      {
        GenericArenaStorage storage(std::pmr::get_default_resource());
        (void)storage.begin(4).block();
      },
      testing::ExitedWithCode(1),
      testing::HasSubstr("\n  Postcondition failed: *this != std::default_sentinel: Exhausted iterator\n"));
}

}  // namespace
