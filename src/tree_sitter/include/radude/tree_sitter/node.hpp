#pragma once
// Syntax nodes, trees, and the point/range types with their comparisons.

#include <radude/tree_sitter/array.hpp>
#include <radude/tree_sitter/language.hpp>

#include <compare>
#include <optional>
#include <string_view>

// Comparisons of the runtime's value types. Points order by row then column;
// ranges compare by byte offsets only.
inline bool operator==(const TSPoint& a, const TSPoint& b) { return a.row == b.row && a.column == b.column; }
inline std::strong_ordering operator<=>(const TSPoint& a, const TSPoint& b) {
  if (auto c = a.row <=> b.row; c != 0) return c;
  return a.column <=> b.column;
}
inline bool operator==(const TSRange& a, const TSRange& b) {
  return a.start_byte == b.start_byte && a.end_byte == b.end_byte;
}
inline std::strong_ordering operator<=>(const TSRange& a, const TSRange& b) {
  if (auto c = a.start_byte <=> b.start_byte; c != 0) return c;
  return a.end_byte <=> b.end_byte;
}

namespace tree_sitter {

class Node;
using OptNode = std::optional<Node>;

/// One node of a syntax tree, held by value. Valid while a Tree sharing the
/// node's subtree is alive. A default-constructed Node is the null node.
class Node {
public:
  Node() : node_{} {}
  explicit Node(TSNode node) : node_(node) {}

  const TSNode& raw() const { return node_; }
  uint64_t id() const { return reinterpret_cast<uintptr_t>(node_.id); }
  bool is_null() const { return ts_node_is_null(node_); }

  std::string_view type() const { return ts_node_type(node_); }
  Symbol symbol() const { return Symbol{ts_node_symbol(node_)}; }
  std::string_view grammar_type() const { return ts_node_grammar_type(node_); }
  Symbol grammar_symbol() const { return Symbol{ts_node_grammar_symbol(node_)}; }
  LanguageRef language() const { return LanguageRef(ts_node_language(node_)); }

  uint32_t start_byte() const { return ts_node_start_byte(node_); }
  uint32_t end_byte() const { return ts_node_end_byte(node_); }
  TSPoint start_point() const { return ts_node_start_point(node_); }
  TSPoint end_point() const { return ts_node_end_point(node_); }

  /// The node's S-expression, owned by the caller.
  OwnedArray<char> string() const;

  bool is_named() const { return ts_node_is_named(node_); }
  bool is_missing() const { return ts_node_is_missing(node_); }
  bool is_extra() const { return ts_node_is_extra(node_); }
  bool has_changes() const { return ts_node_has_changes(node_); }
  bool has_error() const { return ts_node_has_error(node_); }
  bool is_error() const { return ts_node_is_error(node_); }
  StateId parse_state() const { return StateId{ts_node_parse_state(node_)}; }
  StateId next_parse_state() const { return StateId{ts_node_next_parse_state(node_)}; }

  uint32_t descendant_count() const { return ts_node_descendant_count(node_); }
  uint32_t child_count() const { return ts_node_child_count(node_); }
  uint32_t named_child_count() const { return ts_node_named_child_count(node_); }
  OptNode child(uint32_t i) const { return wrap(ts_node_child(node_, i)); }
  OptNode named_child(uint32_t i) const { return wrap(ts_node_named_child(node_, i)); }
  std::optional<std::string_view> field_name_for_child(uint32_t i) const {
    return view(ts_node_field_name_for_child(node_, i));
  }
  std::optional<std::string_view> field_name_for_named_child(uint32_t i) const {
    return view(ts_node_field_name_for_named_child(node_, i));
  }
  OptNode child_by_field_id(FieldId field) const { return wrap(ts_node_child_by_field_id(node_, field.value)); }
  OptNode child_by_field_name(std::string_view name) const {
    return wrap(ts_node_child_by_field_name(node_, name.data(), gsl::narrow<uint32_t>(name.size())));
  }
  OptNode parent() const { return wrap(ts_node_parent(node_)); }
  OptNode child_with_descendant(const Node& descendant) const {
    return wrap(ts_node_child_with_descendant(node_, descendant.node_));
  }
  OptNode next_sibling() const { return wrap(ts_node_next_sibling(node_)); }
  OptNode prev_sibling() const { return wrap(ts_node_prev_sibling(node_)); }
  OptNode next_named_sibling() const { return wrap(ts_node_next_named_sibling(node_)); }
  OptNode prev_named_sibling() const { return wrap(ts_node_prev_named_sibling(node_)); }
  OptNode first_child_for_byte(uint32_t byte) const { return wrap(ts_node_first_child_for_byte(node_, byte)); }
  OptNode first_named_child_for_byte(uint32_t byte) const {
    return wrap(ts_node_first_named_child_for_byte(node_, byte));
  }
  OptNode descendant_for_byte_range(uint32_t start, uint32_t end) const {
    return wrap(ts_node_descendant_for_byte_range(node_, start, end));
  }
  OptNode named_descendant_for_byte_range(uint32_t start, uint32_t end) const {
    return wrap(ts_node_named_descendant_for_byte_range(node_, start, end));
  }
  OptNode descendant_for_point_range(TSPoint start, TSPoint end) const {
    return wrap(ts_node_descendant_for_point_range(node_, start, end));
  }
  OptNode named_descendant_for_point_range(TSPoint start, TSPoint end) const {
    return wrap(ts_node_named_descendant_for_point_range(node_, start, end));
  }

