#include <radude/tree_sitter/cursor.hpp>
#include <radude/tree_sitter/parser.hpp>

#include <json_grammar.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tree_sitter;
using radude::CstStepOptions;

namespace {

Tree parse(std::string_view text) {
  Parser parser;
  parser.set_language(tree_sitter_json());
  return std::move(*parser.parse_string(text));
}

// Leaves in document order, found by plain recursion over the nodes.
void collect_leaves(const Node& node, bool include_extras, std::vector<Node>& out) {
  if (!include_extras && node.is_extra()) return;
  if (node.child_count() == 0) {
    out.push_back(node);
    return;
  }
  for (uint32_t i = 0; i < node.child_count(); ++i) collect_leaves(*node.child(i), include_extras, out);
}

std::vector<std::string> texts(const std::vector<Node>& nodes, std::string_view source) {
  std::vector<std::string> out;
  for (const Node& n : nodes) out.emplace_back(n.text(source));
  return out;
}

constexpr std::string_view source = "{\"a\": [1, /* c */ 2, {\"b\": [true]}], // d\n \"e\": null}";

TEST(CstStep, WalksAllLeavesBothWays) {
  Tree tree = parse(source);
  Node root = tree.root_node();
  for (bool extras : {false, true}) {
    SCOPED_TRACE(extras);
    std::vector<Node> expected;
    collect_leaves(root, extras, expected);
    ASSERT_GT(expected.size(), 10u);
    CstStepOptions options{std::nullopt, extras};

    std::vector<Node> forward{radude::cst_first_leaf(root)};
    while (auto next = radude::cst_following_leaf(forward.back(), options)) forward.push_back(*next);
    EXPECT_EQ(texts(forward, source), texts(expected, source));

    std::vector<Node> backward{radude::cst_last_leaf(root)};
    while (auto prev = radude::cst_preceding_leaf(backward.front(), options)) backward.insert(backward.begin(), *prev);
    EXPECT_EQ(texts(backward, source), texts(expected, source));
  }
}

TEST(CstStep, CommentsAreSkippedUnlessAsked) {
  Tree tree = parse(source);
  Node two = *tree.root_node().named_descendant_for_byte_range(18, 19);
  ASSERT_EQ(two.text(source), "2");
  EXPECT_EQ(radude::cst_preceding_leaf(two, {std::nullopt, false})->text(source), ",");
  EXPECT_EQ(radude::cst_preceding_leaf(two, {std::nullopt, true})->text(source), "/* c */");
}

TEST(CstStep, ReusedCursorReseatsAtScopeOrRoot) {
  Tree tree = parse(source);
  Node root = tree.root_node();
  Node two = *root.named_descendant_for_byte_range(18, 19);
  TreeCursor cursor(two);  // the first attempt cannot leave the node itself
  EXPECT_TRUE(radude::cst_step_from(cursor, two, {}));
  EXPECT_EQ(cursor.current_node().text(source), ",");

  // A scope that contains the node keeps the step inside it.
  Node array = *two.parent();
  ASSERT_EQ(array.type(), "array");
  cursor.reset(two);
  EXPECT_TRUE(radude::cst_step_forward_from(cursor, two, {array, false}));
  EXPECT_EQ(cursor.current_node().text(source), ",");
  // A scope starting at the node's own first byte does not contain it
  // strictly: the re-seat goes to the tree root and the step leaves the array.
  Node open = *array.child(0);
  cursor.reset(open);
  EXPECT_TRUE(radude::cst_step_from(cursor, open, {array, false}));
  EXPECT_EQ(cursor.current_node().text(source), ":");
}

TEST(CstStep, FirstAndLastLeavesHaveNoNeighbours) {
  Tree tree = parse(source);
  Node root = tree.root_node();
  EXPECT_FALSE(radude::cst_preceding_leaf(radude::cst_first_leaf(root), {}));
  EXPECT_FALSE(radude::cst_following_leaf(radude::cst_last_leaf(root), {}));
  Node leaf = radude::cst_first_leaf(root);
  EXPECT_EQ(radude::cst_first_leaf(leaf), leaf);
}

TEST(CstSeek, FindsNodesFromAnywhere) {
  Tree tree = parse(source);
  Node root = tree.root_node();
  std::vector<Node> leaves;
  collect_leaves(root, true, leaves);
  TreeCursor cursor(root);
  for (const Node& leaf : leaves) {
    ASSERT_TRUE(radude::cst_seek(cursor, leaf));
    EXPECT_EQ(cursor.current_node(), leaf);
  }
  // From a cursor on another tree.
  Tree other = parse("[1]");
  TreeCursor foreign(other.root_node());
  EXPECT_TRUE(radude::cst_seek(foreign, leaves[3]));
  EXPECT_EQ(foreign.current_node(), leaves[3]);
  EXPECT_EQ(radude::cst_root_of(leaves[3]), root);
}

TEST(TreeCursor, EdgesAndSequences) {
  Tree tree = parse("[1, 2]");
  Node array = *tree.root_node().child(0);
  TreeCursor cursor(array);
  EXPECT_FALSE(cursor.goto_parent());
  EXPECT_EQ(cursor.goto_first_child_for_byte(100), -1);
  EXPECT_EQ(cursor.current_node(), array);
  EXPECT_EQ(cursor.current_depth(), 0u);

  std::vector<std::string> children;
  for (const Node& n : radude::cst_children(cursor)) children.emplace_back(n.type());
  EXPECT_EQ(children, (std::vector<std::string>{"[", "number", ",", "number", "]"}));
  EXPECT_EQ(cursor.current_node().type(), "]");  // the cursor moved along

  auto leaf_children = radude::cst_children(cursor);
  EXPECT_FALSE(leaf_children.next());
  std::vector<Node> siblings;
  for (const Node& n : radude::cst_siblings(cursor)) siblings.push_back(n);
  ASSERT_EQ(siblings.size(), 1u);
  EXPECT_EQ(siblings[0].type(), "]");

  TreeCursor copy = cursor.copy();
  EXPECT_EQ(copy.current_node(), cursor.current_node());
  TreeCursor moved = std::move(copy);
  EXPECT_EQ(moved.current_node().type(), "]");
}

TEST(TreeCursor, FieldsOfTheCurrentNode) {
  Tree tree = parse(R"({"k": 1})");
  TreeCursor cursor(tree.root_node());
  ASSERT_TRUE(cursor.goto_first_child());   // object
  ASSERT_TRUE(cursor.goto_first_child());   // {
  ASSERT_TRUE(cursor.goto_next_sibling());  // pair
  EXPECT_FALSE(cursor.current_field_id());
  ASSERT_TRUE(cursor.goto_first_child());  // "k"
  EXPECT_EQ(cursor.current_field_name(), "key");
  EXPECT_EQ(cursor.current_field_id(), tree.language().field_id_for_name("key"));
}

}  // namespace
