// Styles and width of the output and error streams.
#include <radude/clap/terminal.hpp>

#include <sys/ioctl.h>
#include <unistd.h>

namespace radude::clap {
namespace {

bool is_terminal(std::FILE* stream) { return stream != nullptr && ::isatty(::fileno(stream)) == 1; }

}  // namespace

TerminalOutput styles_for(std::FILE* stream, ColourChoice choice) {
  TerminalOutput output;
  if (choice == ColourChoice::never || !is_terminal(stream)) return output;
  const auto bold = fmt::emphasis::bold;
  output.command = bold;
  output.heading = bold | fmt::emphasis::underline;
  output.literal = bold;
  output.error = bold;
  output.subcommand = bold;
  output.invalid = bold;
  output.error_extra = bold;
  return output;
}

std::int32_t console_width(std::FILE* stream, ColourChoice choice) {
  if (choice == ColourChoice::never || !is_terminal(stream)) return -1;
  struct winsize size {};
  if (::ioctl(::fileno(stream), TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return -1;
  return size.ws_col;
}

TerminalOutput terminal_output(std::FILE* stream, ColourChoice choice) {
  TerminalOutput output = styles_for(stream, choice);
  output.width = console_width(stream, choice);
  return output;
}

TerminalOutput terminal_output(std::FILE* output, ColourChoice output_choice, std::FILE* errors,
                               ColourChoice error_choice) {
  TerminalOutput result = terminal_output(output, output_choice);
  const TerminalOutput error_styles = styles_for(errors, error_choice);
  result.error = error_styles.error;
  result.subcommand = error_styles.subcommand;
  result.invalid = error_styles.invalid;
  result.error_extra = error_styles.error_extra;
  return result;
}

}  // namespace radude::clap
