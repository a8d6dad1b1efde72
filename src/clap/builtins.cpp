// The built-in help and version flags and commands, added only where the
// program has not taken their names and only when a text is asked for.
#include "run_steps.hpp"

#include <radude/clap/argument_builder.hpp>

namespace radude::clap::detail {

void add_builtin_flag(ParserImpl& impl, std::string_view help, std::string_view short_name,
                      std::string_view long_name) {
  if (impl.names.contains(short_name)) short_name = {};
  if (impl.names.contains(long_name)) long_name = {};
  if (short_name.empty() && long_name.empty()) return;
  Argument& flag = impl.argument_store.emplace_back();
  flag.help = help;
  flag.short_name = short_name;
  flag.long_name = long_name;
  impl.current().arguments.push_back(&flag);
}

Command& add_version_command(ParserImpl& impl) {
  Command& version = impl.command_store.emplace_back();
  version.name = "version";
  version.help = format_to_resource(impl.format_buffer, impl.text_arena, "Display the version of `{}`", impl.root.name);
  impl.current().subcommands.push_back(&version);
  return version;
}

Command& add_help_command(ParserImpl& impl) {
  Command& help = impl.command_store.emplace_back();
  help.name = "help";
  help.help = "Print this message or the help of the given subcommand(s)";
  Argument& words = impl.argument_store.emplace_back();
  words.help = "Print help for the subcommand(s)";
  words.value_name = "COMMAND";
  words.max_values = 2;
  words.positional = true;
  help.arguments.push_back(&words);
  impl.current().subcommands.push_back(&help);
  return help;
}

void add_builtins(ParserImpl& impl) {
  if (impl.builtins_added) return;
  impl.builtins_added = true;
  add_builtin_flag(impl, "Print help", "-h", "--help");
  if (!impl.at_root()) return;
  if (!impl.names.contains("version")) add_version_command(impl);
  if (!impl.names.contains("help")) {
    Command& help = impl.command_store.emplace_back();
    help.name = "help";
    help.help = "Display documentation for a command";
    impl.current().subcommands.push_back(&help);
  }
  add_builtin_flag(impl, "Display version", "-v", "--version");
}

std::string help_text(ParserImpl& impl, HelpDetail detail) {
  fmt::memory_buffer text;
  write_command_help(text, {impl.command_stack.data(), impl.command_stack.size()}, styles(impl), detail);
  if (impl.settings != nullptr && !impl.settings->after_help().empty()) {
    const std::string& after = impl.settings->after_help();
    text.append(std::string_view("\n\n"));
    text.append(after);
    if (!after.ends_with('\n')) text.push_back('\n');
  }
  return fmt::to_string(text);
}

std::string version_text(const ParserImpl& impl) {
  std::string text(impl.root.name);
  if (impl.settings == nullptr) return text;
  if (!impl.settings->version().empty()) {
    if (!text.empty()) text += ' ';
    text += impl.settings->version();
  }
  if (!impl.settings->version_extra().empty()) {
    if (!text.empty()) text += ' ';
    text += fmt::format("({})", impl.settings->version_extra());
  }
  return text;
}

ParseResult handle_help_command(ParserImpl& impl) {
  bool first = true;
  while (auto raw = impl.source()) {
    impl.name_buffer.clear();
    auto converted = as_utf8(impl, *raw);
    if (!converted) return radude::unexpected(ParseError{converted.error()});
    const std::string_view word = *converted;
    if (first && (word == "-h" || word == "help" || word == "--help")) {
      Command& help = add_help_command(impl);
      push_path(impl, "help");
      impl.builtins_added = false;
      enter_command(impl, help);
      break;
    }
    if (first && word == "version") {
      Command& version = add_version_command(impl);
      push_path(impl, "version");
      impl.builtins_added = false;
      enter_command(impl, version);
      first = false;
      continue;
    }
    first = false;
    const auto it = impl.names.find(word);
    Command* const* command = it == impl.names.end() ? nullptr : std::get_if<Command*>(&it->second);
    if (command == nullptr) {
      return make_error(impl, "unrecognized subcommand '{}'", subcommand_word(impl, word));
    }
    Command& next = **command;
    push_path(impl, word);
    impl.builtins_added = false;
    enter_command(impl, next);
    if (next.external) {
      fmt::memory_buffer text;
      RunContext context(impl);
      if (next.action) next.action->external_help(text, context);
      return ParseSuccess(HelpText{fmt::to_string(text)});
    }
    if (next.action) {
      CommandContext context(impl, next);
      next.action->configure(context);
    }
    if (auto result = finalize_command(impl, next, false); !result) return result;
  }
  if (auto result = register_argument_names(impl, impl.current(), false); !result) return result;
  add_builtins(impl);
  return ParseSuccess(HelpText{help_text(impl, HelpDetail::full)});
}

ParseResult handle_version_command(ParserImpl& impl) {
  Command& version = add_version_command(impl);
  auto raw = impl.source();
  if (!raw) return ParseSuccess(VersionText{version_text(impl)});
  push_path(impl, "version");
  impl.builtins_added = false;
  enter_command(impl, version);
  impl.name_buffer.clear();
  auto converted = as_utf8(impl, *raw);
  if (!converted) return radude::unexpected(ParseError{converted.error()});
  const std::string_view word = *converted;
  if (word == "-h" || word == "--help") {
    add_builtins(impl);
    return ParseSuccess(HelpText{help_text(impl, HelpDetail::full)});
  }
  add_builtin_flag(impl, "Print help", "-h", "--help");
  if (!word.empty() && word.front() == '-') {
    return make_usage_error(impl, "unexpected argument '{}' found", invalid(impl, word));
  }
  return make_usage_error(impl, "unrecognized subcommand '{}'", subcommand_word(impl, word));
}

}  // namespace radude::clap::detail
