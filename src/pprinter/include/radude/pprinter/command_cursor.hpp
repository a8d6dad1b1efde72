#pragma once
// A depth-first cursor over the command graph below one root.

#include <cstddef>
#include <vector>

#include <radude/pprinter/doc.hpp>

namespace radude::pprinter {

class CommandCursor {
public:
  struct Frame {
    const Command* command;
    CommandRef<> ref;
    // The index of this frame's command among its parent's children.
    std::size_t child_index;
    std::size_t child_count;
  };

  // With `use_alternatives`, a group is entered through its alternatives.
  CommandCursor(CommandRef<> root, bool use_alternatives = false);

  void reset(CommandRef<> root, bool use_alternatives = false);

  bool goto_first_child();
  bool goto_last_child();
  bool goto_next_sibling();
  bool goto_previous_sibling();
  bool goto_parent();

  std::size_t depth() const noexcept { return frames_.size(); }
  const Frame& current() const noexcept { return frames_.back(); }

private:
  Frame make_frame(const Frame& parent, std::size_t index) const;

  std::vector<Frame> frames_;
  bool use_alternatives_ = false;
};

}  // namespace radude::pprinter
