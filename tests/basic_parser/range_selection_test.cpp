#include "radude/basic_parser/range_selection.hpp"

#include "test_language.hpp"

#include <gtest/gtest.h>

#include <map>

namespace radude {
namespace {

using namespace testing;

// {"a": 1, "b": [2, 3], "c": 4} as an AST: the object, its pairs, and the
// numbers of the array under pair "b".
struct JsonTree : ::testing::Test {
    static constexpr std::string_view kText = R"({"a": 1, "b": [2, 3], "c": 4})";
    std::vector<Diagnostic> diagnostics;
    basic_shared_document_t doc = build_json(kText, diagnostics);
    std::map<const BasicAstNode*, std::vector<const BasicAstNode*>> children;
    const BasicAstNode* root = nullptr;
    std::vector<const BasicAstNode*> pairs, numbers;

    const BasicAstNode* node_for(const tree_sitter::Node& cst) {
        auto& node = as_test(doc).add_node(1);
        node.set_cst_node(cst);
        return &node;
    }
    void SetUp() override {
        auto object = *doc->parse_result()->tree.root_node().named_child(0);
        root = node_for(object);
        for (std::uint32_t i = 0; i < object.named_child_count(); ++i) {
            auto pair = *object.named_child(i);
            pairs.push_back(node_for(pair));
            children[root].push_back(pairs.back());
        }
        auto array = *(*object.named_child(1)).child_by_field_name("value");
        for (std::uint32_t i = 0; i < array.named_child_count(); ++i) {
            numbers.push_back(node_for(*array.named_child(i)));
            children[pairs[1]].push_back(numbers.back());
        }
    }
    std::optional<RangeSelection> select(std::uint32_t offset, std::uint32_t end) {
        ChildrenFn fn{&children, [](const void* object, const BasicAstNode& node,
                                    std::uint32_t chunk) -> std::optional<ChildChunk> {
                          auto& map = *static_cast<const decltype(children)*>(object);
                          auto it = map.find(&node);
                          if (chunk != 0 || it == map.end()) return std::nullopt;
                          return ChildChunk(std::span<const BasicAstNode* const>(it->second));
                      }};
        return find_nodes_in_range(*root, ByteSpan{offset, end}, fn);
    }
    static std::uint32_t at(std::string_view needle) { return static_cast<std::uint32_t>(kText.find(needle)); }
};

TEST_F(JsonTree, RangesOutsideOrAtTheEndSelectNothing) {
    EXPECT_FALSE(select(100, 120));
    const auto end = static_cast<std::uint32_t>(kText.size());
    EXPECT_FALSE(select(end, end));
}

TEST_F(JsonTree, ARangeInsideOneLeafDescendsToIt) {
    auto s = select(at("2"), at("2") + 1);
    ASSERT_TRUE(s);
    ASSERT_TRUE(std::holds_alternative<WholeNode>(s->selection));
    EXPECT_EQ(std::get<WholeNode>(s->selection).node, numbers[0]);
    EXPECT_EQ(s->depth, 1u);
}

TEST_F(JsonTree, ARangeInANodesOwnTokensSelectsThatNode) {
    auto s = select(at(", 3"), at(", 3") + 1);
    ASSERT_TRUE(s);
    ASSERT_TRUE(std::holds_alternative<EnclosingNode>(s->selection));
    EXPECT_EQ(std::get<EnclosingNode>(s->selection).node, pairs[1]);
    EXPECT_EQ(s->depth, 0u);
}

TEST_F(JsonTree, ARangeOverTwoSiblingsSelectsTheirSlice) {
    auto s = select(at("1"), at("[2"));
    ASSERT_TRUE(s);
    ASSERT_TRUE(std::holds_alternative<ChildSlice>(s->selection));
    const auto& slice = std::get<ChildSlice>(s->selection);
    EXPECT_EQ(slice.parent, root);
    EXPECT_EQ(slice.first, (ChildIndex{0, 0}));
    EXPECT_EQ(slice.last, (ChildIndex{0, 2}));
    EXPECT_EQ(s->depth, 0u);
}

TEST_F(JsonTree, ARangeFromBeforeTheFirstChildOverEverythingSelectsTheRoot) {
    auto s = select(0, static_cast<std::uint32_t>(kText.size()));
    ASSERT_TRUE(s);
    ASSERT_TRUE(std::holds_alternative<WholeNode>(s->selection));
    EXPECT_EQ(std::get<WholeNode>(s->selection).node, root);
    EXPECT_EQ(s->depth, 0u);
}

TEST(ByteSpans, IntersectionOfEmptyAndNonEmptyRanges) {
    EXPECT_TRUE(span_intersects({5, 5}, {5, 9}));
    EXPECT_FALSE(span_intersects({9, 9}, {5, 9})) << "a position at a node's end does not select it";
    EXPECT_TRUE(span_intersects({0, 6}, {5, 9}));
    EXPECT_FALSE(span_intersects({0, 5}, {5, 9}));
    EXPECT_EQ(span_union({3, 4}, {1, 2}), (ByteSpan{1, 4}));
}

} // namespace
} // namespace radude

namespace radude {
namespace {

TEST(ByteSpans, DebugTextShowsTheFields) {
    EXPECT_EQ(fmt::format("{}", ChildIndex{1, 2}), "{ .chunk = 1, .node = 2, }");
    EXPECT_EQ(fmt::format("{:#}", ChildIndex{1, 2}), "ChildIndex { .chunk = 1, .node = 2, }");
    EXPECT_EQ(fmt::format("{:##}", ByteSpan{3, 4}), "radude::ByteSpan { .offset = 3, .end = 4, }");
    EXPECT_EQ(fmt::format("{}", ChildSlice{nullptr, {0, 1}, {0, 3}}),
              "{ .first = { .chunk = 0, .node = 1, }, .last = { .chunk = 0, .node = 3, }, }");
}

}  // namespace
}  // namespace radude
