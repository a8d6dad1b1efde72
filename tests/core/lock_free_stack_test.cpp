#include <radude/core/lock_free_stack.hpp>

#include <atomic>
#include <optional>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

struct Tracked {
  static inline std::atomic<int> made = 0;
  static inline std::atomic<int> destroyed = 0;
  explicit Tracked(int id_) : id(id_) { made.fetch_add(1); }
  ~Tracked() { destroyed.fetch_add(1); }
  int id;
  std::atomic<bool> in_use = false;
};

class LockFreePoolTest : public testing::Test {
protected:
  void SetUp() override {
    Tracked::made = 0;
    Tracked::destroyed = 0;
  }
};

using Pool = radude::LockFreePool<Tracked>;

TEST_F(LockFreePoolTest, GivenBackObjectIsBorrowedAgain) {
  Pool pool(4);
  Tracked* first;
  {
    auto lease = pool.acquire([] { return 1; });
    first = lease.get();
    lease->id = 42;  // the state it is left in comes back with it
  }
  EXPECT_EQ(pool.idle(), 1);
  auto again = pool.acquire([] { return 2; });
  EXPECT_EQ(again.get(), first);
  EXPECT_EQ(again->id, 42);
  EXPECT_EQ(Tracked::made.load(), 1);
}

TEST_F(LockFreePoolTest, MostRecentlyGivenBackComesFirst) {
  Pool pool(4);
  auto a = pool.acquire([] { return 1; });
  auto b = pool.acquire([] { return 2; });
  Tracked* pa = a.get();
  Tracked* pb = b.get();
  EXPECT_TRUE(b.give_back());
  EXPECT_TRUE(a.give_back());
  EXPECT_EQ(a.get(), nullptr);
  EXPECT_EQ(pool.acquire([] { return 0; }).get(), pa);
  auto first = pool.acquire([] { return 0; });
  auto second = pool.acquire([] { return 0; });
  EXPECT_EQ(first.get(), pa);
  EXPECT_EQ(second.get(), pb);
}

TEST_F(LockFreePoolTest, KeepsAtMostMaxSizeIdleObjects) {
  Pool pool(4);
  std::vector<Pool::Lease> leases;
  for (int i = 0; i < 5; ++i) leases.push_back(pool.acquire([i] { return i; }));
  std::vector<bool> kept;
  for (auto& lease : leases) kept.push_back(lease.give_back());
  EXPECT_EQ(kept, (std::vector<bool>{true, true, true, true, false}));
  EXPECT_EQ(pool.idle(), 4);
  EXPECT_EQ(Tracked::destroyed.load(), 1);
}

TEST_F(LockFreePoolTest, LeaseOutlivesItsPool) {
  std::optional<Pool::Lease> lease;
  {
    Pool pool(4);
    auto idle = pool.acquire([] { return 1; });
    lease.emplace(pool.acquire([] { return 2; }));
  }
  EXPECT_EQ(Tracked::destroyed.load(), 0);  // the idle object lives in the shared stack
  EXPECT_EQ((*lease)->id, 2);
  EXPECT_TRUE(lease->give_back());
  lease.reset();
  EXPECT_EQ(Tracked::destroyed.load(), 2);
}

TEST_F(LockFreePoolTest, ConcurrentBorrowersNeverShareAnObject) {
  {
    Pool pool(3);  // fewer idle slots than threads: objects are also freed and made
    std::atomic<int> shared = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
      threads.emplace_back([&, t] {
        for (int i = 0; i < 20000; ++i) {
          auto lease = pool.acquire([t] { return t; });
          if (lease->in_use.exchange(true)) shared.fetch_add(1);
          lease->id = t;
          if (lease->id != t) shared.fetch_add(1);
          lease->in_use.store(false);
        }
      });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(shared.load(), 0);
    EXPECT_LE(pool.idle(), 8);
  }
  EXPECT_EQ(Tracked::made.load(), Tracked::destroyed.load());
}

TEST(LockFreeStackDeathTest, PushingNullEndsTheProcess) {
  EXPECT_EXIT(
      {
        radude::LockFreeStack<int> stack(4);
        stack.push(nullptr);
      },
      testing::ExitedWithCode(1), testing::HasSubstr("\n  Precondition failed: node != nullptr\n"));
}

TEST(LockFreeStack, MoveTakesTheNodes) {
  radude::LockFreeStack<int> stack(8);
  stack.push_node(stack.make_node(1));
  stack.push_node(stack.make_node(2));
  radude::LockFreeStack<int> moved(std::move(stack));
  EXPECT_EQ(stack.size(), 0);
  EXPECT_EQ(stack.pop_node(), nullptr);
  EXPECT_EQ(moved.size(), 2);
  auto* top = moved.pop_node();
  EXPECT_EQ(top->value, 2);
  moved.free_node(top);
}

}  // namespace
