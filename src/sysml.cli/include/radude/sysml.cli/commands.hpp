#pragma once
// The subcommands of the engine's command line and their registration:
// `check` (alias "c"), `rule` (alias "r") with `list` (alias "l").
// `format` and `server` are added by their own modules when they exist.

#include "radude/sysml.cli/options.hpp"
#include "radude/sysml.cli/report.hpp"

#include <radude/basic_parser/validation.hpp>

#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace radude::sysml::cli {

struct Check {
    std::optional<std::filesystem::path> output;
    bool quiet = false;
    bool stats = false;
    bool time = false;
    bool warnings_as_errors = false;
    Colour colour = Colour::auto_;
    Diagnose diagnose = Diagnose::project;
    bool json = false;
    SourceOptions sources{{{}, {}, std::nullopt, default_thread_count()}, {}, std::nullopt, std::nullopt};
    TelemetryOptions crash_reports;
    Debug debug;
    CliContext* context = &default_context();
};

/// Loads, builds and validates the workspace; prints diagnostics as they
/// come and the report; the exit status.
int check(Check& options, std::string_view program);

/// The layout options of `format` given on the command line.
struct CliFormatOptions {
    std::optional<std::uint32_t> line_width;
    std::optional<bool> tabs;
    std::optional<std::uint16_t> tab_width;
    std::optional<conf::LineEnding> line_ending;
};

struct Format {
    bool check = false;
    bool quiet = false;
    ParseOptions parse{{}, {}, std::nullopt, default_thread_count()};
    CliFormatOptions layout;
    TelemetryOptions crash_reports;
    CliContext* context = &default_context();
};

/// Prints every project file back through the model printer; rewrites the
/// files that change, or with `check` lists them. The exit status.
int format(Format& options);

struct Rule {
    std::variant<std::monostate, std::vector<std::string>, All> selection;
    OutputFormat format = OutputFormat::text;
    /// The command line's styles, taken when the command runs (empty off a terminal).
    clap::TerminalOutput styles;
    CliContext* context = &default_context();
};

struct RuleList {
    bool kerml = false;
    bool sysml = false;
    /// Style of the rule codes, taken when the command runs.
    fmt::text_style code_style;
    std::int32_t width = 0;
    CliContext* context = &default_context();
};

/// One rule to print.
struct RuleEntry {
    StringID code;
    std::string_view documentation;
    bool kerml = false;
    bool sysml = false;
};

/// The KerML and the SysML rule registries, made without locking.
struct RuleRegistries {
    std::shared_ptr<ValidationRegistry> kerml;
    std::shared_ptr<ValidationRegistry> sysml;
};
RuleRegistries make_rule_registries();

std::vector<RuleEntry> merge_rule_registries(const ValidationRegistry& kerml, const ValidationRegistry& sysml);
int rule_explain(const Rule& options);
int rule_list(const RuleList& options);

/// Adds check, rule and rule list to the root command; `context` may be null.
void register_commands(clap::CommandContext& root, CliContext* context);

}  // namespace radude::sysml::cli