  /// Moves this node's stored position by an edit of the text.
  void edit(const TSInputEdit& edit) { ts_node_edit(&node_, &edit); }

  /// The node's text within `source`, the whole text the tree was parsed
  /// from; empty when the source has since become shorter than the node's end.
  std::string_view text(std::string_view source) const {
    if (source.size() < end_byte()) return {};
    return source.substr(start_byte(), end_byte() - start_byte());
  }

  /// Same node of the same tree.
  friend bool operator==(const Node& a, const Node& b) { return ts_node_eq(a.node_, b.node_); }
  /// Order by span: start byte, then end byte. A node and its only child with
  /// the same span compare equivalent here while == tells them apart.
  friend std::strong_ordering operator<=>(const Node& a, const Node& b) {
    if (auto c = a.start_byte() <=> b.start_byte(); c != 0) return c;
    return a.end_byte() <=> b.end_byte();
  }

private:
  static OptNode wrap(TSNode node) {
    if (ts_node_is_null(node)) return std::nullopt;
    return Node(node);
  }
  static std::optional<std::string_view> view(const char* s) {
    if (!s) return std::nullopt;
    return std::string_view(s);
  }

  TSNode node_;
};

/// Applies an edit to a stored position or range.
void edit_point(TSPoint& point, uint32_t& byte, const TSInputEdit& edit);
void edit_range(TSRange& range, const TSInputEdit& edit);

/// Owner of one runtime syntax tree. Copies share all subtrees and are cheap.
class Tree {
public:
  /// Adopts the tree; a null pointer ends the process.
  explicit Tree(TSTree* tree);
  /// Copies the tree; a failed copy ends the process.
  explicit Tree(const TSTree* tree);
  Tree(const Tree& other) : Tree(static_cast<const TSTree*>(other.tree_)) {}
  Tree(Tree&& other) noexcept : tree_(std::exchange(other.tree_, nullptr)) {}
  Tree& operator=(const Tree& other);
  Tree& operator=(Tree&& other) noexcept {
    std::swap(tree_, other.tree_);
    return *this;
  }
  ~Tree() {
    if (tree_) ts_tree_delete(tree_);
  }

  TSTree* get() const { return tree_; }
  /// Gives up ownership, leaving this wrapper null.
  TSTree* release() { return std::exchange(tree_, nullptr); }

  Node root_node() const { return Node(ts_tree_root_node(tree_)); }
  Node root_node_with_offset(uint32_t bytes, TSPoint extent) const {
    return Node(ts_tree_root_node_with_offset(tree_, bytes, extent));
  }
  LanguageRef language() const { return LanguageRef(ts_tree_language(tree_)); }

  /// Records an edit of the text so the tree can be the old tree of an
  /// incremental re-parse.
  void edit(const TSInputEdit& edit) { ts_tree_edit(tree_, &edit); }

  OwnedArray<TSRange> included_ranges() const;
  /// Ranges whose syntactic structure differs between an edited old tree and
  /// the tree parsed from it.
  static OwnedArray<TSRange> changed_ranges(const Tree& old_tree, const Tree& new_tree);
  void print_dot_graph(int file_descriptor) const { ts_tree_print_dot_graph(tree_, file_descriptor); }

private:
  TSTree* tree_;
};

/// Replaces the runtime's allocator; null arguments select the C library's.
void set_allocator(void* (*new_malloc)(size_t), void* (*new_calloc)(size_t, size_t),
                   void* (*new_realloc)(void*, size_t), void (*new_free)(void*));

}  // namespace tree_sitter

namespace radude {

/// The optional syntax node that AST nodes keep as their link to the text;
/// never holds the null node.
class CstNode : public std::optional<tree_sitter::Node> {
public:
  CstNode() = default;
  CstNode(std::nullopt_t) {}
  CstNode(const tree_sitter::Node& node) {
    if (!node.is_null()) emplace(node);
  }
  CstNode(const std::optional<tree_sitter::Node>& node) {
    if (node && !node->is_null()) emplace(*node);
  }
};

}  // namespace radude
