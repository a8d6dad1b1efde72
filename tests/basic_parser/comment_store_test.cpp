// The comment store of nodes and references: one null pointer until the
// first comment, one block from the chosen memory resource, rows kept in
// order through insertions and removals, and every row's text and label
// given back when rows go.

#include "radude/basic_parser/syntax_tables.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace radude {
namespace {

/// Counts the blocks a store takes and gives back.
class CountingResource : public std::pmr::memory_resource {
public:
    int live = 0;
    std::vector<std::size_t> sizes;

private:
    void* do_allocate(std::size_t bytes, std::size_t alignment) override {
        ++live;
        sizes.push_back(bytes);
        return std::pmr::new_delete_resource()->allocate(bytes, alignment);
    }
    void do_deallocate(void* p, std::size_t bytes, std::size_t alignment) override {
        --live;
        std::pmr::new_delete_resource()->deallocate(p, bytes, alignment);
    }
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }
};

AstComment comment(std::string_view text, std::string_view label = {}) {
    AstComment c;
    c.text = std::pmr::string(text);
    if (!label.empty()) c.label = StringID(label);
    return c;
}

std::vector<std::string> texts(const CommentStore& store) {
    std::vector<std::string> out;
    for (const AstComment& c : store.column<0>()) out.emplace_back(c.text);
    return out;
}

TEST(CommentStore, GrowsInOneBlockAndKeepsOrderThroughEdits) {
    CountingResource resource;
    {
        CommentStore store;
        EXPECT_EQ(sizeof(store), sizeof(void*));
        std::vector<std::size_t> capacities;
        for (int i = 0; i < 5; ++i) {
            AstComment c = comment(std::string(32, static_cast<char>('a' + i)), "leading-0");
            // The first row picks the resource; later growth keeps it.
            store.push_back(i == 0 ? &resource : nullptr, std::move(c));
            EXPECT_TRUE(c.text.empty()) << "the row was moved in";
            capacities.push_back(store.capacity());
        }
        EXPECT_EQ(capacities, (std::vector<std::size_t>{1, 2, 4, 4, 8}));
        EXPECT_EQ(resource.live, 1) << "one block, from the store's own resource";

        store.insert_at(1, comment("inserted", "inner-1"));
        store.erase_at(3);
        store.truncate(2);
        EXPECT_EQ(texts(store), (std::vector<std::string>{std::string(32, 'a'), "inserted", std::string(32, 'b')}));
        EXPECT_EQ(store.get<0>(1).label, StringID("inner-1"));

        store.realloc(2);
        EXPECT_EQ(texts(store), (std::vector<std::string>{std::string(32, 'a'), "inserted"}))
            << "a smaller block keeps the first rows";
    }
    EXPECT_EQ(resource.live, 0) << "releasing the store gives its block back";
}

TEST(CommentStoreDeathTest, IndexesBeyondTheRows) {
    CommentStore store;
    store.push_back(comment("only"));
    EXPECT_DEATH(store.extract_at(1), "Precondition failed: i < sz: Index 1 is out of bounds for size 1");
    EXPECT_DEATH(store.insert_at(2, comment("late")), "Index 2 is out of bounds for size 1");
    EXPECT_DEATH(store.truncate(2), "Precondition failed: n <= sz");
}

} // namespace
} // namespace radude
