#pragma once
// Tree cursors and stepping through leaves in document order.

#include <radude/tree_sitter/node.hpp>

#include <cstdint>
#include <optional>
#include <string_view>

namespace tree_sitter {

/// The runtime's tree cursor. The node a cursor is made or reset at is its
/// root: the cursor never moves above it.
class TreeCursor {
public:
  explicit TreeCursor(const Node& node) : cursor_(ts_tree_cursor_new(node.raw())) {}
  TreeCursor(TreeCursor&& other) noexcept : cursor_(other.cursor_) { other.cursor_ = TSTreeCursor{}; }
  TreeCursor& operator=(TreeCursor&& other) noexcept {
    std::swap(cursor_, other.cursor_);
    return *this;
  }
  TreeCursor(const TreeCursor&) = delete;
  TreeCursor& operator=(const TreeCursor&) = delete;
  ~TreeCursor() {
    if (cursor_.tree) ts_tree_cursor_delete(&cursor_);
  }

  /// An independent cursor at the same position.
  TreeCursor copy() const { return TreeCursor(ts_tree_cursor_copy(&cursor_)); }

  TSTreeCursor* get() { return &cursor_; }
  const TSTreeCursor* get() const { return &cursor_; }

  void reset(const Node& node) { ts_tree_cursor_reset(&cursor_, node.raw()); }
  void reset_to(const TreeCursor& other) { ts_tree_cursor_reset_to(&cursor_, &other.cursor_); }
  Node current_node() const { return Node(ts_tree_cursor_current_node(&cursor_)); }
  std::optional<FieldId> current_field_id() const {
    TSFieldId id = ts_tree_cursor_current_field_id(&cursor_);
    if (id == 0) return std::nullopt;
    return FieldId{id};
  }
  std::optional<std::string_view> current_field_name() const {
    const char* name = ts_tree_cursor_current_field_name(&cursor_);
    if (!name) return std::nullopt;
    return std::string_view(name);
  }
  bool goto_parent() { return ts_tree_cursor_goto_parent(&cursor_); }
  bool goto_first_child() { return ts_tree_cursor_goto_first_child(&cursor_); }
  bool goto_last_child() { return ts_tree_cursor_goto_last_child(&cursor_); }
  bool goto_next_sibling() { return ts_tree_cursor_goto_next_sibling(&cursor_); }
  bool goto_previous_sibling() { return ts_tree_cursor_goto_previous_sibling(&cursor_); }
  /// Index of the first child extending beyond the byte, -1 when none.
  int64_t goto_first_child_for_byte(uint32_t byte) {
    return ts_tree_cursor_goto_first_child_for_byte(&cursor_, byte);
  }
  int64_t goto_first_child_for_point(TSPoint point) {
    return ts_tree_cursor_goto_first_child_for_point(&cursor_, point);
  }
  void goto_descendant(uint32_t index) { ts_tree_cursor_goto_descendant(&cursor_, index); }
  uint32_t current_descendant_index() const { return ts_tree_cursor_current_descendant_index(&cursor_); }
  uint32_t current_depth() const { return ts_tree_cursor_current_depth(&cursor_); }

private:
  explicit TreeCursor(TSTreeCursor cursor) : cursor_(cursor) {}
  TSTreeCursor cursor_;
};

}  // namespace tree_sitter

namespace radude {

struct CstStepOptions {
  /// Subtree to re-seat the cursor in when the first attempt fails; when
  /// empty the cursor's current node serves.
  std::optional<tree_sitter::Node> scope;
  /// True: extras (comments) are ordinary leaves; false: they are skipped.
  bool include_extras = false;
};

/// Moves the cursor to the last leaf before `node` in document order.
bool cst_step_from(tree_sitter::TreeCursor& cursor, const tree_sitter::Node& node,
                   const CstStepOptions& options);
/// Moves the cursor to the first leaf after `node`'s subtree.
bool cst_step_forward_from(tree_sitter::TreeCursor& cursor, const tree_sitter::Node& node,
                           const CstStepOptions& options);
/// Puts the cursor on `node`.
bool cst_seek(tree_sitter::TreeCursor& cursor, const tree_sitter::Node& node);
tree_sitter::Node cst_root_of(const tree_sitter::Node& node);
bool cst_goto_first_leaf(tree_sitter::TreeCursor& cursor);
bool cst_goto_last_leaf(tree_sitter::TreeCursor& cursor);

/// The leaf before (after) `node`, found with the calling thread's cursor.
std::optional<tree_sitter::Node> cst_preceding_leaf(const tree_sitter::Node& node, const CstStepOptions& options);
std::optional<tree_sitter::Node> cst_following_leaf(const tree_sitter::Node& node, const CstStepOptions& options);
/// The node reached by first (last) children only; the node itself if a leaf.
tree_sitter::Node cst_first_leaf(const tree_sitter::Node& node);
tree_sitter::Node cst_last_leaf(const tree_sitter::Node& node);

/// Single-pass sequence of nodes produced by moving a borrowed cursor.
class CstCursorSequence {
public:
  enum class Mode : uint8_t { children, siblings };
  CstCursorSequence(tree_sitter::TreeCursor& cursor, Mode mode) : cursor_(&cursor), mode_(mode) {}

  /// The next node, or empty once a move fails.
  std::optional<tree_sitter::Node> next();

  struct Sentinel {};
  class Iterator {
  public:
    using value_type = tree_sitter::Node;
    using difference_type = std::ptrdiff_t;
    explicit Iterator(CstCursorSequence* sequence) : sequence_(sequence), current_(sequence->next()) {}
    const tree_sitter::Node& operator*() const { return *current_; }
    Iterator& operator++() {
      current_ = sequence_->next();
      return *this;
    }
    friend bool operator==(const Iterator& it, Sentinel) { return !it.current_; }

  private:
    CstCursorSequence* sequence_;
    std::optional<tree_sitter::Node> current_;
  };
  Iterator begin() { return Iterator(this); }
  Sentinel end() const { return {}; }

private:
  tree_sitter::TreeCursor* cursor_;
  Mode mode_;
  bool started_ = false;
  bool done_ = false;
};

/// The children of the cursor's current node; the cursor moves along.
inline CstCursorSequence cst_children(tree_sitter::TreeCursor& cursor) {
  return {cursor, CstCursorSequence::Mode::children};
}
/// The cursor's current node, then its following siblings.
inline CstCursorSequence cst_siblings(tree_sitter::TreeCursor& cursor) {
  return {cursor, CstCursorSequence::Mode::siblings};
}

}  // namespace radude
