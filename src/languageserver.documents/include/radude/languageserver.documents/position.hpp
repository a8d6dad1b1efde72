#pragma once
// Positions {line, character} and half-open ranges, counting characters in
// UTF-8 bytes, UTF-16 code units or code points, and the edit record.

#include <radude/core/debug_format.hpp>

#include <compare>
#include <cstdint>
#include <optional>
#include <string_view>

namespace radude {

struct Utf8Tag {};
struct Utf16Tag {};
struct Utf32Tag {};

template <class Tag>
struct Position {
  uint64_t line = 0;
  uint64_t character = 0;
  friend bool operator==(const Position&, const Position&) = default;
  friend auto operator<=>(const Position&, const Position&) = default;
};

template <class Tag>
struct Range {
  Position<Tag> start;
  Position<Tag> end;
  friend bool operator==(const Range&, const Range&) = default;
};

/// The range with its ends swapped when start comes after end.
template <class Tag>
constexpr Range<Tag> ordered(const Range<Tag>& range) {
  if (range.end < range.start) return {range.end, range.start};
  return range;
}

/// Replaces the text of `range` (or the whole text when absent) by `text`.
/// The text is not owned: it must outlive the call that applies the edit.
template <class Tag>
struct TextDocumentEdit {
  std::string_view text;
  std::optional<Range<Tag>> range;
};

using PositionUtf8 = Position<Utf8Tag>;
using PositionUtf16 = Position<Utf16Tag>;
using PositionUtf32 = Position<Utf32Tag>;
using RangeUtf8 = Range<Utf8Tag>;
using RangeUtf16 = Range<Utf16Tag>;
using RangeUtf32 = Range<Utf32Tag>;
using TextDocumentEditUtf8 = TextDocumentEdit<Utf8Tag>;
using TextDocumentEditUtf16 = TextDocumentEdit<Utf16Tag>;
using TextDocumentEditUtf32 = TextDocumentEdit<Utf32Tag>;

namespace detail {

/// Units of `Tag` in a span of UTF-8 bytes; a character cut off by the end
/// of the span counts as one unit.
template <class Tag>
uint64_t count_units(std::string_view bytes);

/// Length of the longest prefix of `bytes` holding at most `units` units of
/// `Tag`, whole characters only.
template <class Tag>
uint64_t bytes_for_units(std::string_view bytes, uint64_t units);

template <class Tag> struct PositionTypeName;
template <> struct PositionTypeName<Utf8Tag> {
  static constexpr std::string_view position = "radude::PositionUtf8", range = "radude::RangeUtf8";
};
template <> struct PositionTypeName<Utf16Tag> {
  static constexpr std::string_view position = "radude::PositionUtf16", range = "radude::RangeUtf16";
};
template <> struct PositionTypeName<Utf32Tag> {
  static constexpr std::string_view position = "radude::PositionUtf32", range = "radude::RangeUtf32";
};

}  // namespace detail
}  // namespace radude

template <class Tag>
struct fmt::formatter<radude::Position<Tag>> : radude::detail::StructFormatterBase<radude::Position<Tag>> {
  auto format(const radude::Position<Tag>& p, fmt::format_context& ctx) const {
    radude::detail::StructFormatter out(ctx.out(), this->options);
    out.begin(radude::detail::PositionTypeName<Tag>::position);
    out.field("{}", "line", p.line);
    out.field("{}", "character", p.character);
    return out.end();
  }
};

template <class Tag>
struct fmt::formatter<radude::Range<Tag>> : radude::detail::StructFormatterBase<radude::Range<Tag>> {
  auto format(const radude::Range<Tag>& r, fmt::format_context& ctx) const {
    radude::detail::StructFormatter out(ctx.out(), this->options);
    out.begin(radude::detail::PositionTypeName<Tag>::range);
    out.nested("start", r.start);
    out.nested("end", r.end);
    return out.end();
  }
};
