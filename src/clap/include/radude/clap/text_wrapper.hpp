#pragma once
// The one text wrapper of all help output: removes the indentation of help
// texts written as indented blocks, keeps paragraphs apart, leaves fenced
// blocks (between "```" lines) as they are, and wraps words to the width.

#include <fmt/format.h>

#include <cstdint>
#include <string_view>

namespace radude::clap {

struct TextWrapper {
  fmt::memory_buffer& out;
  /// Display columns already used on the current line.
  std::uint32_t column = 0;
  /// Where every new and every wrapped line starts.
  std::uint32_t indent = 0;
  /// Maximum line width; 0 or -1 (as unsigned) means no wrapping.
  std::uint32_t width = static_cast<std::uint32_t>(-1);
};

/// Writes the text and leaves the column where it ended.
void wrap_text(TextWrapper& wrapper, std::string_view text);
/// Writes one word of the given display width, breaking the line before it
/// when it does not fit.
void write_word(TextWrapper& wrapper, std::string_view word, std::uint32_t display_width);
void write_word(TextWrapper& wrapper, std::string_view word);

enum class ParagraphPart : std::uint8_t { all, rest, first, nothing };

/// `first`: the text before the first blank line (all of it without one);
/// `rest`: the text after it, from the second line break of the blank line
/// on, so an indented block still dedents (empty without one).
std::string_view paragraph_part(std::string_view text, ParagraphPart part) noexcept;

/// A text to be wrapped when formatted: `fmt::format("{}", Wrapped{...})`.
struct Wrapped {
  std::string_view text;
  std::uint32_t indent = 0;
  std::uint32_t width = static_cast<std::uint32_t>(-1);
  std::uint32_t column = 0;
};

}  // namespace radude::clap

template <>
struct fmt::formatter<radude::clap::Wrapped> : fmt::formatter<fmt::string_view> {
  template <class FormatContext>
  auto format(const radude::clap::Wrapped& value, FormatContext& ctx) const {
    fmt::memory_buffer text;
    radude::clap::TextWrapper wrapper{text, value.column, value.indent, value.width};
    radude::clap::wrap_text(wrapper, value.text);
    return std::copy(text.begin(), text.end(), ctx.out());
  }
};
