#include <radude/core/tl_cache.hpp>

#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

struct Scratch {
  std::vector<int> stack;
  int depth = 0;
  void reset() {
    stack.clear();
    depth = 0;
  }
};
using Cache = radude::TLCache<Scratch>;

TEST(TLCache, NestedBorrowsGetDistinctObjects) {
  Scratch* first;
  {
    auto a = Cache::borrow();
    auto b = Cache::borrow();
    EXPECT_NE(&*a, &*b);
    first = &*a;
    a->stack.push_back(1);
    a->depth = 3;
  }
  auto again = Cache::borrow();
  EXPECT_EQ(&*again, first);
  EXPECT_TRUE(again->stack.empty());
  EXPECT_EQ(again->depth, 0);
}

TEST(TLCache, ThreadKeepsFiveIdleObjects) {
  std::thread([] {
    std::vector<Scratch*> order;
    {
      std::vector<radude::Borrowed<Scratch>> nested;
      for (int i = 0; i < 8; ++i) {
        nested.push_back(Cache::borrow());
        order.push_back(&*nested.back());
      }
      EXPECT_EQ(Cache::items().size(), 8u);
    }
    ASSERT_EQ(Cache::items().size(), 5u);
    std::vector<const Scratch*> kept;
    for (const auto& item : Cache::items()) kept.push_back(&item.value);
    EXPECT_EQ(kept, (std::vector<const Scratch*>(order.begin(), order.begin() + 5)));
  }).join();
}

TEST(TLCache, HandleReleasedOnAnotherThreadStaysWithItsOwner) {
  auto borrowed = Cache::borrow();
  Scratch* object = &*borrowed;
  borrowed->depth = 7;
  std::size_t items_there = 99;
  std::thread([&] {
    { auto moved = std::move(borrowed); }
    auto own = Cache::borrow();  // this thread's cache does not hold the foreign object
    items_there = Cache::items().size();
  }).join();
  EXPECT_EQ(items_there, 1u);
  EXPECT_EQ(object->depth, 0);
  const auto& items = Cache::items();
  EXPECT_TRUE(std::any_of(items.begin(), items.end(), [&](const auto& item) {
    return &item.value == object && item.ref_count == 0;
  }));
  auto again = Cache::borrow();
  EXPECT_EQ(&*again, object);
}

TEST(TLCache, OwnerReborrowsAForeignReturnOnlyAfterItsReset) {
  // The handle ends on another thread while the owner keeps borrowing: the
  // owner may get the object back only once it is reset (under
  // ThreadSanitizer a reset after the count reached zero is a data race).
  for (int round = 0; round < 50; ++round) {
    auto borrowed = Cache::borrow();
    Scratch* object = &*borrowed;
    borrowed->stack.assign(64, round);
    borrowed->depth = round + 1;
    std::thread returner([handle = std::move(borrowed)]() mutable { auto last = std::move(handle); });
    for (;;) {
      auto again = Cache::borrow();
      if (&*again != object) continue;
      EXPECT_TRUE(again->stack.empty());
      EXPECT_EQ(again->depth, 0);
      again->depth = -1;
      break;
    }
    returner.join();
  }
}

TEST(TLCacheDeathTest, MovedFromHandle) {
  EXPECT_EXIT(
      {
        auto a = Cache::borrow();
        auto b = std::move(a);
        a->depth = 1;
      },
      testing::ExitedWithCode(1), testing::HasSubstr("\n  Postcondition failed: ptr_ != nullptr\n"));
}

}  // namespace
