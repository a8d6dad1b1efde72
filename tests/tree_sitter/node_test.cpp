#include <radude/tree_sitter/node.hpp>
#include <radude/tree_sitter/parser.hpp>

#include <json_grammar.hpp>

#include <gtest/gtest.h>

#include <string>

using namespace tree_sitter;

namespace {

Tree parse(std::string_view text) {
  Parser parser;
  EXPECT_TRUE(parser.set_language(tree_sitter_json()));
  auto tree = parser.parse_string(text);
  EXPECT_TRUE(tree);
  return std::move(*tree);
}

constexpr std::string_view source = R"({"a": [1, 2], "b": null})";

TEST(Node, NavigationAnswersEmptyAtTheEdges) {
  Tree tree = parse(source);
  Node root = tree.root_node();
  EXPECT_EQ(root.type(), "document");
  EXPECT_FALSE(root.parent());
  EXPECT_FALSE(root.child(root.child_count()));
  Node object = *root.child(0);
  EXPECT_EQ(object.type(), "object");
  EXPECT_EQ(object.parent(), root);
  EXPECT_FALSE(object.child_by_field_name("key"));

  Node first_pair = *object.named_child(0);
  EXPECT_EQ(first_pair.child_by_field_name("key")->text(source), R"("a")");
  EXPECT_EQ(first_pair.child_by_field_name("value")->type(), "array");
  EXPECT_EQ(first_pair.field_name_for_child(0), "key");
  EXPECT_FALSE(first_pair.field_name_for_child(1));  // the ":"
  auto key_id = root.language().field_id_for_name("key");
  ASSERT_TRUE(key_id);
  EXPECT_EQ(first_pair.child_by_field_id(*key_id), first_pair.child_by_field_name("key"));

  Node last = *object.child(object.child_count() - 1);
  EXPECT_EQ(last.type(), "}");
  EXPECT_FALSE(last.is_named());
  EXPECT_FALSE(last.next_sibling());
  EXPECT_EQ(object.child_with_descendant(*first_pair.child(0)), first_pair);

  auto one = root.named_descendant_for_byte_range(7, 8);
  ASSERT_TRUE(one);
  EXPECT_EQ(one->type(), "number");
  EXPECT_EQ(one->text(source), "1");
  EXPECT_EQ(one->start_point(), (TSPoint{0, 7}));
  EXPECT_EQ(std::string(root.string().data(), root.string().size()).substr(0, 17), "(document (object");
}

TEST(Node, TextOfAShrunkSourceIsEmpty) {
  Tree tree = parse(source);
  Node object = *tree.root_node().child(0);
  ASSERT_EQ(object.end_byte(), source.size());
  EXPECT_EQ(object.text(source), source);
  EXPECT_EQ(object.text(source.substr(0, source.size() - 1)), "");
}

TEST(Node, SpanOrderDiffersFromIdentity) {
  // A document holding only a number: document, number share one span.
  Tree tree = parse("42");
  Node root = tree.root_node();
  Node number = *root.child(0);
  EXPECT_EQ(root <=> number, std::strong_ordering::equal);
  EXPECT_FALSE(root == number);
  Tree other = parse(R"([1, 2])");
  Node array = *other.root_node().child(0);
  EXPECT_LT(*array.named_child(0), *array.named_child(1));
}

TEST(CstNode, NeverHoldsTheNullNode) {
  Tree tree = parse(source);
  EXPECT_FALSE(radude::CstNode(Node()).has_value());
  EXPECT_FALSE(radude::CstNode(tree.root_node().parent()).has_value());
  radude::CstNode root(tree.root_node());
  ASSERT_TRUE(root.has_value());
  EXPECT_EQ(*root, tree.root_node());
}

TEST(PointsAndRanges, Comparisons) {
  EXPECT_LT((TSPoint{0, 9}), (TSPoint{1, 0}));
  EXPECT_LT((TSPoint{1, 0}), (TSPoint{1, 1}));
  TSRange a{{0, 1}, {0, 5}, 1, 5};
  TSRange b{{7, 7}, {8, 8}, 1, 5};  // same bytes, other points
  EXPECT_EQ(a, b);
  TSRange c{{0, 1}, {0, 6}, 1, 6};
  EXPECT_LT(a, c);
}

TEST(PointsAndRanges, EditMovesPositionsAfterTheEdit) {
  // Insert "X\n" at byte 1 (0, 1) of "ab\ncd".
  TSInputEdit edit{1, 1, 3, {0, 1}, {0, 1}, {1, 0}};
  TSPoint after{1, 1};  // "d"
  uint32_t after_byte = 4;
  edit_point(after, after_byte, edit);
  EXPECT_EQ(after_byte, 6u);
  EXPECT_EQ(after, (TSPoint{2, 1}));
  TSPoint before{0, 0};
  uint32_t before_byte = 0;
  edit_point(before, before_byte, edit);
  EXPECT_EQ(before_byte, 0u);

  TSRange range{{0, 0}, {1, 2}, 0, 5};
  edit_range(range, edit);
  EXPECT_EQ(range.start_byte, 0u);
  EXPECT_EQ(range.end_byte, 7u);
  EXPECT_EQ(range.end_point, (TSPoint{2, 2}));
}

TEST(Arrays, AtChecksTheBounds) {
  int values[3] = {1, 2, 3};
  ArrayView<int> view(values, 3);
  EXPECT_EQ(view.at(2), 3);
  try {
    view.at(3);
    FAIL() << "no exception";
  } catch (const std::out_of_range& e) {
    EXPECT_STREQ(e.what(), "Index 3 is out of bounds for size 3");
  }
  EXPECT_EQ(view.subspan(1).size(), 2u);
  EXPECT_EQ(view.last(1).front(), 3);
  EXPECT_EQ(view.first(2).back(), 2);
}

TEST(Tree, CopiesShareAndOutliveTheOriginal) {
  std::optional<Tree> tree = parse(source);
  Tree copy = *tree;
  copy = copy;  // self-assignment keeps it live
  tree.reset();
  EXPECT_EQ(copy.root_node().child(0)->type(), "object");
  Tree moved = std::move(copy);
  EXPECT_EQ(copy.get(), nullptr);
  EXPECT_EQ(moved.included_ranges().size(), 1u);
  EXPECT_EQ(moved.language().get(), tree_sitter_json());
}

TEST(Tree, ChangedRangesAfterAnIncrementalParse) {
  std::string text = R"({"a": 1, "b": 2})";
  Parser parser;
  parser.set_language(tree_sitter_json());
  Tree old_tree = *parser.parse_string(text);
  // Replace the value 1 (byte 6) by [].
  text.replace(6, 1, "[]");
  old_tree.edit(TSInputEdit{6, 7, 8, {0, 6}, {0, 7}, {0, 8}});
  EXPECT_TRUE(old_tree.root_node().has_changes());
  Tree new_tree = *parser.parse_string(text, &old_tree);
  auto changed = Tree::changed_ranges(old_tree, new_tree);
  ASSERT_FALSE(changed.empty());
  EXPECT_LE(changed[0].start_byte, 6u);
  EXPECT_GE(changed[changed.size() - 1].end_byte, 8u);
  EXPECT_EQ(new_tree.root_node().child(0)->named_child(0)->child_by_field_name("value")->type(), "array");
}

}  // namespace
