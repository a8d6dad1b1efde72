// Break propagation: before layout, every group that holds something that
// must end a line (a marker, a line with break_parent, an inner group that
// must break) is marked to break, so the layout never looks inside a group to
// decide its mode.
#include <radude/pprinter/doc.hpp>

namespace radude::pprinter {

namespace {

// Groups with alternatives choose among them and are never marked here.
void mark(Group* group) {
  if (group && !group->has_alternatives && group->break_request == 0) group->break_request = 2;
}

}  // namespace

void Doc::propagate_breaks(const CommandRef<>& root) {
  assert_command_ref(root);
  data_->propagate_breaks(root.handle());
}

void Doc::Data::propagate_breaks(CommandHandle root) {
  groups_seen.clear();
  group_stack.clear();
  auto innermost = [this]() -> Group* { return group_stack.empty() ? nullptr : group_stack.back(); };

  struct Frame {
    const Command* command;
    std::size_t next;
    std::size_t count;
    bool is_group;
  };
  std::pmr::vector<Frame> frames(&resource);

  auto leave_group = [&] {
    Group* left = group_stack.back();
    group_stack.pop_back();
    if (left->break_request != 0) mark(innermost());
  };

  auto enter = [&](CommandHandle handle) {
    const Command& command = get(handle, false);
    switch (command.index()) {
      case kind_index_v<Group>: {
        // Written below, so it must be a command of this document.
        Group* group = &std::get<Group>(get(handle, true));
        group_stack.push_back(group);
        if (!groups_seen.insert(group).second) {
          leave_group();
          return;
        }
        frames.push_back({&command, 0, 1, true});
        return;
      }
      case kind_index_v<Marker>:
        mark(innermost());
        return;
      case kind_index_v<Line>:
        if (std::get<Line>(command).break_parent) mark(innermost());
        return;
      default:
        if (const std::size_t count = child_count(command); count != 0) frames.push_back({&command, 0, count, false});
        return;
    }
  };

  enter(root);
  while (!frames.empty()) {
    Frame& top = frames.back();
    if (top.next < top.count) {
      const auto child = child_at(*top.command, top.next++, true);
      enter(*child);
      continue;
    }
    const bool was_group = top.is_group;
    frames.pop_back();
    if (was_group) leave_group();
  }
}

}  // namespace radude::pprinter
