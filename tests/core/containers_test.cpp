#include <radude/core/soa.hpp>
#include <radude/core/stable_vector.hpp>

#include <memory_resource>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

// Records the sizes of the blocks it hands out.
class RecordingResource : public std::pmr::memory_resource {
public:
  std::vector<std::size_t> sizes;
  int live = 0;

private:
  void* do_allocate(std::size_t bytes, std::size_t alignment) override {
    sizes.push_back(bytes);
    ++live;
    return std::pmr::new_delete_resource()->allocate(bytes, alignment);
  }
  void do_deallocate(void* p, std::size_t bytes, std::size_t alignment) override {
    --live;
    std::pmr::new_delete_resource()->deallocate(p, bytes, alignment);
  }
  bool do_is_equal(const memory_resource& other) const noexcept override { return this == &other; }
};

TEST(SOA, EmptyIsOneNullPointer) {
  radude::SOA<int, double> soa;
  static_assert(sizeof(soa) == sizeof(void*));
  EXPECT_EQ(soa.size(), 0u);
  EXPECT_EQ(soa.capacity(), 0u);
}

TEST(SOA, PushBackDoublesTheCapacityInOneBlock) {
  RecordingResource resource;
  {
    radude::SOA<std::uint8_t, std::uint8_t, void*, void*> soa;
    soa.realloc(1, &resource);
    std::vector<std::size_t> capacities{soa.capacity()};
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(soa.push_back(std::uint8_t(i), std::uint8_t(i + 1), nullptr, &soa), static_cast<std::size_t>(i));
      if (capacities.back() != soa.capacity()) capacities.push_back(soa.capacity());
    }
    EXPECT_EQ(capacities, (std::vector<std::size_t>{1, 2, 4, 8}));
    // 56-byte header plus 2c bytes rounded to 8, then 16c bytes.
    EXPECT_EQ(resource.sizes, (std::vector<std::size_t>{64 + 16, 64 + 32, 64 + 64, 72 + 128}));
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(soa.get<0>(i), i);
      EXPECT_EQ(soa.get<1>(i), i + 1);
      EXPECT_EQ(soa.get<3>(i), &soa);
    }
  }
  EXPECT_EQ(resource.live, 0);
}

TEST(SOA, ExtractKeepsTheOrderOfTheOtherRows) {
  radude::SOA<std::string, int> soa;
  soa.push_back(std::string("a"), 1);
  soa.push_back(std::string(40, 'b'), 2);
  soa.push_back(std::string("c"), 3);
  const auto [text, number] = soa.extract_at(1);
  EXPECT_EQ(text, std::string(40, 'b'));
  EXPECT_EQ(number, 2);
  ASSERT_EQ(soa.size(), 2u);
  EXPECT_EQ(soa.get<0>(0), "a");
  EXPECT_EQ(soa.get<0>(1), "c");
  EXPECT_THAT(soa.column<1>(), testing::ElementsAre(1, 3));
}

TEST(SOA, InsertEraseAndTruncateKeepTheOrderOfTheOtherRows) {
  radude::SOA<std::string, int> soa;
  soa.insert_at(0, std::string("b"), 2);                // into an empty store
  soa.insert_at(0, std::string("a"), 1);                // at the front
  soa.insert_at(2, std::string(40, 'd'), 4);            // at the end
  soa.insert_at(2, std::string("c"), 3);                // in the middle, growing the block
  EXPECT_THAT(soa.column<0>(), testing::ElementsAre("a", "b", "c", std::string(40, 'd')));
  EXPECT_THAT(soa.column<1>(), testing::ElementsAre(1, 2, 3, 4));
  soa.erase_at(1);
  EXPECT_THAT(soa.column<0>(), testing::ElementsAre("a", "c", std::string(40, 'd')));
  EXPECT_THAT(soa.column<1>(), testing::ElementsAre(1, 3, 4));
  soa.truncate(0);
  soa.truncate(2);
  EXPECT_THAT(soa.column<1>(), testing::ElementsAre(1));
  EXPECT_EQ(soa.capacity(), 4u) << "the block is kept";
  soa.truncate(1);
  EXPECT_TRUE(soa.empty());
}

TEST(SOA, ReserveAndReallocKeepRows) {
  radude::SOA<std::string> soa;
  soa.reserve(5);
  EXPECT_EQ(soa.capacity(), 8u);
  soa.reserve_exactly(9);
  EXPECT_EQ(soa.capacity(), 9u);
  for (int i = 0; i < 4; ++i) soa.push_back(std::string(30, char('a' + i)));
  soa.realloc(2);  // keeps the first two rows
  EXPECT_EQ(soa.size(), 2u);
  EXPECT_EQ(soa.get<0>(1), std::string(30, 'b'));
  soa.clear();
  EXPECT_EQ(soa.size(), 0u);
  EXPECT_EQ(soa.capacity(), 2u);
}

TEST(SOADeathTest, Misuse) {
  EXPECT_EXIT(
      {
        radude::SOA<int> soa;
        soa.push_back(1);
        soa.push_back(2);
        soa.extract_at(2);
      },
      testing::ExitedWithCode(1),
      testing::HasSubstr("\n  Precondition failed: i < sz: Index 2 is out of bounds for size 2\n"));
  EXPECT_EXIT(radude::SOA<int>().realloc(0), testing::ExitedWithCode(1),
              testing::HasSubstr("\n  Precondition failed: cap > 0\n"));
  EXPECT_EXIT(radude::SOA<int>().insert_at(1, 5), testing::ExitedWithCode(1),
              testing::HasSubstr("\n  Precondition failed: at <= sz: Index 1 is out of bounds for size 0\n"));
  EXPECT_EXIT(radude::SOA<int>().erase_at(0), testing::ExitedWithCode(1),
              testing::HasSubstr("Index 0 is out of bounds for size 0"));
  EXPECT_EXIT(radude::SOA<int>().truncate(1), testing::ExitedWithCode(1),
              testing::HasSubstr("\n  Precondition failed: n <= sz: Cannot remove 1 rows of 0\n"));
}

TEST(StableVector, ElementsNeverMove) {
  RecordingResource resource;
  {
    radude::StableVector<std::string, 512> vector(&resource);
    for (int i = 0; i < 512; ++i) vector.emplace_back(std::to_string(i));
    EXPECT_EQ(vector.block_count(), 1u);
    const std::string* first = &vector[0];
    vector.emplace_back("last");
    EXPECT_EQ(vector.block_count(), 2u);
    EXPECT_EQ(vector.size(), 513u);
    EXPECT_EQ(&vector[0], first);
    EXPECT_EQ(vector[512], "last");
    EXPECT_EQ(vector[511], "511");
  }
  EXPECT_EQ(resource.live, 0);
}

TEST(StableVectorDeathTest, IndexAtSize) {
  using Small = radude::StableVector<int, 4>;
  EXPECT_EXIT(
      {
        Small vector;
        vector.emplace_back(1);
        (void)vector[1];
      },
      testing::ExitedWithCode(1), testing::HasSubstr("\n  Precondition failed: index < size()\n"));
}

}  // namespace
