// The fits test: measures, without output, whether what is left of the
// current line takes the candidate and what follows it up to the next line
// end in break mode.
#include "measure_state.hpp"

#include <radude/core/text.hpp>

namespace radude::pprinter {

bool Printer::fits(WorkItem candidate, std::span<const WorkItem> rest, MeasureState& state) {
  if (state.remaining == MeasureState::kUnlimited) return true;
  measuring_.push_back(std::move(candidate));
  std::size_t rest_left = rest.size();
  bool answer = true;
  while (true) {
    if (state.remaining < 0) {
      answer = false;
      break;
    }
    if (!measuring_.empty()) {
      WorkItem item = std::move(measuring_.back());
      measuring_.pop_back();
      const MeasureResult result = measure_command(std::move(item), state);
      if (result.stop) {
        answer = result.fits;
        break;
      }
    } else if (rest_left > 0) {
      // The rest is consumed from its top, in printing order.
      measuring_.push_back(rest[--rest_left]);
    } else {
      answer = true;
      break;
    }
  }
  measuring_.clear();
  scratch_.clear();
  return answer;
}

Printer::MeasureResult Printer::measure_command(WorkItem item, MeasureState& state) {
  static constexpr MeasureResult kContinue{true, false};
  const Command& command = *item.command;
  switch (command.index()) {
    case kind_index_v<Indent>:
      push(measuring_, indents_.level(item.indent, false, state.ctx), std::get<Indent>(command).child, item.mode);
      break;
    case kind_index_v<Dedent>:
      push(measuring_, indents_.level(item.indent, true, state.ctx), std::get<Dedent>(command).child, item.mode);
      break;
    case kind_index_v<Align>: {
      const Align& align = std::get<Align>(command);
      push(measuring_, indents_.align(item.indent, align.amount, state.ctx), align.child, item.mode);
      break;
    }
    case kind_index_v<Group>: {
      const Group& group = std::get<Group>(command);
      if (state.must_be_flat && group.break_request != 0) return {false, true};
      const FormatMode mode = group.break_request != 0 ? FormatMode::Break : item.mode;
      CommandHandle chosen = group.content;
      if (mode == FormatMode::Break && group.has_alternatives) {
        const auto alternatives = detail::checked_span_handles(*resolve(group.alternatives));
        if (!alternatives.empty()) chosen = alternatives.back();
      }
      push(measuring_, item.indent, chosen, mode);
      break;
    }
    case kind_index_v<MarkRoot>:
      push(measuring_, indents_.mark_root(item.indent), std::get<MarkRoot>(command).child, item.mode);
      break;
    case kind_index_v<Fill>:
      push(measuring_, item.indent, std::get<Fill>(command).items, item.mode);
      break;
    case kind_index_v<IfBreak>: {
      const IfBreak& if_break = std::get<IfBreak>(command);
      FormatMode mode = item.mode;
      // An unrecorded label is measured as flat.
      if (!(if_break.group_label == empty_label())) mode = recorded(if_break.group_label).value_or(FormatMode::Flat);
      push(measuring_, item.indent, mode == FormatMode::Flat ? if_break.flat_contents : if_break.break_contents,
           item.mode);
      break;
    }
    case kind_index_v<IndentIfBreak>:
      push(measuring_, item.indent, std::get<IndentIfBreak>(command).child, item.mode);
      break;
    case kind_index_v<LineSuffix>:
      state.suffix_pending = true;
      break;
    case kind_index_v<LineSuffixBoundary>:
      if (state.suffix_pending) return {false, true};
      break;
    case kind_index_v<Marker>:
    case kind_index_v<Placeholder>:
      break;
    case kind_index_v<Trim>:
      state.remaining += static_cast<std::int64_t>(trim_trailing(scratch_));
      break;
    case kind_index_v<Line>:
      return measure_line(item, state);
    case kind_index_v<Label>:
      push(measuring_, item.indent, std::get<Label>(command).child, item.mode);
      break;
    case kind_index_v<Text>:
    case kind_index_v<StaticAsciiText>:
      state.remaining -= text_width_of(command);
      scratch_.push_back(item.command);
      break;
    case kind_index_v<LargeSpan>:
    case kind_index_v<SmallSpan>: {
      const auto handles = span_handles(command);
      for (auto it = handles.rbegin(); it != handles.rend(); ++it) push(measuring_, item.indent, *it, item.mode);
      break;
    }
    default:
      break;
  }
  return kContinue;
}

Printer::MeasureResult Printer::measure_line(const WorkItem& item, MeasureState& state) {
  const Line& line = std::get<Line>(*item.command);
  FormatMode mode = item.mode;
  if (line.conditional) {
    // The printer's own rule: flat when breaking would not start the next
    // text further left. The column is what the line width leaves over.
    const std::int64_t column = static_cast<std::int64_t>(state.ctx.config.line_width) - state.remaining;
    const std::int64_t cost = line.kind == LineKind::Soft ? 0 : 1;
    if (column + cost <= static_cast<std::int64_t>(item.indent->width)) mode = FormatMode::Flat;
  }
  if (mode == FormatMode::Break) return {true, true};
  switch (line.kind) {
    case LineKind::Hard:
    case LineKind::Literal:
      return {true, true};
    case LineKind::Soft:
      break;
    case LineKind::Normal:
      state.remaining -= 1;
      scratch_.push_back(&static_commands()[entry::ascii(' ')]);
      break;
  }
  return {true, false};
}

}  // namespace radude::pprinter
