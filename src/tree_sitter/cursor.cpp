#include <radude/tree_sitter/cursor.hpp>

namespace radude {
namespace {

using tree_sitter::Node;
using tree_sitter::TreeCursor;

// Walks down from the cursor's current node to `node` through the children
// that cover its start byte.
bool descend_to(TreeCursor& cursor, const Node& node) {
  while (!(cursor.current_node() == node)) {
    if (cursor.goto_first_child_for_byte(node.start_byte()) == -1) return false;
  }
  return true;
}

struct Backward {
  static bool sibling(TreeCursor& c) { return c.goto_previous_sibling(); }
  static bool child(TreeCursor& c) { return c.goto_last_child(); }
};
struct Forward {
  static bool sibling(TreeCursor& c) { return c.goto_next_sibling(); }
  static bool child(TreeCursor& c) { return c.goto_first_child(); }
};

// Moves from `node` to the neighbouring leaf in direction D without leaving
// the subtree the cursor was last reset at.
template <class D>
bool step_core(TreeCursor& cursor, const Node& node, bool include_extras) {
  if (!descend_to(cursor, node)) return false;
  for (;;) {
    if (!D::sibling(cursor)) {
      if (!cursor.goto_parent()) return false;
      continue;
    }
    if (include_extras) {
      while (D::child(cursor)) {
      }
      return true;
    }
    // Enter the sibling towards the leaf, but treat any extra met on the way
    // as a node to step over.
    for (;;) {
      if (cursor.current_node().is_extra()) break;
      if (!D::child(cursor)) return true;
    }
  }
}

template <class D>
bool step(TreeCursor& cursor, const Node& node, const CstStepOptions& options) {
  if (step_core<D>(cursor, node, options.include_extras)) return true;
  Node scope = options.scope ? *options.scope : cursor.current_node();
  if (scope.start_byte() < node.start_byte() && scope.end_byte() >= node.end_byte())
    cursor.reset(scope);
  else
    cursor.reset(cst_root_of(node));
  return step_core<D>(cursor, node, options.include_extras);
}

TreeCursor& thread_cursor(const Node& node) {
  thread_local std::optional<TreeCursor> cursor;
  if (cursor)
    cursor->reset(node);
  else
    cursor.emplace(node);
  return *cursor;
}

}  // namespace

bool cst_step_from(TreeCursor& cursor, const Node& node, const CstStepOptions& options) {
  return step<Backward>(cursor, node, options);
}

bool cst_step_forward_from(TreeCursor& cursor, const Node& node, const CstStepOptions& options) {
  return step<Forward>(cursor, node, options);
}

bool cst_seek(TreeCursor& cursor, const Node& node) {
  if (cursor.get()->tree == node.raw().tree) {
    do {
      if (cursor.current_node() == node) return true;
    } while (cursor.goto_parent());
  }
  cursor.reset(cst_root_of(node));
  return descend_to(cursor, node);
}

Node cst_root_of(const Node& node) { return Node(ts_tree_root_node(node.raw().tree)); }

bool cst_goto_first_leaf(TreeCursor& cursor) {
  bool moved;
  while ((moved = cursor.goto_first_child())) {
  }
  return moved;
}

bool cst_goto_last_leaf(TreeCursor& cursor) {
  bool moved;
  while ((moved = cursor.goto_last_child())) {
  }
  return moved;
}

std::optional<Node> cst_preceding_leaf(const Node& node, const CstStepOptions& options) {
  TreeCursor& cursor = thread_cursor(node);
  if (!cst_step_from(cursor, node, options)) return std::nullopt;
  return cursor.current_node();
}

std::optional<Node> cst_following_leaf(const Node& node, const CstStepOptions& options) {
  TreeCursor& cursor = thread_cursor(node);
  if (!cst_step_forward_from(cursor, node, options)) return std::nullopt;
  return cursor.current_node();
}

Node cst_first_leaf(const Node& node) {
  TreeCursor& cursor = thread_cursor(node);
  cst_goto_first_leaf(cursor);
  return cursor.current_node();
}

Node cst_last_leaf(const Node& node) {
  TreeCursor& cursor = thread_cursor(node);
  cst_goto_last_leaf(cursor);
  return cursor.current_node();
}

std::optional<Node> CstCursorSequence::next() {
  if (done_) return std::nullopt;
  bool moved;
  if (!started_) {
    started_ = true;
    moved = mode_ == Mode::children ? cursor_->goto_first_child() : true;
  } else {
    moved = cursor_->goto_next_sibling();
  }
  if (!moved) {
    done_ = true;
    return std::nullopt;
  }
  return cursor_->current_node();
}

}  // namespace radude
