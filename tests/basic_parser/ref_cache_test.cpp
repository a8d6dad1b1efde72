#include "radude/basic_parser/ref_cache.hpp"

#include <gtest/gtest.h>

namespace radude {
namespace {

TEST(RefCache, LevelsForgetWhatTheyRecorded) {
    RefCache cache;
    cache.enter();
    EXPECT_TRUE(cache.lookup(std::uint64_t{10}));
    EXPECT_FALSE(cache.lookup(std::uint64_t{10}));
    EXPECT_FALSE(cache.lookup(std::uint64_t{0})) << "0 marks levels";

    cache.enter();
    EXPECT_FALSE(cache.lookup(std::uint64_t{10})) << "outer ids stay seen inside";
    EXPECT_TRUE(cache.lookup(std::uint64_t{20}));
    cache.enter();
    EXPECT_TRUE(cache.lookup(std::uint64_t{30}));
    cache.reset_depth(1);
    EXPECT_EQ(cache.depth(), 1u);
    EXPECT_TRUE(cache.lookup(std::uint64_t{20})) << "level 2 forgot 20";
    EXPECT_TRUE(cache.lookup(std::uint64_t{30})) << "level 3 forgot 30";
    cache.leave();
    cache.leave();
    cache.leave(); // at depth 0: nothing
    EXPECT_EQ(cache.depth(), 0u);
    EXPECT_TRUE(cache.lookup(std::uint64_t{10}));
}

TEST(RefCache, NextWalkStartsClean) {
    {
        RefCache walk;
        walk.enter();
        walk.enter();
        walk.lookup(std::uint64_t{7});
    }
    RefCache next;
    EXPECT_EQ(next.depth(), 0u);
    EXPECT_TRUE(next.lookup(std::uint64_t{7}));

    RefCache moved(std::move(next));
    EXPECT_FALSE(next.lookup(std::uint64_t{8})) << "a moved-from cache answers false";
    EXPECT_FALSE(moved.lookup(std::uint64_t{7}));
}

} // namespace
} // namespace radude
