#pragma once
// Runs the command line in-process with its output captured.

#include <radude/sysml.cli/command_line.hpp>
#include <radude/sysml.cli/commands.hpp>

#include <string>
#include <vector>

namespace radude::sysml::cli::testing {

struct CliRun {
    int status = -1;
    std::string out;
    std::string err;
};

inline CliRun run_cli(std::vector<std::string> arguments) {
    fmt::memory_buffer out, err;
    CliContext context;
    context.out = OutputTarget(out);
    context.err = OutputTarget(err);
    std::vector<std::string_view> views(arguments.begin(), arguments.end());
    auto parse_and_run = [&](const clap::ArgumentParser& parser) {
        clap::ArgumentParser::Subcommand root{[&](clap::CommandContext& c) { register_commands(c, &context); },
                                              [&](clap::RunContext& run) {
                                                  run.print_help(clap::HelpDetail::full, context.out);
                                                  return 0;
                                              }};
        return parser.parse([](const clap::ArgumentParser&, clap::CommandBuilder b) { b.name("radude"); },
                            std::span<const std::string_view>(views), &root);
    };
    CliRun run;
    run.status = run_command_line(context, parse_and_run, false);
    run.out = fmt::to_string(out);
    run.err = fmt::to_string(err);
    return run;
}

}  // namespace radude::sysml::cli::testing
