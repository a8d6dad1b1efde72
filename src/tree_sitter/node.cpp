#include <radude/tree_sitter/node.hpp>

#include <cstring>
#include <exception>

namespace tree_sitter {

OwnedArray<char> Node::string() const {
  char* text = ts_node_string(node_);
  return OwnedArray<char>(text, text ? std::strlen(text) : 0);
}

namespace {

TSPoint point_add(TSPoint a, TSPoint b) {
  if (b.row > 0) return {a.row + b.row, b.column};
  return {a.row, a.column + b.column};
}

TSPoint point_sub(TSPoint a, TSPoint b) {
  if (a.row > b.row) return {a.row - b.row, a.column};
  return {0, a.column - b.column};
}

constexpr TSPoint point_max{UINT32_MAX, UINT32_MAX};

// The runtime of this version edits positions only inside trees and nodes;
// these follow its rules: a position after the edited bytes moves with their
// end, one inside them snaps to the edit's start (ranges) or new end (points).
void shift_range_end(uint32_t& byte, TSPoint& point, const TSInputEdit& edit) {
  if (byte >= edit.old_end_byte) {
    if (byte == UINT32_MAX) return;
    byte = edit.new_end_byte + (byte - edit.old_end_byte);
    point = point_add(edit.new_end_point, point_sub(point, edit.old_end_point));
    if (byte < edit.new_end_byte) {
      byte = UINT32_MAX;
      point = point_max;
    }
  } else if (byte > edit.start_byte) {
    byte = edit.start_byte;
    point = edit.start_point;
  }
}

}  // namespace

void edit_point(TSPoint& point, uint32_t& byte, const TSInputEdit& edit) {
  if (byte >= edit.old_end_byte) {
    byte = edit.new_end_byte + (byte - edit.old_end_byte);
    point = point_add(edit.new_end_point, point_sub(point, edit.old_end_point));
  } else if (byte > edit.start_byte) {
    byte = edit.new_end_byte;
    point = edit.new_end_point;
  }
}

void edit_range(TSRange& range, const TSInputEdit& edit) {
  shift_range_end(range.end_byte, range.end_point, edit);
  shift_range_end(range.start_byte, range.start_point, edit);
}

Tree::Tree(TSTree* tree) : tree_(tree) {
  if (!tree_) std::terminate();
}

Tree::Tree(const TSTree* tree) : tree_(tree ? ts_tree_copy(tree) : nullptr) {
  if (!tree_) std::terminate();
}

Tree& Tree::operator=(const Tree& other) {
  if (this == &other || tree_ == other.tree_) return *this;
  TSTree* copy = other.tree_ ? ts_tree_copy(other.tree_) : nullptr;
  if (other.tree_ && !copy) std::terminate();
  if (tree_) ts_tree_delete(tree_);
  tree_ = copy;
  return *this;
}

OwnedArray<TSRange> Tree::included_ranges() const {
  uint32_t length = 0;
  TSRange* ranges = ts_tree_included_ranges(tree_, &length);
  return {ranges, length};
}

OwnedArray<TSRange> Tree::changed_ranges(const Tree& old_tree, const Tree& new_tree) {
  uint32_t length = 0;
  TSRange* ranges = ts_tree_get_changed_ranges(old_tree.tree_, new_tree.tree_, &length);
  return {ranges, length};
}

void set_allocator(void* (*new_malloc)(size_t), void* (*new_calloc)(size_t, size_t),
                   void* (*new_realloc)(void*, size_t), void (*new_free)(void*)) {
  ts_set_allocator(new_malloc, new_calloc, new_realloc, new_free);
}

}  // namespace tree_sitter
