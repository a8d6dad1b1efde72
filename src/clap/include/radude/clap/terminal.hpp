#pragma once
// The text styles and layout values of help, usage and error texts, chosen
// per stream (styled only on a terminal), and the conversion of UTF-16
// command-line text to UTF-8.

#include <radude/core/expected.hpp>

#include <fmt/color.h>
#include <fmt/format.h>

#include <cstdint>
#include <cstdio>
#include <memory_resource>
#include <optional>
#include <string>
#include <string_view>

namespace radude::clap {

struct TerminalOutput {
  /// Command names in help and usage.
  fmt::text_style command;
  std::uint8_t usage_indent = 0;
  /// "Usage:", "Subcommands:" and section headings.
  fmt::text_style heading;
  std::uint8_t description_indent = 0;
  /// Short and long argument names; "--help" in the hint of error texts.
  fmt::text_style literal;
  /// Value names, "[OPTIONS]", "<COMMAND>".
  fmt::text_style placeholder;
  /// When set, help texts start on the next line at this column.
  std::optional<std::uint32_t> fixed_help_column;
  // Styles of error texts, chosen from the error stream.
  fmt::text_style error;
  fmt::text_style subcommand;
  fmt::text_style invalid;
  fmt::text_style error_extra;
  std::uint8_t row_indent = 2;
  /// Wrapping width of help texts; -1 when the stream is not a terminal.
  std::int32_t width = -1;
};

enum class ColourChoice : std::uint8_t { never, automatic };

/// The styles and layout of a stream (empty styles unless it is a terminal
/// and the choice is automatic); the width is left at -1.
TerminalOutput styles_for(std::FILE* stream, ColourChoice choice);
/// The visible columns of the terminal behind the stream; -1 for `never`, a
/// stream that is not a terminal or a failed query.
std::int32_t console_width(std::FILE* stream, ColourChoice choice);
TerminalOutput terminal_output(std::FILE* stream, ColourChoice choice);
/// Error styles from the error stream, everything else from the output stream.
TerminalOutput terminal_output(std::FILE* output, ColourChoice output_choice, std::FILE* errors,
                               ColourChoice error_choice);

/// UTF-8 from UTF-16; fails with "UTF error at pos {}: ill-formed UTF-16" at
/// the first ill-formed unit.
radude::expected<std::pmr::string, std::string> to_utf8_strict(std::u16string_view text,
                                                               std::pmr::memory_resource* resource);
/// UTF-8 from UTF-16 with every ill-formed unit replaced by U+FFFD.
std::pmr::string to_utf8_lossy(std::u16string_view text, std::pmr::memory_resource* resource);

/// A memory resource that places one string right after the current end of
/// a {fmt} buffer; every allocation returns that same place.
class BufferResource : public std::pmr::memory_resource {
public:
  explicit BufferResource(fmt::memory_buffer& buffer) : buffer_(buffer), base_(buffer.size()) {}
  bool used() const noexcept { return used_; }

private:
  void* do_allocate(std::size_t bytes, std::size_t alignment) override;
  void do_deallocate(void*, std::size_t, std::size_t) override {}
  bool do_is_equal(const std::pmr::memory_resource&) const noexcept override { return false; }

  fmt::memory_buffer& buffer_;
  std::size_t base_;
  bool used_ = false;
};

/// The converted text placed at the end of `buffer` (strict form: or the
/// error text instead).
radude::expected<std::string_view, std::string> scratch_utf8_strict(fmt::memory_buffer& buffer,
                                                                    std::u16string_view text);
std::string_view scratch_utf8_lossy(fmt::memory_buffer& buffer, std::u16string_view text);

}  // namespace radude::clap
