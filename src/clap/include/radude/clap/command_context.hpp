#pragma once
// Declaring a command level: its arguments, groups and subcommands. A
// command's declarations are made when the run enters it, through the
// `CommandContext` its action's `configure` receives.

#include <radude/clap/argument_builder.hpp>
#include <radude/clap/detail/parser_impl.hpp>

#include <memory>
#include <memory_resource>
#include <span>
#include <string_view>

namespace radude::clap {

/// What a value type contributes to a new argument.
struct ArgumentInfo {
  std::uint32_t max_values = 1;
  bool wide = false;
  std::string_view value_name = "METAVAR";
};

/// Chainable setters of one subcommand.
class CommandBuilder {
public:
  CommandBuilder(detail::ParserImpl& parser, detail::Command& command) : parser_(&parser), command_(&command) {}

  detail::Command& command() const { return *command_; }
  CommandBuilder& name(std::string_view text) {
    command_->name = text;
    return *this;
  }
  CommandBuilder& help(std::string_view text) {
    command_->help = text;
    return *this;
  }
  /// Registers a further name of the subcommand at its level.
  CommandBuilder& alias(std::string_view text);

  template <class Arg, class... Args>
  CommandBuilder& name(fmt::format_string<Arg, Args...> format, Arg&& arg, Args&&... args) {
    return name(formatted(fmt::string_view(format), arg, args...));
  }
  template <class Arg, class... Args>
  CommandBuilder& help(fmt::format_string<Arg, Args...> format, Arg&& arg, Args&&... args) {
    return help(formatted(fmt::string_view(format), arg, args...));
  }
  template <class Arg, class... Args>
  CommandBuilder& alias(fmt::format_string<Arg, Args...> format, Arg&& arg, Args&&... args) {
    return alias(formatted(fmt::string_view(format), arg, args...));
  }

private:
  template <class... Args>
  std::string_view formatted(fmt::string_view format, Args&... args) {
    return vformat_to_resource(parser_->format_buffer, parser_->text_arena, format, fmt::make_format_args(args...));
  }

  detail::ParserImpl* parser_;
  detail::Command* command_;
};

/// Declarations into one group of a command.
class GroupContext {
public:
  GroupContext(detail::ParserImpl& parser, detail::Group& group) : parser_(&parser), group_(&group) {}

  GroupContext& title(std::string_view text) {
    group_->title = text;
    return *this;
  }
  GroupContext& description(std::string_view text) {
    group_->description = text;
    return *this;
  }
  template <class Arg, class... Args>
  GroupContext& title(fmt::format_string<Arg, Args...> format, Arg&& arg, Args&&... args) {
    return title(formatted(fmt::string_view(format), arg, args...));
  }
  template <class Arg, class... Args>
  GroupContext& description(fmt::format_string<Arg, Args...> format, Arg&& arg, Args&&... args) {
    return description(formatted(fmt::string_view(format), arg, args...));
  }
  /// Appends an argument parsed and stored by `action`.
  ArgumentBuilder add_argument(std::unique_ptr<detail::Action> action, const ArgumentInfo& info);

  detail::ParserImpl& parser() const { return *parser_; }
  detail::Group& group() const { return *group_; }

private:
  template <class... Args>
  std::string_view formatted(fmt::string_view format, Args&... args) {
    return vformat_to_resource(parser_->format_buffer, parser_->text_arena, format, fmt::make_format_args(args...));
  }

  detail::ParserImpl* parser_;
  detail::Group* group_;
};

/// Declarations into one command.
class CommandContext {
public:
  CommandContext(detail::ParserImpl& parser, detail::Command& command) : parser_(&parser), command_(&command) {}

  /// Appends an argument parsed and stored by `action`.
  ArgumentBuilder add_argument(std::unique_ptr<detail::Action> action, const ArgumentInfo& info);
  /// Appends an empty group (no title, description or arguments).
  GroupContext add_group();
  /// Appends a subcommand run by `action`; an external one takes the
  /// remaining arguments unparsed.
  CommandBuilder add_subcommand(std::unique_ptr<detail::CommandAction> action, bool external = false);

  /// The program name, then each subcommand entered, as typed.
  std::span<const std::string_view> command_path() const;
  detail::ParserImpl& parser() const { return *parser_; }
  detail::Command& command() const { return *command_; }

private:
  detail::ParserImpl* parser_;
  detail::Command* command_;
};

}  // namespace radude::clap
