#pragma once
// Joins the members of an action-like body into statements: one per line, a
// bare "then" succession put in front of the member after it, and the
// statements that follow a fork or decision node indented under it.

#include <radude/pprinter/doc.hpp>
#include <radude/sysml.model/generated/classes.hpp>

#include <optional>
#include <span>
#include <vector>

namespace radude::sysml {

class ActionBodyJoiner {
public:
  struct Block {
    std::uint32_t start = 0;
    std::uint8_t own_names = 0;
    bool continued = false;
  };

  ActionBodyJoiner() = default;
  // Replays the members that precede a formatted range.
  explicit ActionBodyJoiner(std::span<Element* const> preceding);

  std::optional<pprinter::CommandRef<>> push(const Element& element, std::optional<pprinter::CommandRef<>> command);
  void skip(const Element& element) { (void)push(element, std::nullopt); }
  // The command to place in the body; the empty text when the member prints nothing where it stands.
  pprinter::CommandRef<> join(const Element& element, const pprinter::CommandRef<>& command);

private:
  bool find_source(const Element& relationship);
  void remember_target(const Element& succession);
  void append_names(const Element& element);
  bool last_continued() const { return !blocks_.empty() && blocks_.back().continued; }

  std::vector<StringID> names_;
  std::vector<Block> blocks_;
  std::optional<pprinter::CommandRef<>> pending_then_;
  const Element* last_ = nullptr;
  std::int32_t fed_ = 0;
  bool awaiting_target_ = false;
  bool continue_pending_ = false;
};

}  // namespace radude::sysml
