#include "test_tree.hpp"

#include <radude/clap/subcommand.hpp>

#include <gtest/gtest.h>

#include <string>
#include <variant>

using namespace clap_test;

namespace {

// "help:", "version:", "error:" or "status:" followed by the text or status.
std::string outcome(const clap::ParseResult& result) {
  if (!result) return "error:" + result.error().text;
  return std::visit(
      [](const auto& success) -> std::string {
        using T = std::decay_t<decltype(success)>;
        if constexpr (std::is_same_v<T, clap::HelpText>) return "help:" + success.text;
        else if constexpr (std::is_same_v<T, clap::VersionText>) return "version:" + success.text;
        else return "status:" + std::to_string(success);
      },
      *result);
}

std::string parse(std::vector<std::string_view> arguments) {
  Record record;
  return outcome(run(record, std::move(arguments)));
}

int main_status(const clap::ParseResult& result) {
  if (!result) return 2;
  if (const auto* status = std::get_if<std::int32_t>(&*result)) return *status;
  return 0;
}

TEST(ClapHelp, RootHelpListsSubcommandsBuiltinsAndOptions) {
  EXPECT_EQ(parse({"prog", "--help"}),
            "help:Usage: radude [OPTIONS] <COMMAND>\n"
            "\n"
            "Subcommands:\n"
            "  check    Check models for errors\n"
            "  rule     Explain validation rules\n"
            "  ext      An external command\n"
            "  version  Display the version of `radude`\n"
            "  help     Display documentation for a command\n"
            "\n"
            "Options:\n"
            "      --verbose  Log more\n"
            "  -h, --help     Print help\n"
            "  -v, --version  Display version");
}

TEST(ClapHelp, CommandHelpAlignsEverySection) {
  const std::string full = parse({"prog", "check", "--help"});
  EXPECT_EQ(full,
            "help:Check models for errors\n"
            "\n"
            "Usage: radude check [OPTIONS] [PATTERN]...\n"
            "\n"
            "Reads every file and reports its diagnostics.\n"
            "\n"
            "Arguments:\n"
            "  [PATTERN]...              Files or glob patterns to check\n"
            "\n"
            "Options:\n"
            "      --warnings-as-errors  Treat warnings as errors and exit with a non-zero exit code if a warning is "
            "found\n"
            "  -q, --quiet               Print only the summary\n"
            "  -s, --stats               Print statistics\n"
            "  -j, --jobs <INTEGER>      Number of worker threads\n"
            "\n"
            "                            Zero picks one per processor.\n"
            "      --colour <WHEN>       When to colour the output [default: auto]\n"
            "                            [choices: auto, always, never]\n"
            "  -o, --output <OUTPUT>     Write the report to this file\n"
            "  -h, --help                Print help\n"
            "\n"
            "Diagnostics:\n"
            "\n"
            "Which documents are checked.\n"
            "\n"
            "  -d, --diagnose <VALUE>    Documents to diagnose [default: project]\n"
            "                            [choices: none, project, all]");
  // -h shows first paragraphs only; the alias "c" reaches the same command.
  const std::string brief = parse({"prog", "c", "-h"});
  EXPECT_NE(brief.find("  -j, --jobs <INTEGER>      Number of worker threads\n      --colour"), std::string::npos)
      << brief;
  EXPECT_EQ(brief.find("Zero picks"), std::string::npos);
}

TEST(ClapHelp, WrapsToTheConsoleWidth) {
  clap::ArgumentParser parser;
  clap::TerminalOutput output;
  output.width = 60;
  parser.output(output);
  Record record;
  const std::string help = outcome(run(record, {"prog", "check", "--help"}, parser));
  EXPECT_NE(help.find("      --warnings-as-errors  Treat warnings as errors and\n"
                      "                            exit with a non-zero exit code\n"
                      "                            if a warning is found\n"),
            std::string::npos)
      << help;
  EXPECT_NE(help.find("      --colour <WHEN>       When to colour the output\n"
                      "                            [default: auto]\n"
                      "                            [choices: auto, always, never]\n"),
            std::string::npos)
      << help;
}

TEST(ClapHelp, AfterHelpEndsWithOneLineEnd) {
  clap::ArgumentParser parser;
  parser.after_help("See the manual.");
  Record record;
  const std::string help = outcome(run(record, {"prog", "rule", "list", "--help"}, parser));
  EXPECT_EQ(help,
            "help:List every rule\n\nUsage: radude rule list [OPTIONS]\n\nOptions:\n"
            "  -a, --all   List hidden rules too\n  -h, --help  Print help\n\nSee the manual.\n");
}

TEST(ClapVersion, FlagsAndCommand) {
  clap::ArgumentParser parser;
  parser.version("0.1.0").version_extra("abc123");
  for (std::string_view flag : {"-v", "--version", "version"}) {
    Record record;
    EXPECT_EQ(outcome(run(record, {"prog", flag}, parser)), "version:radude 0.1.0 (abc123)") << flag;
  }
  Record record;
  EXPECT_EQ(outcome(run(record, {"prog", "check", "-v"}, parser)).substr(0, 40),
            "error:error: unexpected argument '-v' fo")
      << "version flags are built in at the root only";
  EXPECT_EQ(outcome(run(record, {"prog", "version", "x"}, parser)),
            "error:error: unrecognized subcommand 'x'\n\nUsage: radude version [OPTIONS]\n\n"
            "For more information, try '--help'.");
  EXPECT_EQ(outcome(run(record, {"prog", "version", "--help"}, parser)),
            "help:Display the version of `radude`\n\nUsage: radude version [OPTIONS]\n\nOptions:\n"
            "  -h, --help  Print help");
}

TEST(ClapErrors, TextsOfBadCommandLines) {
  struct Case {
    std::vector<std::string_view> arguments;
    std::string expected;
  };
  const std::string hint = "\n\nFor more information, try '--help'.";
  const std::string check_usage = "\n\nUsage: radude check [OPTIONS] [PATTERN]...";
  const Case cases[] = {
      {{"prog", "--bogus"}, "error: unexpected argument '--bogus' found\n\nUsage: radude [OPTIONS] <COMMAND>" + hint},
      {{"prog", "frobnicate"}, "error: unrecognized subcommand 'frobnicate'\n\nUsage: radude [OPTIONS] <COMMAND>" + hint},
      {{"prog", "--"}, "error: unexpected argument '--' found\n\nUsage: radude [OPTIONS] <COMMAND>" + hint},
      {{"prog", "check", "--verbose"}, "error: unexpected argument '--verbose' found" + check_usage + hint},
      {{"prog", "check", "--nope=1"}, "error: unexpected argument '--nope' found" + check_usage + hint},
      {{"prog", "check", "-qx"}, "error: unexpected argument '-x' found" + check_usage + hint},
      {{"prog", "check", "-qs=1"}, "error: unexpected argument '-qs' found" + check_usage + hint},
      {{"prog", "check", "-jo", "1"}, "error: invalid argument '-o': not a flag" + check_usage + hint},
      {{"prog", "check", "--jobs"}, "error: invalid argument '--jobs': expected a value" + hint},
      {{"prog", "check", "-j", "1", "--jobs", "2"},
       "error: invalid argument '--jobs': too many values, expected at most 1" + hint},
      {{"prog", "check", "-j", "-1"},
       "error: invalid argument '-j': could not parse `-1` as base `10` integral: expected non-negative value" + hint},
      {{"prog", "check", "--jobs=4294967296"},
       "error: invalid argument '--jobs': could not parse `4294967296` as base `10` integral: value larger than "
       "maximum of 4294967295" +
           hint},
      {{"prog", "check", "--colour", "ALWAYS"},
       "error: invalid argument '--colour': invalid value `ALWAYS`, expected one of `auto`, `always`, `never`" + hint},
      {{"prog", "rule", "a", "b"},
       "error: unexpected positional argument 'b': too many positional arguments\n\nUsage: radude rule [OPTIONS] "
       "[CODE] <COMMAND>" +
           hint},
      {{"prog", "check", "--output"}, "error: invalid argument '--output': expected a value" + hint},
      {{"prog", "help", "bogus"}, "error: unrecognized subcommand 'bogus'" + hint},
      {{"prog", "help", "--verbose"}, "error: unrecognized subcommand '--verbose'" + hint},
      {{"prog", "help", "check", "extra"}, "error: unrecognized subcommand 'extra'" + hint},
      {{}, "error: no arguments provided"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(fmt::format("{}", fmt::join(c.arguments, " ")));
    Record record;
    const auto result = run(record, c.arguments);
    EXPECT_EQ(outcome(result), "error:" + c.expected);
    EXPECT_EQ(main_status(result), 2);
    EXPECT_TRUE(record.ran.empty()) << "no command runs after an error";
  }
}

TEST(ClapParse, FlagsClustersAndInlineValues) {
  Record record;
  const auto result = run(record, {"prog", "check", "-qsj", "3", "--colour=never", "--warnings-as-errors=false",
                                   "-Werror", "-o", "-out.json", "a.sysml", "dir/**/*.sysml", "x=y"});
  ASSERT_EQ(outcome(result), "status:0");
  EXPECT_TRUE(record.quiet && record.stats && record.werror);
  EXPECT_EQ(record.jobs, 3u);
  EXPECT_EQ(record.colour, Colour::never);
  EXPECT_EQ(record.output, std::filesystem::path("-out.json")) << "a value may begin with a hyphen";
  ASSERT_EQ(record.files.size(), 3u);
  EXPECT_EQ(std::get<std::filesystem::path>(record.files[0]), "a.sysml");
  EXPECT_TRUE(std::holds_alternative<radude::fs::GlobPattern>(record.files[1]));
  EXPECT_EQ(std::get<std::filesystem::path>(record.files[2]), "x=y") << "positional tokens are never split";
  EXPECT_EQ(record.ran, std::vector<std::string>{"check"});

  Record flags;
  ASSERT_EQ(outcome(run(flags, {"prog", "check", "--quiet=false", "--stats=no", "-j=0"})), "status:0");
  EXPECT_FALSE(flags.quiet);
  EXPECT_TRUE(flags.stats) << "an unknown flag text stores the preset";
  EXPECT_EQ(flags.jobs, 0u);
}

TEST(ClapParse, StatusesAndNestedCommands) {
  Record record;
  record.check_status = 1;
  const auto failed = run(record, {"prog", "--verbose", "check"});
  EXPECT_EQ(main_status(failed), 1);
  EXPECT_TRUE(record.verbose);

  Record nested;
  EXPECT_EQ(outcome(run(nested, {"prog", "rule", "list", "--all"})), "status:0");
  EXPECT_EQ(nested.ran, std::vector<std::string>{"rule list"}) << "only the command reached runs";
  EXPECT_EQ(nested.all, true);

  Record code;
  EXPECT_EQ(outcome(run(code, {"prog", "rule", "-f", "json", "type-error"})), "status:0");
  EXPECT_EQ(code.ran, std::vector<std::string>{"rule type-error"});
  EXPECT_EQ(code.format, RuleFormat::json);

  Record bare;
  EXPECT_EQ(outcome(run(bare, {"prog"})), "status:0");
  EXPECT_EQ(bare.ran, std::vector<std::string>{"root"});
}

TEST(ClapParse, ExternalCommandTakesTheRestUnparsed) {
  Record record;
  const auto result = run(record, {"prog", "ext", "--bogus", "-x=1", "help"});
  EXPECT_EQ(outcome(result), "status:7");
  EXPECT_EQ(record.external_arguments, (std::vector<std::string>{"--bogus", "-x=1", "help"}));
  EXPECT_EQ(parse({"prog", "help", "ext"}), "help:external help");
}

TEST(ClapHelpCommand, WalksDownTheTree) {
  EXPECT_EQ(parse({"prog", "help", "rule", "list"}), parse({"prog", "rule", "list", "--help"}));
  EXPECT_EQ(parse({"prog", "help"}), parse({"prog", "--help"}));
  EXPECT_EQ(parse({"prog", "help", "help"}),
            "help:Print this message or the help of the given subcommand(s)\n\n"
            "Usage: radude help [OPTIONS] [COMMAND]...\n\nArguments:\n"
            "  [COMMAND]...  Print help for the subcommand(s)\n\nOptions:\n  -h, --help    Print help");
}

// Declarations that cannot work are reported when their level is finalised.
TEST(ClapFinalize, FaultyDeclarations) {
  struct Case {
    std::function<void(clap::CommandContext&)> declare;
    std::string expected;
  };
  struct Noop final : clap::detail::CommandAction {
    std::int32_t run(clap::RunContext&) override { return 0; }
  };
  static bool a = false, b = false;
  const std::string hint = "\n\nFor more information, try '--help'.";
  const Case cases[] = {
      {[](clap::CommandContext& c) { c.add_subcommand(std::make_unique<Noop>()); },
       "error: :0:0: : command has no name" + hint},
      {[](clap::CommandContext& c) {
         c.add_subcommand(std::make_unique<Noop>()).name("x");
         c.add_subcommand(std::make_unique<Noop>()).name("x");
       },
       "error: :0:0: : duplicate command name `x`, previously declared at :0:0: " + hint},
      {[](clap::CommandContext& c) {
         clap::add_argument(c, a).long_name("--same");
         clap::add_argument(c, b).long_name("--same");
       },
       "error: :0:0: : duplicate argument name `--same`, previously used at :0:0: " + hint},
      {[](clap::CommandContext& c) {
         c.add_subcommand(std::make_unique<Noop>()).name("one").alias("c");
         c.add_subcommand(std::make_unique<Noop>()).name("two").alias("c");
       },
       "error: :0:0: : duplicate command name `c`, previously used at :0:0: " + hint},
  };
  for (const auto& c : cases) {
    clap::ArgumentParser::Subcommand root{c.declare, {}};
    clap::ArgumentParser parser;
    const std::vector<std::string_view> arguments{"prog"};
    EXPECT_EQ(outcome(parser.parse({}, arguments, &root)), "error:" + c.expected);
  }

  // Accepted: a long name equal to its own alias, and a bare-word argument
  // name equal to a subcommand name at the same level.
  clap::ArgumentParser::Subcommand fine{[](clap::CommandContext& c) {
                                          clap::add_argument(c, a).long_name("--same").alias("--same");
                                          clap::add_argument(c, b).long_name("rule");
                                          c.add_subcommand(std::make_unique<Noop>()).name("rule");
                                        },
                                        {}};
  clap::ArgumentParser parser;
  const std::vector<std::string_view> arguments{"prog", "--same"};
  EXPECT_EQ(outcome(parser.parse({}, arguments, &fine)), "status:0");
}

TEST(ClapParse, RequiredAndValueCounts) {
  static std::vector<radude::fs::PathPattern> files;
  static std::uint32_t level = 0;
  clap::ArgumentParser::Subcommand root{[](clap::CommandContext& c) {
                                          clap::add_argument(c, level).long_name("--level").required(true);
                                          clap::add_argument(c, files).long_name("--files").min_values(2);
                                        },
                                        {}};
  clap::ArgumentParser parser;
  auto name = [](const clap::ArgumentParser&, clap::CommandBuilder root) { root.name("tool"); };
  const std::string hint = "\n\nFor more information, try '--help'.";
  const std::vector<std::string_view> none{"tool"};
  EXPECT_EQ(outcome(parser.parse(name, none, &root)),
            "error:error: missing value for '--level'\n\nUsage: tool [OPTIONS] --level <INTEGER>" + hint);
  const std::vector<std::string_view> one_file{"tool", "--level", "1", "--files", "a"};
  EXPECT_EQ(outcome(parser.parse(name, one_file, &root)),
            "error:error: too few values for '--files': expected at least 2\n\nUsage: tool [OPTIONS] --level "
            "<INTEGER>" +
                hint);
  const std::vector<std::string_view> good{"tool", "--files", "a", "--level=2", "--files", "b"};
  EXPECT_EQ(outcome(parser.parse(name, good, &root)), "status:0");
}

TEST(ClapParse, Utf16Arguments) {
  Record record;
  clap::ArgumentParser::Subcommand root{[&record](clap::CommandContext& c) {
                                          c.add_subcommand(std::make_unique<CheckAction>(record)).name("check");
                                        },
                                        {}};
  const std::u16string program = u"prog", check = u"check", output = u"--output=r\u00e9p.json", jobs = u"-j",
                       four = u"4", bad = {u'-', u'-', 0xD800};
  std::vector<std::u16string_view> arguments{program, check, output, jobs, four};
  std::size_t next = 0;
  auto source = [&]() -> std::optional<std::u16string_view> {
    if (next == arguments.size()) return std::nullopt;
    return arguments[next++];
  };
  clap::ArgumentParser parser;
  EXPECT_EQ(outcome(parser.parse_wide({}, source, &root)), "status:0");
  EXPECT_EQ(record.output, std::filesystem::path(u"r\u00e9p.json"));
  EXPECT_EQ(record.jobs, 4u);

  arguments = {program, check, bad};
  next = 0;
  EXPECT_EQ(outcome(parser.parse_wide({}, source, &root)),
            "error:error: invalid argument '--\xEF\xBF\xBD': UTF error at pos 2: ill-formed UTF-16\n\n"
            "For more information, try '--help'.");
}

}  // namespace

namespace {

struct Body final : clap::detail::CommandAction {
  explicit Body(std::string& ran) : ran_(ran) {}
  std::int32_t run(clap::RunContext& context) override {
    ran_ = fmt::format("{} ran", fmt::join(context.command_path(), " "));
    return 0;
  }
  std::string& ran_;
};

TEST(ClapBuiltins, DeclaredNamesTakePrecedence) {
  static bool h = false, help = false, hidden = false, secret = false;
  std::string ran;
  clap::ArgumentParser::Subcommand root{[&](clap::CommandContext& c) {
                                          clap::add_argument(c, h).short_name("-h").help("Hosts");
                                          clap::add_argument(c, hidden).long_name("--hidden").hidden(true);
                                          auto group = c.add_group();
                                          group.title("Secret");
                                          clap::add_argument(group, secret).long_name("--secret").hidden(true);
                                          c.add_subcommand(std::make_unique<Body>(ran)).name("version").help("Mine");
                                        },
                                        {}};
  clap::ArgumentParser parser;
  auto name = [](const clap::ArgumentParser&, clap::CommandBuilder b) { b.name("tool"); };
  const std::vector<std::string_view> help_args{"tool", "--help"};
  EXPECT_EQ(outcome(parser.parse(name, help_args, &root)),
            "help:Usage: tool [OPTIONS] <COMMAND>\n\nSubcommands:\n  version  Mine\n  help     Display documentation "
            "for a command\n\nOptions:\n  -h             Hosts\n      --help     Print help\n  -v, --version  Display "
            "version")
      << "the program's -h leaves --help to the built-in; hidden arguments and empty groups are not shown";
  const std::vector<std::string_view> version_args{"tool", "version"};
  EXPECT_EQ(outcome(parser.parse(name, version_args, &root)), "status:0");
  EXPECT_EQ(ran, "tool version ran") << "a declared version command runs";
  const std::vector<std::string_view> h_args{"tool", "-h"};
  EXPECT_EQ(outcome(parser.parse(name, h_args, &root)), "status:0");
  EXPECT_TRUE(h);

  clap::ArgumentParser::Subcommand both{[&](clap::CommandContext& c) {
                                          clap::add_argument(c, help).short_name("-h").long_name("--help");
                                        },
                                        {}};
  EXPECT_EQ(outcome(parser.parse(name, help_args, &both)), "status:0");
  EXPECT_TRUE(help) << "--help is then the program's own option";
}

TEST(ClapBuiltins, HelpCommandReportsAliasClashes) {
  struct Noop final : clap::detail::CommandAction {
    std::int32_t run(clap::RunContext&) override { return 0; }
  };
  struct Parent final : clap::detail::CommandAction {
    void configure(clap::CommandContext& c) override {
      c.add_subcommand(std::make_unique<Noop>()).name("one").alias("x");
      c.add_subcommand(std::make_unique<Noop>()).name("two").alias("x");
    }
    std::int32_t run(clap::RunContext&) override { return 0; }
  };
  clap::ArgumentParser::Subcommand root{
      [](clap::CommandContext& c) { c.add_subcommand(std::make_unique<Parent>()).name("parent"); }, {}};
  clap::ArgumentParser parser;
  const std::vector<std::string_view> arguments{"tool", "help", "parent"};
  EXPECT_EQ(outcome(parser.parse({}, arguments, &root)),
            "error:error: :0:0: : duplicate command name `x`, previously used at :0:0: \n\nFor more information, try "
            "'--help'.");
}

TEST(ClapRunContext, HelpStringsAndPrinting) {
  std::string brief, full;
  fmt::memory_buffer printed;
  clap::ArgumentParser::Subcommand root{[](clap::CommandContext& c) {
                                          static std::uint32_t n = 0;
                                          clap::add_argument(c, n).long_name("--n").help("Count\n\nMore about it.");
                                        },
                                        [&](clap::RunContext& context) {
                                          brief = context.help_string(clap::HelpDetail::brief);
                                          full = context.help_string(clap::HelpDetail::full);
                                          context.print_help(clap::HelpDetail::brief, radude::OutputTarget(printed));
                                          return 3;
                                        }};
  clap::ArgumentParser parser;
  const std::vector<std::string_view> arguments{"tool"};
  EXPECT_EQ(outcome(parser.parse({}, arguments, &root)), "status:3");
  EXPECT_EQ(brief.find("More about it."), std::string::npos);
  EXPECT_NE(full.find("More about it."), std::string::npos);
  EXPECT_EQ(fmt::to_string(printed), brief + "\n");
}

}  // namespace

namespace clap_test {

struct ListOptions {
  bool all = false;
  std::uint32_t limit = 0;
};

struct Forwarder {
  std::vector<std::string> seen;
};

}  // namespace clap_test

template <>
struct radude::clap::subcommand<clap_test::ListOptions> {
  static void parse(clap_test::ListOptions& options, CommandContext& context) {
    add_argument(context, options.all).long_name("--all");
    add_argument(context, options.limit).long_name("--limit");
  }
  static std::int32_t run(clap_test::ListOptions& options, RunContext&) {
    return options.all ? static_cast<std::int32_t>(options.limit) : -1;
  }
};

template <>
struct radude::clap::ext_subcommand<clap_test::Forwarder> {
  static std::int32_t run(clap_test::Forwarder& forwarder, RunContext& context) {
    while (auto next = context.next_utf8()) forwarder.seen.emplace_back(*next);
    return 0;
  }
  static void help(clap_test::Forwarder&, fmt::memory_buffer& out, RunContext&) {
    out.append(std::string_view("forwarded help"));
  }
};

namespace {

TEST(ClapSubcommands, OptionsRecordsAndExternalCommands) {
  clap_test::Forwarder forwarder;
  clap::ArgumentParser::Subcommand root{
      [&](clap::CommandContext& c) {
        c.add_subcommand(std::make_unique<clap::detail::Subcommand<clap_test::ListOptions>>()).name("list");
        c.add_subcommand(std::make_unique<clap::detail::ExtSubcommand<clap_test::Forwarder>>(forwarder), true)
            .name("fwd");
      },
      {}};
  clap::ArgumentParser parser;
  const std::vector<std::string_view> list{"tool", "list", "--all", "--limit", "5"};
  EXPECT_EQ(outcome(parser.parse({}, list, &root)), "status:5");
  const std::vector<std::string_view> fwd{"tool", "fwd", "a", "--b"};
  EXPECT_EQ(outcome(parser.parse({}, fwd, &root)), "status:0");
  EXPECT_EQ(forwarder.seen, (std::vector<std::string>{"a", "--b"}));
  const std::vector<std::string_view> help{"tool", "help", "fwd"};
  EXPECT_EQ(outcome(parser.parse({}, help, &root)), "help:forwarded help");
}

}  // namespace
