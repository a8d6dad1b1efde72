// The builders by which callers make command trees bottom-up.
#include <radude/pprinter/doc.hpp>

#include <gsl/narrow>

namespace radude::pprinter {

namespace {

std::vector<CommandHandle> handles_of(std::span<const CommandRef<>> items) {
  std::vector<CommandHandle> handles;
  handles.reserve(items.size());
  for (const CommandRef<>& item : items) handles.push_back(item.handle());
  return handles;
}

StringID label_or_empty(const std::optional<StringID>& label) { return label ? *label : empty_label(); }

}  // namespace

// --- wrapping builders -------------------------------------------------------

CommandRef<> Doc::indent(const CommandRef<>& child) {
  assert_command_ref(child);
  return data_->emplace<Indent>(child.handle()).second;
}

CommandRef<> Doc::dedent(const CommandRef<>& child) {
  assert_command_ref(child);
  return data_->emplace<Dedent>(child.handle()).second;
}

CommandRef<> Doc::align(int spaces, const CommandRef<>& child) {
  assert_command_ref(child);
  return data_->emplace<Align>(Align::Amount(Align::Spaces{spaces}), child.handle()).second;
}

CommandRef<> Doc::align_tabs(int tabs, const CommandRef<>& child) {
  assert_command_ref(child);
  return data_->emplace<Align>(Align::Amount(Align::Tabs{tabs}), child.handle()).second;
}

CommandRef<> Doc::align_prefix(const CommandRef<Text>& prefix, const CommandRef<>& child) {
  assert_command_ref(CommandRef<>(prefix));
  assert_command_ref(child);
  return data_->emplace<Align>(Align::Amount(Align::Prefix{prefix.handle()}), child.handle()).second;
}

CommandRef<> Doc::align_prefix(const CommandRef<StaticAsciiText>& prefix, const CommandRef<>& child) {
  assert_command_ref(CommandRef<>(prefix));
  assert_command_ref(child);
  return data_->emplace<Align>(Align::Amount(Align::Prefix{prefix.handle()}), child.handle()).second;
}

CommandRef<> Doc::dedent_to_root(const CommandRef<>& child) { return align(kAlignToRoot, child); }

CommandRef<> Doc::mark_root(const CommandRef<>& child) {
  assert_command_ref(child);
  return data_->emplace<MarkRoot>(child.handle()).second;
}

CommandRef<> Doc::fill(const CommandRef<>& items) {
  assert_command_ref(items);
  return data_->emplace<Fill>(items.handle()).second;
}

CommandRef<> Doc::if_break(const CommandRef<>& break_contents, const CommandRef<>& flat_contents,
                           std::optional<StringID> group_label) {
  return data_->emplace<IfBreak>(break_contents.handle(), flat_contents.handle(), label_or_empty(group_label)).second;
}

CommandRef<> Doc::indent_if_break(const CommandRef<>& child, StringID group_label, bool negate) {
  return data_->emplace<IndentIfBreak>(child.handle(), std::move(group_label), negate).second;
}

CommandRef<> Doc::line_suffix(const CommandRef<>& child) {
  return data_->emplace<LineSuffix>(child.handle()).second;
}

CommandRef<> Doc::label(StringID label, const CommandRef<>& child) {
  return data_->emplace<Label>(std::move(label), child.handle()).second;
}

CommandRef<> Doc::group(const CommandRef<>& content, GroupOptions options) {
  assert_command_ref(content);
  return data_
      ->emplace<Group>(label_or_empty(options.id), content.handle(), content.handle(),
                       label_or_empty(options.mode_label), options.break_request, false)
      .second;
}

CommandRef<> Doc::group_span(const CommandRef<>& span_ref, GroupOptions options) {
  assert_command_ref(span_ref);
  const CommandRef<CommandSpan> span = span_ref.cast<CommandSpan>();
  const std::size_t count = span.size();
  const CommandHandle content = count == 0 ? span.handle() : span.front_handle();
  const bool has_alternatives = count >= 2;
  return data_
      ->emplace<Group>(label_or_empty(options.id), content, has_alternatives ? span.handle() : content,
                       label_or_empty(options.mode_label), options.break_request, has_alternatives)
      .second;
}

CommandRef<> Doc::group(const CommandRef<CommandSpan>& alternatives, GroupOptions options) {
  return group_span(CommandRef<>(alternatives), std::move(options));
}

CommandRef<> Doc::group(std::span<const CommandRef<>> items, GroupOptions options, bool reverse) {
  if (items.size() == 1) return group(items.front(), std::move(options));
  return group_span(concat(items, reverse), std::move(options));
}

CommandRef<> Doc::group(std::initializer_list<CommandRef<>> items, GroupOptions options, bool reverse) {
  return group(std::span<const CommandRef<>>(items.begin(), items.size()), std::move(options), reverse);
}

CommandRef<> Doc::group_handles(std::span<const CommandHandle> items, GroupOptions options, bool reverse) {
  if (items.size() == 1) return group(items.front().resolve(*this), std::move(options));
  return group_span(concat_handles(items, reverse), std::move(options));
}

// --- leaves --------------------------------------------------------------------

CommandRef<> Doc::text(std::string_view characters) {
  return data_->emplace<Text>(characters, &data_->resource).second;
}

CommandRef<> Doc::static_text(std::string_view characters) {
  return data_->emplace<StaticAsciiText>(characters).second;
}

// --- sequences -------------------------------------------------------------------

CommandRef<> Doc::make_span(std::span<const CommandHandle> items, bool reverse) {
  if (items.empty()) return empty();
  if (items.size() <= SmallSpan::kCapacity) {
    SmallSpan small(items);
    if (reverse) std::reverse(small.handles.begin(), small.handles.begin() + small.count);
    return data_->emplace<SmallSpan>(std::move(small)).second;
  }
  std::pmr::vector<CommandHandle> array(&data_->resource);
  array.reserve(items.size());
  if (reverse)
    array.assign(items.rbegin(), items.rend());
  else
    array.assign(items.begin(), items.end());
  return data_->emplace<LargeSpan>(std::move(array)).second;
}

CommandRef<> Doc::concat(std::span<const CommandRef<>> items, bool reverse) {
  assert_command_ref(items);
  const std::vector<CommandHandle> handles = handles_of(items);
  return make_span(handles, reverse);
}

CommandRef<> Doc::concat(std::initializer_list<CommandRef<>> items, bool reverse) {
  return concat(std::span<const CommandRef<>>(items.begin(), items.size()), reverse);
}

CommandRef<> Doc::concat_handles(std::span<const CommandHandle> items, bool reverse) {
  assert_command_ref(items);
  return make_span(items, reverse);
}

std::pair<CommandHandle, std::pmr::vector<CommandHandle>*> Doc::begin_collection() {
  auto& recycled = data_->free_lists[kind_index_v<LargeSpan>].handles;
  if (!recycled.empty()) {
    const CommandHandle handle = recycled.back();
    recycled.pop_back();
    auto& array = std::get<LargeSpan>(data_->get(handle, true)).handles;
    array.clear();
    return {handle, &array};
  }
  auto [large, ref] = data_->emplace<LargeSpan>(std::pmr::vector<CommandHandle>(&data_->resource));
  return {ref.handle(), &large->handles};
}

CommandRef<> Doc::finish_collection(CommandHandle collector, std::pmr::vector<CommandHandle>& array, bool reverse) {
  if (array.size() <= SmallSpan::kCapacity) {
    // The collector keeps its array for the next collection.
    data_->free_lists[kind_index_v<LargeSpan>].handles.push_back(collector);
    if (array.empty()) return empty();
    if (reverse) std::reverse(array.begin(), array.end());
    SmallSpan small(array);
    return data_->emplace<SmallSpan>(std::move(small)).second;
  }
  if (reverse) std::reverse(array.begin(), array.end());
  return CommandRef<>(*this, collector);
}

CommandRef<> Doc::fill(std::span<const CommandRef<>> items, bool reverse) { return fill(concat(items, reverse)); }

CommandRef<> Doc::fill(std::initializer_list<CommandRef<>> items, bool reverse) {
  return fill(std::span<const CommandRef<>>(items.begin(), items.size()), reverse);
}

CommandRef<> Doc::fill_handles(std::span<const CommandHandle> items, bool reverse) {
  return fill(concat_handles(items, reverse));
}

CommandRef<> Doc::fill_append(const CommandRef<>& target, std::span<const CommandRef<>> items, bool reverse) {
  assert_command_ref(items);
  const std::vector<CommandHandle> handles = handles_of(items);
  return fill_append_handles(target, handles, reverse);
}

CommandRef<> Doc::fill_append_handles(const CommandRef<>& target, std::span<const CommandHandle> items,
                                      bool reverse) {
  assert_command_ref(target);
  assert_command_ref(items);
  auto append = [&](auto& destination) {
    if (reverse)
      destination.insert(destination.end(), items.rbegin(), items.rend());
    else
      destination.insert(destination.end(), items.begin(), items.end());
  };

  if (!target.holds<Fill>()) {
    std::vector<CommandHandle> all;
    if (target.handle() != CommandHandle::of_static(entry::kEmpty)) all.push_back(target.handle());
    append(all);
    return fill(make_span(all, false));
  }
  if (items.empty()) return target;

  const CommandRef<CommandSpan> span = target.cast<Fill>().items();
  // Only the static empty span can be static here, and it is never written.
  Command& span_command = data_->get(span.handle(), false);
  if (auto* large = std::get_if<LargeSpan>(&span_command)) {
    append(large->handles);
    return target;
  }
  auto& small = std::get<SmallSpan>(span_command);
  if (small.count == 0) return fill(make_span(items, reverse));
  const std::size_t total = small.count + items.size();
  if (total <= SmallSpan::kCapacity) {
    std::vector<CommandHandle> added;
    append(added);
    std::copy(added.begin(), added.end(), small.handles.begin() + small.count);
    small.count = static_cast<std::uint8_t>(total);
    return target;
  }
  // Grown beyond the inline capacity: the fill and its span move to new
  // commands, and their old slots are handed back.
  release(target.handle());
  std::pmr::vector<CommandHandle> array(&data_->resource);
  array.reserve(total);
  array.assign(small.handles.begin(), small.handles.begin() + small.count);
  append(array);
  small.count = 0;
  release(span.handle());
  const CommandRef<> large = data_->emplace<LargeSpan>(std::move(array)).second;
  return data_->emplace<Fill>(large.handle()).second;
}

CommandRef<> Doc::intersperse(const CommandRef<>& span_ref, const CommandRef<>& separator, bool trailing) {
  const CommandRef<CommandSpan> span = span_ref.cast<CommandSpan>();
  if (span.empty()) return span_ref;
  assert_command_ref(span_ref);
  assert_command_ref(separator);
  const std::size_t n = span.size();
  const std::size_t m = trailing ? 2 * n : 2 * n - 1;

  CommandRef<> result = span_ref;
  std::span<CommandHandle> places;
  Command& command = data_->get(span.handle(), true);
  if (auto* small = std::get_if<SmallSpan>(&command)) {
    if (m <= SmallSpan::kCapacity) {
      std::fill(small->handles.begin() + n, small->handles.begin() + m, CommandHandle{});
      small->count = static_cast<std::uint8_t>(m);
      places = std::span<CommandHandle>(small->handles.data(), m);
    } else {
      std::pmr::vector<CommandHandle> array(m, CommandHandle{}, &data_->resource);
      std::copy_n(small->handles.begin(), n, array.begin());
      small->count = 0;
      release(span.handle());
      auto [large, ref] = data_->emplace<LargeSpan>(std::move(array));
      places = large->handles;
      result = ref;
    }
  } else {
    auto& array = std::get<LargeSpan>(command).handles;
    array.resize(m);
    places = array;
  }

  const CommandHandle p = separator.handle();
  if (trailing) places[m - 1] = p;
  for (std::size_t i = n - 1; i >= 1; --i) {
    places[2 * i] = places[i];
    places[2 * i - 1] = p;
  }
  return result;
}

CommandRef<> Doc::indent_to_column(int columns, std::int64_t width, const CommandRef<>& child) {
  if (columns < 1) return child;
  assert_command_ref(child);
  if (width < 0) throw gsl::narrowing_error();
  const int w = gsl::narrow<int>(width);
  CommandRef<> result = child;
  const int remainder = w == 0 ? columns : columns % w;
  if (remainder != 0) result = align(remainder, result);
  const int levels = w == 0 ? 0 : columns / w;
  for (int i = 0; i < levels; ++i) result = indent(result);
  return dedent_to_root(result);
}

CommandRef<> Doc::text_lines(std::string_view characters) {
  if (characters.empty()) return empty();
  const CommandRef<> lines = concat_with([&](std::pmr::vector<CommandHandle>& out) {
    std::size_t start = 0;
    while (true) {
      const std::size_t end = characters.find('\n', start);
      std::string_view line = characters.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
      if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
      out.push_back(text(line).handle());
      if (end == std::string_view::npos) break;
      start = end + 1;
    }
  });
  return intersperse(lines, literal_line_no_break());
}

std::optional<StringID> Doc::label_of(const CommandRef<>& ref) const {
  if (!ref.holds<Label>()) return std::nullopt;
  return ref.cast<Label>().label();
}

CommandRef<> strip_indentation(const CommandRef<>& ref) {
  switch (ref.index()) {
    case kind_index_v<Indent>:
      return ref.cast<Indent>().child();
    case kind_index_v<Dedent>:
      return ref.cast<Dedent>().child();
    case kind_index_v<Align>:
      return ref.cast<Align>().child();
    default:
      return ref;
  }
}

}  // namespace radude::pprinter
