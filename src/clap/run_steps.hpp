#pragma once
// The steps of one parse run, shared by the files that implement them.

#include <radude/clap/argument_parser.hpp>

#include <fmt/color.h>

namespace radude::clap::detail {

/// A value handed to an argument: UTF-8 or UTF-16 text, present or not.
struct Value {
  std::string_view utf8;
  std::u16string_view utf16;
  bool wide = false;
  bool present = false;
};

const TerminalOutput& styles(const ParserImpl& impl);

// Error texts: "error: " and the message, the usage line of the current
// command (usage errors only), then the hint to try "--help".
ParseResult error_text(ParserImpl& impl, std::string_view message, bool with_usage);

template <class... Args>
ParseResult make_error(ParserImpl& impl, fmt::format_string<Args...> format, Args&&... args) {
  return error_text(impl, fmt::format(format, std::forward<Args>(args)...), false);
}
template <class... Args>
ParseResult make_usage_error(ParserImpl& impl, fmt::format_string<Args...> format, Args&&... args) {
  return error_text(impl, fmt::format(format, std::forward<Args>(args)...), true);
}

/// A text and its style, held by value so it can be passed as a format argument.
struct StyledText {
  std::string_view text;
  fmt::text_style style;
};

inline StyledText invalid(const ParserImpl& impl, std::string_view text) { return {text, styles(impl).invalid}; }
inline StyledText subcommand_word(const ParserImpl& impl, std::string_view text) {
  return {text, styles(impl).subcommand};
}

/// Where declarations were made; none are recorded, so every site is empty.
inline constexpr std::string_view no_site = ":0:0: ";

inline ParseResult ok(std::int32_t status = 0) { return ParseSuccess(status); }

// Finalisation of a declared command level.
ParseResult finalize_command(ParserImpl& impl, Command& command, bool register_options);
ParseResult register_argument_names(ParserImpl& impl, Command& command, bool register_options);

// Moving between levels.
void enter_command(ParserImpl& impl, Command& command);
void push_path(ParserImpl& impl, std::string_view name);

// Built-in help and version.
void add_builtins(ParserImpl& impl);
void add_builtin_flag(ParserImpl& impl, std::string_view help, std::string_view short_name,
                      std::string_view long_name);
Command& add_version_command(ParserImpl& impl);
Command& add_help_command(ParserImpl& impl);
std::string help_text(ParserImpl& impl, HelpDetail detail);
std::string version_text(const ParserImpl& impl);
ParseResult handle_help_command(ParserImpl& impl);
ParseResult handle_version_command(ParserImpl& impl);

/// The UTF-8 text of an argument (UTF-16 converted strictly into the name buffer).
radude::expected<std::string_view, std::string> as_utf8(ParserImpl& impl, const RawArgument& argument);

/// The whole run.
ParseResult run(ParserImpl& impl, const ArgumentParser::RootName& root_name, const ArgumentParser::Subcommand* root);

}  // namespace radude::clap::detail

template <>
struct fmt::formatter<radude::clap::detail::StyledText> : fmt::formatter<fmt::string_view> {
  template <class FormatContext>
  auto format(const radude::clap::detail::StyledText& value, FormatContext& ctx) const {
    return fmt::format_to(ctx.out(), "{}", fmt::styled(value.text, value.style));
  }
};
