// Layout: what each command does when printed. Groups go flat when the
// measuring pass says they fit, fills break separators one by one, line
// suffixes wait for the end of the line, and trailing blanks are trimmed
// before every line end.
#include "measure_state.hpp"

#include <radude/core/text.hpp>

namespace radude::pprinter {

namespace {

const Command* static_command(std::uint32_t entry) { return &static_commands()[entry]; }

}  // namespace

void Printer::print_command(WorkItem item) {
  const Command& command = *item.command;
  switch (command.index()) {
    case kind_index_v<Indent>:
      push(work_, indents_.level(item.indent, false, *ctx_), std::get<Indent>(command).child, item.mode);
      break;
    case kind_index_v<Dedent>:
      push(work_, indents_.level(item.indent, true, *ctx_), std::get<Dedent>(command).child, item.mode);
      break;
    case kind_index_v<Align>: {
      const Align& align = std::get<Align>(command);
      push(work_, indents_.align(item.indent, align.amount, *ctx_), align.child, item.mode);
      break;
    }
    case kind_index_v<Group>:
      print_group(item);
      break;
    case kind_index_v<MarkRoot>:
      push(work_, indents_.mark_root(item.indent), std::get<MarkRoot>(command).child, item.mode);
      break;
    case kind_index_v<Fill>:
      print_fill(item);
      break;
    case kind_index_v<IfBreak>: {
      const IfBreak& if_break = std::get<IfBreak>(command);
      FormatMode mode = item.mode;
      if (!(if_break.group_label == empty_label()))
        if (auto found = recorded(if_break.group_label)) mode = *found;
      push(work_, item.indent, mode == FormatMode::Flat ? if_break.flat_contents : if_break.break_contents, mode);
      break;
    }
    case kind_index_v<IndentIfBreak>: {
      const IndentIfBreak& indent_if_break = std::get<IndentIfBreak>(command);
      const FormatMode mode = recorded(indent_if_break.group_label).value_or(item.mode);
      if ((mode == FormatMode::Break) != indent_if_break.negate) {
        const CommandHandle indented = data().emplace<Indent>(indent_if_break.child).second.handle();
        push(work_, item.indent, indented, item.mode);
      } else {
        push(work_, item.indent, indent_if_break.child, item.mode);
      }
      break;
    }
    case kind_index_v<LineSuffix>:
      push(line_suffixes_, item.indent, std::get<LineSuffix>(command).child, item.mode);
      break;
    case kind_index_v<LineSuffixBoundary>:
      if (!line_suffixes_.empty())
        push(work_, item.indent, CommandHandle::of_static(entry::kHardLineNoBreak), item.mode);
      break;
    case kind_index_v<Marker>:
      break;
    case kind_index_v<Trim>:
      position_ -= std::min(position_, trim_trailing(*output_));
      break;
    case kind_index_v<Line>:
      print_line(item);
      break;
    case kind_index_v<Placeholder>:
      output_->push_back(static_command(entry::kPlaceholder));
      break;
    case kind_index_v<Label>:
      push(work_, item.indent, std::get<Label>(command).child, item.mode);
      break;
    case kind_index_v<Text>:
    case kind_index_v<StaticAsciiText>: {
      const Command* text = resolve(item.handle);
      output_->push_back(text);
      position_ += static_cast<std::uint64_t>(text_width_of(*text));
      break;
    }
    case kind_index_v<LargeSpan>:
    case kind_index_v<SmallSpan>: {
      const auto handles = span_handles(command);
      for (auto it = handles.rbegin(); it != handles.rend(); ++it) push(work_, item.indent, *it, item.mode);
      break;
    }
    default:
      break;
  }
}

void Printer::print_group(WorkItem& item) {
  const Group& group = std::get<Group>(*item.command);
  WorkItem next{item.indent, resolve(group.content), FormatMode::Flat, group.content};
  const PrinterConfig& config = ctx_->config;

  auto record = [&] {
    if (!(group.id == empty_label()) && !labels_.contains(group.id)) labels_.emplace(group.id, work_.back().mode);
  };
  auto push_next = [&](FormatMode mode) {
    next.mode = mode;
    work_.push_back(std::move(next));
    record();
  };
  auto push_alternative = [&](CommandHandle handle, FormatMode mode) {
    push(work_, item.indent, handle, mode);
    record();
  };

  bool forced = false;
  if (group.break_request != 0) {
    if (item.mode == FormatMode::Flat && !should_remeasure_) return push_next(FormatMode::Break);
    forced = true;
  } else {
    if (!(group.mode_label == empty_label()) && recorded(group.mode_label) == FormatMode::Break) forced = true;
    if (item.mode == FormatMode::Flat && !should_remeasure_)
      return push_next(forced ? FormatMode::Break : FormatMode::Flat);
  }

  should_remeasure_ = false;
  const std::int64_t remaining = static_cast<std::int64_t>(config.line_width) - static_cast<std::int64_t>(position_);
  auto state = [&] { return MeasureState(remaining, !line_suffixes_.empty(), false, *ctx_); };
  if (!forced) {
    MeasureState measure = state();
    if (fits(next, work_, measure)) return push_next(FormatMode::Flat);
  }

  if (group.has_alternatives) {
    const auto alternatives = detail::checked_span_handles(*resolve(group.alternatives));
    if (!alternatives.empty()) {
      if (!forced) {
        // The first alternative is the content, tried above.
        for (std::size_t i = 1; i < alternatives.size(); ++i) {
          MeasureState measure = state();
          WorkItem candidate{item.indent, resolve(alternatives[i]), FormatMode::Flat, alternatives[i]};
          if (fits(std::move(candidate), work_, measure)) return push_alternative(alternatives[i], FormatMode::Flat);
        }
      }
      return push_alternative(alternatives.back(), FormatMode::Break);
    }
  }
  push_next(FormatMode::Break);
}

void Printer::print_fill(WorkItem& item) {
  const Fill& fill = std::get<Fill>(*item.command);
  const auto items = detail::checked_span_handles(*resolve(fill.items));
  if (items.empty()) return;
  const std::int64_t remaining =
      static_cast<std::int64_t>(ctx_->config.line_width) - static_cast<std::int64_t>(position_);

  const CommandHandle content = items[0];
  MeasureState content_state(remaining, false, true, *ctx_);
  const bool content_fits = fits(WorkItem{item.indent, resolve(content), FormatMode::Flat, content}, {}, content_state);
  const FormatMode content_mode = content_fits ? FormatMode::Flat : FormatMode::Break;
  if (items.size() == 1) return push(work_, item.indent, content, content_mode);

  const CommandHandle separator = items[1];
  if (items.size() == 2) {
    push(work_, item.indent, separator, content_mode);
    push(work_, item.indent, content, content_mode);
    return;
  }

  // The rest of the fill, from the next content on, as a fill of its own.
  const CommandHandle next_content = items[2];
  const std::vector<CommandHandle> rest_items(items.begin() + 2, items.end());
  Doc doc = ctx_->doc;
  const CommandHandle rest_span = doc.make_span(rest_items, false).handle();
  const CommandHandle rest_fill = data().emplace<Fill>(rest_span).second.handle();

  const WorkItem pair_rest[] = {WorkItem{item.indent, resolve(separator), FormatMode::Flat, separator},
                                WorkItem{item.indent, resolve(content), FormatMode::Flat, content}};
  MeasureState pair_state(remaining, !line_suffixes_.empty(), true, *ctx_);
  const bool pair_fits =
      fits(WorkItem{item.indent, resolve(next_content), FormatMode::Flat, next_content}, pair_rest, pair_state);

  push(work_, item.indent, rest_fill, item.mode);
  if (pair_fits) {
    push(work_, item.indent, separator, FormatMode::Flat);
    push(work_, item.indent, content, FormatMode::Flat);
  } else {
    push(work_, item.indent, separator, FormatMode::Break);
    push(work_, item.indent, content, content_mode);
  }
}

void Printer::print_line(WorkItem& item) {
  const Line& line = std::get<Line>(*item.command);
  const IndentPool::IndentData& indent = *item.indent;
  const std::uint64_t cost = line.kind == LineKind::Soft ? 0 : 1;
  // A conditional line stays flat when breaking would not start the next
  // text further left.
  const bool flat = item.mode == FormatMode::Flat || (line.conditional && position_ + cost <= indent.width);
  if (flat) {
    switch (line.kind) {
      case LineKind::Soft:
        return;
      case LineKind::Normal:
        output_->push_back(static_command(entry::ascii(' ')));
        position_ += 1;
        return;
      case LineKind::Hard:
      case LineKind::Literal:
        should_remeasure_ = true;
        break;
    }
  }

  if (!line_suffixes_.empty()) {
    // The suffixes go first; the line is printed again after them.
    work_.push_back(item);
    flush_suffixes_onto_stack();
    return;
  }

  if (line.kind == LineKind::Literal) {
    output_->push_back(line_end_text_);
    if (indent.root) {
      const IndentPool::IndentData& root = **indent.root;
      output_->insert(output_->end(), root.pieces.begin(), root.pieces.end());
      position_ = root.width;
    } else {
      position_ = 0;
    }
    return;
  }

  position_ -= std::min(position_, trim_trailing(*output_));
  output_->push_back(line_end_text_);
  position_ = 0;
  if (indent.width != 0) {
    output_->insert(output_->end(), indent.pieces.begin(), indent.pieces.end());
    position_ = indent.width;
  }
}

std::uint64_t Printer::trim_trailing(std::pmr::vector<const Command*>& out) {
  std::uint64_t removed = 0;
  std::size_t placeholders = 0;
  std::size_t kept = out.size();
  while (kept > 0) {
    const Command& command = *out[kept - 1];
    if (command.index() == kind_index_v<Placeholder>) {
      ++placeholders;
      --kept;
      continue;
    }
    const std::string_view text = text_of(command);
    const std::size_t last = text.find_last_not_of(" \t");
    const std::size_t keep = last == std::string_view::npos ? 0 : last + 1;
    const std::string_view blank = text.substr(keep);
    removed += command.index() == kind_index_v<Text> ? text_width(blank) : blank.size();
    if (keep == 0) {
      --kept;  // wholly blank (or not a text): removed, and the walk goes on
      continue;
    }
    if (keep < text.size()) out[kept - 1] = &data().get(data().emplace<Text>(text.substr(0, keep), &data().resource).second.handle(), false);
    break;
  }
  if (removed != 0 || placeholders != 0) {
    out.resize(kept);
    out.insert(out.end(), placeholders, static_command(entry::kPlaceholder));
  }
  return removed;
}

}  // namespace radude::pprinter
