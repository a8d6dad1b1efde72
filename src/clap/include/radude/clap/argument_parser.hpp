#pragma once
// The public face of the command-line parser: the settings shared by runs,
// the parse entries for UTF-8 and UTF-16 argument lists, and the run context
// a command's body receives.
//
// A run walks the arguments once from left to right. The root command is
// declared at the start; each subcommand declares its arguments, groups and
// subcommands only when the run enters it, so only the names of the current
// level are known. Every failure is an error text in the `ParseResult`;
// nothing is thrown for bad input.

#include <radude/clap/command_context.hpp>
#include <radude/clap/help.hpp>
#include <radude/clap/parse_result.hpp>
#include <radude/clap/terminal.hpp>
#include <radude/core/output_target.hpp>

#include <cstdint>
#include <functional>
#include <memory_resource>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace radude::clap {

class ArgumentParser {
public:
  /// The root command: declares its members, and runs when no subcommand is given.
  struct Subcommand {
    std::function<void(CommandContext&)> configure;
    std::function<std::int32_t(RunContext&)> run;
  };
  /// Names the root command before it is declared.
  using RootName = std::function<void(const ArgumentParser&, CommandBuilder)>;
  using Utf8Source = std::function<std::optional<std::string_view>()>;
  using Utf16Source = std::function<std::optional<std::u16string_view>()>;

  explicit ArgumentParser(std::pmr::memory_resource* upstream = std::pmr::get_default_resource())
      : upstream_(upstream) {}

  ArgumentParser& output(const TerminalOutput& output) {
    output_ = output;
    return *this;
  }
  /// Shown after the root command's name in the version text.
  ArgumentParser& version(std::string_view text) {
    version_ = text;
    return *this;
  }
  /// Shown in parentheses after the version.
  ArgumentParser& version_extra(std::string_view text) {
    version_extra_ = text;
    return *this;
  }
  /// Appended after every help text.
  ArgumentParser& after_help(std::string text) {
    after_help_ = std::move(text);
    return *this;
  }

  const TerminalOutput& output() const noexcept { return output_; }
  std::string_view version() const noexcept { return version_; }
  std::string_view version_extra() const noexcept { return version_extra_; }
  const std::string& after_help() const noexcept { return after_help_; }
  std::pmr::memory_resource* upstream() const noexcept { return upstream_; }

  /// One run over a UTF-8 argument list; the first argument is the program name.
  ParseResult parse(const RootName& root_name, const Utf8Source& source, const Subcommand* root) const;
  /// The same over UTF-16 arguments (the program name is converted leniently,
  /// names and values strictly).
  ParseResult parse_wide(const RootName& root_name, const Utf16Source& source, const Subcommand* root) const;
  /// Convenience: a run over a list of arguments.
  ParseResult parse(const RootName& root_name, std::span<const std::string_view> arguments,
                    const Subcommand* root) const;

private:
  std::pmr::memory_resource* upstream_;
  TerminalOutput output_;
  std::string_view version_;
  std::string_view version_extra_;
  std::string after_help_;
};

/// What a command's body can reach during its run; views it returns are
/// valid only during the run.
class RunContext {
public:
  explicit RunContext(detail::ParserImpl& impl) : impl_(&impl) {}

  /// The program name, then each subcommand entered, as typed.
  std::span<const std::string_view> command_path() const;
  const TerminalOutput& output() const;
  std::int32_t width() const { return output().width; }

  /// The help text of the current command (`brief` or `full`).
  std::string help_string(HelpDetail detail);
  /// Writes the help text and a line end.
  void print_help(HelpDetail detail, OutputTarget target);

  /// The next argument as it comes, or nothing.
  std::optional<detail::RawArgument> next_raw();
  /// The next argument as UTF-8 (UTF-16 converted leniently; valid until the next call).
  std::optional<std::string_view> next_utf8();

private:
  detail::ParserImpl* impl_;
};

}  // namespace radude::clap
