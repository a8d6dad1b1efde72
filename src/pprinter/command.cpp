// Command values: the width cache of texts, span construction, children, and
// the static command table.
#include <radude/pprinter/command.hpp>

#include <radude/core/contracts.hpp>
#include <radude/core/text.hpp>

#include <algorithm>

namespace radude::pprinter {

std::int64_t Text::width() const noexcept {
  std::int64_t cached = width_.load(std::memory_order_acquire);
  if (cached != -1) return cached;
  const auto measured = static_cast<std::int64_t>(text_width(text_));
  // The first writer wins; a loser returns the winner's value.
  if (width_.compare_exchange_strong(cached, measured, std::memory_order_acq_rel)) return measured;
  return cached;
}

void Text::swap(Text& other) {
  if (this == &other) return;
  std::pmr::string mine(text_, text_.get_allocator());
  text_ = other.text_;
  other.text_ = mine;
  const std::int64_t width = width_.load(std::memory_order_relaxed);
  width_.store(other.width_.load(std::memory_order_relaxed), std::memory_order_relaxed);
  other.width_.store(width, std::memory_order_relaxed);
}

SmallSpan::SmallSpan(std::span<const CommandHandle> items) noexcept {
  count = static_cast<std::uint8_t>(std::min(items.size(), kCapacity));
  std::copy_n(items.begin(), count, handles.begin());
}

std::span<const CommandHandle> span_handles(const Command& command) noexcept {
  if (const auto* small = std::get_if<SmallSpan>(&command)) return small->view();
  if (const auto* large = std::get_if<LargeSpan>(&command)) return large->handles;
  return {};
}

std::size_t child_count(const Command& command) noexcept {
  switch (command.index()) {
    case kind_index_v<IfBreak>:
      return 2;
    case kind_index_v<LargeSpan>:
    case kind_index_v<SmallSpan>:
      return span_handles(command).size();
    case kind_index_v<LineSuffixBoundary>:
    case kind_index_v<Marker>:
    case kind_index_v<Trim>:
    case kind_index_v<Line>:
    case kind_index_v<Placeholder>:
    case kind_index_v<Text>:
    case kind_index_v<StaticAsciiText>:
      return 0;
    default:
      return 1;
  }
}

std::optional<CommandHandle> child_at(const Command& command, std::size_t i, bool use_alternatives) noexcept {
  if (i >= child_count(command)) return std::nullopt;
  return std::visit(
      [&](const auto& c) -> std::optional<CommandHandle> {
        using K = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<K, Group>)
          return use_alternatives ? c.alternatives : c.content;
        else if constexpr (std::is_same_v<K, Fill>)
          return c.items;
        else if constexpr (std::is_same_v<K, IfBreak>)
          return i == 0 ? c.break_contents : c.flat_contents;
        else if constexpr (std::is_same_v<K, LargeSpan> || std::is_same_v<K, SmallSpan>)
          return span_handles(command)[i];
        else if constexpr (requires { c.child; })
          return c.child;
        else
          return std::nullopt;
      },
      static_cast<const CommandVariant&>(command));
}

std::int64_t text_width_of(const Command& command) noexcept {
  if (const auto* text = std::get_if<Text>(&command)) return text->width();
  if (const auto* text = std::get_if<StaticAsciiText>(&command)) return text->width();
  return 0;
}

std::string_view text_of(const Command& command) noexcept {
  if (const auto* text = std::get_if<Text>(&command)) return text->text();
  if (const auto* text = std::get_if<StaticAsciiText>(&command)) return text->text;
  return {};
}

namespace {

// Every byte except 0x7F as a one-character string, indexed by the byte.
constexpr std::array<char, 256> kBytes = [] {
  std::array<char, 256> bytes{};
  for (int i = 0; i < 256; ++i) bytes[i] = static_cast<char>(i);
  return bytes;
}();

std::vector<Command> build_static_commands() {
  std::vector<Command> table;
  table.reserve(entry::kCount);
  // Entry 128 + c holds the byte whose signed value is c, for c in [-128, 126].
  for (int c = -128; c <= 126; ++c) {
    const auto byte = static_cast<unsigned char>(static_cast<signed char>(c));
    table.emplace_back(StaticAsciiText{std::string_view(&kBytes[byte], 1)});
  }
  static constexpr std::string_view kTokens[] = {
      "(", ")", "[", "]", "{", "}", "<", ">", "true", "false", "null", ".", ",", ":", ";", "~", "::",
      "",  " ", "\t", "\n", "\r\n", "  ", "   ", "/", "//", "///", "/*", "/**", " *", "*/", "//*", "//**", "  *"};
  for (std::string_view token : kTokens) table.emplace_back(StaticAsciiText{token});
  table.emplace_back(LineSuffixBoundary{});
  table.emplace_back(Marker{});
  table.emplace_back(Trim{});
  table.emplace_back(Line{LineKind::Hard, false, false});
  table.emplace_back(Line{LineKind::Literal, false, false});
  table.emplace_back(Line{LineKind::Normal, false, false});
  table.emplace_back(Line{LineKind::Soft, false, false});
  table.emplace_back(Line{LineKind::Hard, true, false});
  table.emplace_back(Line{LineKind::Literal, true, false});
  table.emplace_back(Line{LineKind::Normal, false, true});
  table.emplace_back(Placeholder{});
  table.emplace_back(SmallSpan{});
  RADUDE_POSTCONDITION(table.size() == entry::kCount);
  return table;
}

}  // namespace

const std::vector<Command>& static_commands() {
  static const std::vector<Command> table = build_static_commands();
  return table;
}

}  // namespace radude::pprinter
