#include "radude/sysml.cli/commands.hpp"

#include <radude/clap/subcommand.hpp>

#include <fmt/color.h>

namespace radude::sysml::cli {

CliContext& default_context() {
    static CliContext context;
    return context;
}

namespace detail {

// A subcommand whose record is bound to the caller's context.
template <class T>
class BoundCommand final : public clap::detail::CommandAction {
public:
    explicit BoundCommand(CliContext* context) : context_(context) {}
    void configure(clap::CommandContext& c) override {
        if (!options_) {
            options_.emplace();
            options_->context = context_;
        }
        clap::subcommand<T>::parse(*options_, c);
    }
    std::int32_t run(clap::RunContext& c) override {
        if (!options_) {
            options_.emplace();
            options_->context = context_;
        }
        return clap::subcommand<T>::run(*options_, c);
    }

private:
    CliContext* context_;
    std::optional<T> options_;
};

}  // namespace detail

}  // namespace radude::sysml::cli

namespace radude::clap {

using namespace radude::sysml::cli;

template <>
struct subcommand<Check> {
    static void parse(Check& o, CommandContext& c) {
        clap::add_argument(c, o.diagnose).short_name("-d").long_name("--diagnose").help("Validation scope");
        clap::add_argument(c, o.warnings_as_errors)
            .long_name("--warnings-as-errors")
            .alias("-Werror")
            .help("Treat warnings as errors and exit with a non-zero exit code if a warning is found");
        clap::add_argument(c, o.quiet).short_name("-q").long_name("--quiet").help("Supress main output");
        clap::add_argument(c, o.stats).short_name("-s").long_name("--stats").help("Show parsing statistics");
        clap::add_argument(c, o.time).short_name("-t").long_name("--time").help("Measure parsing times");
        clap::add_argument(c, o.colour).short_name("-c").long_name("--colour").alias("--color").help(
            "Colourize output");
        clap::add_argument(c, o.output).short_name("-o").long_name("--output").value_name("OUTPUT").help(
            "Output results to file");
        clap::add_argument(c, o.json).long_name("--x-json").hidden(true).help("Output statistics as json");
        add_source_options(false, true, o.sources, c);
        add_telemetry_options(o.crash_reports, c);
        add_debugging_options(o.debug, c);
    }
    static std::int32_t run(Check& o, RunContext& context) {
        const auto path = context.command_path();
        return check(o, path.empty() ? std::string_view("radude") : path.front());
    }
};

template <>
struct subcommand<Format> {
    static void parse(Format& o, CommandContext& c) {
        clap::add_argument(c, o.check).short_name("-c").long_name("--check").help(
            "Instead of writing to files, print which ones would be formatted");
        clap::add_argument(c, o.quiet).short_name("-q").long_name("--quiet").help("Supress main output");
        auto group = c.add_group();
        group.title("Format options");
        clap::add_argument(group, o.layout.line_width)
            .long_name("--line-width")
            .alias("--line-length")
            .value_name("WIDTH")
            .help("Number of columns formatter will try to fit source into");
        clap::add_argument(group, o.layout.tabs).long_name("--tabs").help("Indent using tabs instead of spaces");
        clap::add_argument(group, o.layout.tab_width)
            .long_name("--tab-width")
            .value_name("WIDTH")
            .help("Number of spaces for a tab if not using `--tabs` [default: {}]", 4);
        clap::add_argument(group, o.layout.line_ending)
            .long_name("--line-ending")
            .value_name("ENDING")
            .help("Character to use for line endings in formatted documents");
        add_common_options(false, true, o.parse, c);
        add_telemetry_options(o.crash_reports, c);
    }
    static std::int32_t run(Format& o, RunContext&) { return format(o); }
};

template <>
struct subcommand<RuleList> {
    static void parse(RuleList& o, CommandContext& c) {
        clap::add_argument(c, o.kerml).short_name("-k").long_name("--kerml").help("List KerML rules");
        clap::add_argument(c, o.sysml).short_name("-s").long_name("--sysml").help("List SysML rules");
    }
    static std::int32_t run(RuleList& o, RunContext& context) {
        o.code_style = context.output().literal;
        o.width = context.width();
        return rule_list(o);
    }
};

inline fmt::text_style literal_style(const detail::ActionInput& input) {
    return input.styles ? input.styles->literal : fmt::text_style();
}

template <>
struct subcommand<Rule> {
    using Selection = decltype(Rule::selection);
    static void parse(Rule& o, CommandContext& c) {
        clap::add_argument(c, o.selection,
                           [](const detail::ActionInput& input, Selection& selection) -> detail::ActionResult {
                               if (std::holds_alternative<All>(selection)) {
                                   return radude::unexpected(fmt::format(
                                       "cannot be used with '{}'", fmt::styled("--all", literal_style(input))));
                               }
                               if (std::holds_alternative<std::monostate>(selection))
                                   selection = std::vector<std::string>{};
                               std::get<std::vector<std::string>>(selection).emplace_back(input.value);
                               return {};
                           },
                           ArgumentInfo{static_cast<std::uint32_t>(-1), false, "METAVAR"})
            .long_name("rule")
            .value_name("RULE")
            .help("Rule to explain");
        clap::add_argument(c, o.selection,
                           [](const detail::ActionInput& input, Selection& selection) -> detail::ActionResult {
                               if (!std::holds_alternative<std::monostate>(selection)) {
                                   return radude::unexpected(fmt::format(
                                       "cannot be used with '{}'", fmt::styled("RULES", literal_style(input))));
                               }
                               selection = All{};
                               return {};
                           },
                           ArgumentInfo{0, false, "METAVAR"})
            .short_name("-a")
            .long_name("--all")
            .help("Explain all rules (incompatible with RULES)");
        clap::add_argument(c, o.format).short_name("-f").long_name("--format").help("Output format");
        c.add_subcommand(std::make_unique<radude::sysml::cli::detail::BoundCommand<RuleList>>(o.context))
            .name("list")
            .alias("l")
            .help("List rules available in Radude");
    }
    static std::int32_t run(Rule& o, RunContext& context) {
        if (std::holds_alternative<std::monostate>(o.selection)) {
            context.print_help(HelpDetail::brief, o.context->out);
            return 0;
        }
        o.styles = context.output();
        return rule_explain(o);
    }
};

}  // namespace radude::clap

namespace radude::sysml::cli {


void register_commands(clap::CommandContext& root, CliContext* context) {
    if (!context) context = &default_context();
    root.add_subcommand(std::make_unique<detail::BoundCommand<Check>>(context))
        .name("check")
        .alias("c")
        .help("\n    Check SysML and KerML files for syntax and semantic errors");
    root.add_subcommand(std::make_unique<detail::BoundCommand<Format>>(context))
        .name("format")
        .alias("f")
        .help("\n    Format SysML files");
    root.add_subcommand(std::make_unique<detail::BoundCommand<Rule>>(context))
        .name("rule")
        .alias("r")
        .help("Explain a rule or rules");
}

}  // namespace radude::sysml::cli
