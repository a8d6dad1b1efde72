#pragma once
// A small command tree shaped like the program's own: a root with a
// `check` command (flags, an integer, an enumeration, a path, file patterns
// and a titled group), a `rule` command with a nested `list`, and an
// external command that takes the rest of the line.

#include <radude/clap/argument_parser.hpp>
#include <radude/clap/value_parsers.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace clap_test {

namespace clap = radude::clap;

enum class Colour : std::uint8_t { automatic, always, never };
enum class Diagnose : std::uint8_t { none, project, all };
enum class RuleFormat : std::uint8_t { text, json };

inline constexpr std::array<std::string_view, 3> colour_names{"auto", "always", "never"};
inline constexpr std::array<std::string_view, 3> diagnose_names{"none", "project", "all"};
inline constexpr std::array<std::string_view, 2> rule_format_names{"text", "json"};

}  // namespace clap_test

template <>
inline constexpr std::span<const std::string_view> radude::clap::enum_value_names<clap_test::Colour> =
    clap_test::colour_names;
template <>
inline constexpr std::span<const std::string_view> radude::clap::enum_value_names<clap_test::Diagnose> =
    clap_test::diagnose_names;
template <>
inline constexpr std::span<const std::string_view> radude::clap::enum_value_names<clap_test::RuleFormat> =
    clap_test::rule_format_names;

namespace clap_test {

/// Everything the tree's actions store, and what ran.
struct Record {
  bool verbose = false;
  // check
  bool werror = false;
  bool quiet = false;
  bool stats = false;
  std::uint32_t jobs = 0;
  Colour colour = Colour::automatic;
  Diagnose diagnose = Diagnose::project;
  std::optional<std::filesystem::path> output;
  std::vector<radude::fs::PathPattern> files;
  // rule
  RuleFormat format = RuleFormat::text;
  std::optional<bool> all;
  std::string code;
  // what ran
  std::vector<std::string> ran;
  std::vector<std::string> external_arguments;
  std::int32_t check_status = 0;
};

class CheckAction final : public clap::detail::CommandAction {
public:
  explicit CheckAction(Record& record) : r_(record) {}
  void configure(clap::CommandContext& c) override {
    clap::add_argument(c, r_.werror)
        .long_name("--warnings-as-errors")
        .alias("-Werror")
        .help("Treat warnings as errors and exit with a non-zero exit code if a warning is found");
    clap::add_argument(c, r_.quiet).short_name("-q").long_name("--quiet").help("Print only the summary");
    clap::add_argument(c, r_.stats).short_name("-s").long_name("--stats").help("Print statistics");
    clap::add_argument(c, r_.jobs)
        .short_name("-j")
        .long_name("--jobs")
        .help("Number of worker threads\n\nZero picks one per processor.");
    clap::add_argument(c, r_.colour).long_name("--colour").alias("--color").value_name("WHEN").help(
        "When to colour the output");
    clap::add_argument(c, r_.output).short_name("-o").long_name("--output").value_name("OUTPUT").help(
        "Write the report to this file");
    clap::add_argument(c, r_.files).long_name("files").help("Files or glob patterns to check");
    auto group = c.add_group();
    group.title("Diagnostics").description("Which documents are checked.");
    clap::add_argument(group, r_.diagnose).short_name("-d").long_name("--diagnose").help("Documents to diagnose");
  }
  std::int32_t run(clap::RunContext&) override {
    r_.ran.push_back("check");
    return r_.check_status;
  }

private:
  Record& r_;
};

class ListAction final : public clap::detail::CommandAction {
public:
  explicit ListAction(Record& record) : r_(record) {}
  void configure(clap::CommandContext& c) override {
    clap::add_argument(c, r_.all).short_name("-a").long_name("--all").help("List hidden rules too");
  }
  std::int32_t run(clap::RunContext&) override {
    r_.ran.push_back("rule list");
    return 0;
  }

private:
  Record& r_;
};

class RuleAction final : public clap::detail::CommandAction {
public:
  explicit RuleAction(Record& record) : r_(record) {}
  void configure(clap::CommandContext& c) override {
    clap::add_argument(c, r_.code, [](const clap::detail::ActionInput& in, std::string& code) -> clap::detail::ActionResult {
      code = in.value;
      return {};
    }).long_name("code").value_name("CODE").help("The rule to explain");
    clap::add_argument(c, r_.format).short_name("-f").long_name("--format").help("Output format");
    c.add_subcommand(std::make_unique<ListAction>(r_)).name("list").help("List every rule");
  }
  std::int32_t run(clap::RunContext&) override {
    r_.ran.push_back("rule " + r_.code);
    return 0;
  }

private:
  Record& r_;
};

/// Takes every argument after its name unparsed.
class ExternalAction final : public clap::detail::CommandAction {
public:
  explicit ExternalAction(Record& record) : r_(record) {}
  std::int32_t run(clap::RunContext& context) override {
    while (auto next = context.next_utf8()) r_.external_arguments.emplace_back(*next);
    return 7;
  }
  void external_help(fmt::memory_buffer& out, clap::RunContext&) override {
    out.append(std::string_view("external help"));
  }

private:
  Record& r_;
};

/// Runs one command line against the tree.
inline clap::ParseResult run(Record& record, std::vector<std::string_view> arguments,
                             const clap::ArgumentParser& parser = clap::ArgumentParser()) {
  clap::ArgumentParser::Subcommand root{
      [&record](clap::CommandContext& c) {
        clap::add_argument(c, record.verbose).long_name("--verbose").help("Log more");
        c.add_subcommand(std::make_unique<CheckAction>(record)).name("check").alias("c").help(
            "Check models for errors\n\nReads every file and reports its diagnostics.");
        c.add_subcommand(std::make_unique<RuleAction>(record)).name("rule").help("Explain validation rules");
        c.add_subcommand(std::make_unique<ExternalAction>(record), true).name("ext").help("An external command");
      },
      [&record](clap::RunContext&) {
        record.ran.push_back("root");
        return 0;
      }};
  return parser.parse([](const clap::ArgumentParser&, clap::CommandBuilder root) { root.name("radude"); }, arguments,
                      &root);
}

}  // namespace clap_test
