#pragma once
// The help text of a command and the usage line shown in help and in usage
// errors: sections "Subcommands:", "Arguments:", "Options:" and one per
// group, names and help texts aligned in shared columns, value names framed
// by kind, and the default and choices annotations of the actions.

#include <radude/clap/detail/parser_impl.hpp>
#include <radude/clap/terminal.hpp>

#include <fmt/format.h>

#include <cstdint>
#include <span>
#include <string_view>

namespace radude::clap {

/// How much of each help text is shown.
enum class HelpDetail : std::uint8_t {
  /// First paragraph, annotations, then the remaining paragraphs ("--help").
  full,
  /// Annotations and the remaining paragraphs only.
  rest,
  /// First paragraph and annotations ("-h").
  brief,
  /// Names only (inside the usage line).
  none,
};

/// The usage line: "Usage:", the command names, "[OPTIONS]" when
/// `show_options`, the required and positional arguments, and "<COMMAND>"
/// ("<COMMAND>..." when not required) when `show_subcommand`.
struct UsageLine {
  std::span<detail::Command* const> stack;
  bool show_options = true;
  bool show_subcommand = false;
  bool subcommand_required = true;
};

void write_usage(fmt::memory_buffer& out, const UsageLine& usage, const TerminalOutput& output);

/// Whether a usage error shows "[OPTIONS]": some argument of the command,
/// own or grouped, hidden or not, is neither required nor positional.
bool has_optional_arguments(const detail::Command& command);

/// The help text of the last command of `stack`, without a final line end.
void write_command_help(fmt::memory_buffer& out, std::span<detail::Command* const> stack, const TerminalOutput& output,
                        HelpDetail detail);

}  // namespace radude::clap
