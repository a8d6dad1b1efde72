#pragma once
// Running the command line: the body sets up the argument parser (version
// texts, terminal styles, the text after every help), hands it to the
// caller's parse-and-run function, prints what the parse returned and
// decides the status (2 after a usage error). The guarded form catches
// every exception that escapes and lets the caller's callback decide the
// status.

#include "radude/sysml.cli/context.hpp"

#include <radude/clap/argument_parser.hpp>

#include <cstdint>
#include <exception>
#include <functional>

namespace radude::sysml::cli {

/// Runs one parse with the parser it is given.
using ParseAndRun = std::function<clap::ParseResult(const clap::ArgumentParser& parser)>;

/// The run body: the status of the command reached, 0 after help or version
/// text, 2 after a usage error (printed to `context.err`).
std::int32_t run_command_line(const CliContext& context, const ParseAndRun& parse_and_run, bool banner);

/// As `run_command_line`; an exception that escapes goes to `on_exception`
/// (called inside the handler, so it may take `std::current_exception()`),
/// whose result is the status.
std::int32_t run_command_line_guarded(const CliContext& context, const ParseAndRun& parse_and_run,
                                      const std::function<std::int32_t()>& on_exception, bool banner);

/// Writes a crash report for an exception of a type the program does not
/// recognise.
void report_unhandled_exception();

/// The notice line shown after every help text when asked for.
std::string notice_line();

}  // namespace radude::sysml::cli
