// The error texts of a parse run.
#include "run_steps.hpp"

namespace radude::clap::detail {

const TerminalOutput& styles(const ParserImpl& impl) {
  static const TerminalOutput plain;
  return impl.settings != nullptr ? impl.settings->output() : plain;
}

ParseResult error_text(ParserImpl& impl, std::string_view message, bool with_usage) {
  const TerminalOutput& output = styles(impl);
  fmt::memory_buffer text;
  fmt::format_to(fmt::appender(text), "{} ", fmt::styled("error:", output.error));
  text.append(message);
  if (with_usage) {
    text.append(std::string_view("\n\n"));
    const Command& current = impl.current();
    write_usage(text,
                UsageLine{{impl.command_stack.data(), impl.command_stack.size()}, has_optional_arguments(current),
                          !current.subcommands.empty(), true},
                output);
  }
  fmt::format_to(fmt::appender(text), "\n\nFor more information, try '{}'.", fmt::styled("--help", output.literal));
  return radude::unexpected(ParseError{fmt::to_string(text)});
}

}  // namespace radude::clap::detail
