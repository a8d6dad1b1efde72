#include <radude/core/intrusive_refcount.hpp>

#include <atomic>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

struct Counted : radude::AtomicIntrusiveBase {
  explicit Counted(std::atomic<int>& destroyed) : destroyed(destroyed) {}
  ~Counted() override { destroyed.fetch_add(1); }
  std::atomic<int>& destroyed;
};

TEST(IntrusiveRefcount, LastOfManyHandlesOnManyThreadsDestroysOnce) {
  for (int round = 0; round < 50; ++round) {
    std::atomic<int> destroyed = 0;
    auto ref = radude::Ref<Counted>::adopt(new Counted(destroyed));
    EXPECT_EQ(ref->use_count(), 1);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
      threads.emplace_back([copy = ref]() mutable {
        for (int i = 0; i < 100; ++i) {
          radude::Ref<Counted> again = copy;
          radude::Ref<Counted> moved = std::move(again);
        }
      });
    ref.reset();
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(destroyed.load(), 1);
  }
}

TEST(IntrusiveRefcount, AssigningTheSameObjectKeepsTheCount) {
  std::atomic<int> destroyed = 0;
  auto a = radude::Ref<Counted>::adopt(new Counted(destroyed));
  radude::Ref<Counted> b = a;
  EXPECT_EQ(a->use_count(), 2);

  auto& self = a;
  a = self;
  EXPECT_EQ(a->use_count(), 2);
  a = b;
  EXPECT_EQ(a->use_count(), 2);
  a = std::move(b);  // same pointee: both keep it
  EXPECT_EQ(a.get(), b.get());
  EXPECT_EQ(a->use_count(), 2);

  Counted* raw = b.release();
  EXPECT_EQ(b.get(), nullptr);
  auto adopted = radude::Ref<Counted>::adopt(raw);
  EXPECT_EQ(a->use_count(), 2);
  adopted.reset();
  a.reset();
  EXPECT_EQ(destroyed.load(), 1);
}

TEST(IntrusiveRefcount, AssignmentReleasesTheOldObject) {
  std::atomic<int> destroyed = 0;
  auto a = radude::Ref<Counted>::adopt(new Counted(destroyed));
  auto b = radude::Ref<Counted>::adopt(new Counted(destroyed));
  Counted* second = b.get();
  a = b;
  EXPECT_EQ(destroyed.load(), 1);
  EXPECT_EQ(second->use_count(), 2);
  radude::Ref<Counted> c(*second);  // from a reference: one more
  EXPECT_EQ(second->use_count(), 3);
  c.reset();
  EXPECT_EQ(second->use_count(), 2);
  radude::Ref<const radude::AtomicIntrusiveBase> base = a;  // to a const base
  EXPECT_EQ(second->use_count(), 3);
  b = radude::Ref<Counted>::adopt(new Counted(destroyed));
  EXPECT_EQ(second->use_count(), 2);  // a and base
  a = std::move(b);                   // a moves off the shared object
  EXPECT_EQ(second->use_count(), 1);
  EXPECT_EQ(b.get(), nullptr);
}

TEST(IntrusiveRefcount, OptionalRefMayBeEmpty) {
  radude::OptionalRef<Counted> empty;
  EXPECT_FALSE(empty.has_value());
  std::atomic<int> destroyed = 0;
  auto full = radude::OptionalRef<Counted>::adopt(new Counted(destroyed));
  EXPECT_TRUE(full.has_value());
  EXPECT_EQ(&full.get(), full.raw());
}

TEST(IntrusiveRefcountDeathTest, EmptyOptionalGetAndUnderflowEndTheProcess) {
  EXPECT_EXIT(radude::OptionalRef<Counted>().get(), testing::ExitedWithCode(1),
              testing::HasSubstr("\n  Postcondition failed: has_value()\n\n"));
  EXPECT_EXIT(
      {
        std::atomic<int> destroyed = 0;
        Counted counted(destroyed);
        counted.dec_ref();  // 1 -> 0
        counted.dec_ref();
      },
      testing::ExitedWithCode(1),
      testing::HasSubstr("\n  Precondition failed: count != 0: Reference counter underflow!\n\n"));
}

}  // namespace
