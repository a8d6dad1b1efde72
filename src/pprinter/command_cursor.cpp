// Depth-first traversal of command graphs.
#include <radude/pprinter/command_cursor.hpp>

namespace radude::pprinter {

namespace {

CommandCursor::Frame root_frame(CommandRef<> root) {
  const Command* command = &root.get();
  return {command, std::move(root), 0, child_count(*command)};
}

}  // namespace

CommandCursor::CommandCursor(CommandRef<> root, bool use_alternatives) : use_alternatives_(use_alternatives) {
  frames_.push_back(root_frame(std::move(root)));
}

void CommandCursor::reset(CommandRef<> root, bool use_alternatives) {
  frames_.clear();
  frames_.push_back(root_frame(std::move(root)));
  use_alternatives_ = use_alternatives;
}

CommandCursor::Frame CommandCursor::make_frame(const Frame& parent, std::size_t index) const {
  const CommandHandle handle = *child_at(*parent.command, index, use_alternatives_);
  CommandRef<> ref = handle.resolve(parent.ref.ctx_);
  const Command* command = &ref.get();
  return {command, std::move(ref), index, child_count(*command)};
}

bool CommandCursor::goto_first_child() {
  if (current().child_count == 0) return false;
  frames_.push_back(make_frame(current(), 0));
  return true;
}

bool CommandCursor::goto_last_child() {
  const std::size_t count = current().child_count;
  if (count == 0) return false;
  frames_.push_back(make_frame(current(), count - 1));
  return true;
}

bool CommandCursor::goto_next_sibling() {
  if (frames_.size() < 2) return false;
  const Frame& parent = frames_[frames_.size() - 2];
  const std::size_t index = current().child_index + 1;
  if (index >= parent.child_count) return false;
  frames_.back() = make_frame(parent, index);
  return true;
}

bool CommandCursor::goto_previous_sibling() {
  if (frames_.size() < 2 || current().child_index == 0) return false;
  const Frame& parent = frames_[frames_.size() - 2];
  frames_.back() = make_frame(parent, current().child_index - 1);
  return true;
}

bool CommandCursor::goto_parent() {
  if (frames_.size() < 2) return false;
  frames_.pop_back();
  return true;
}

}  // namespace radude::pprinter
