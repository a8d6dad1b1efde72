// One left-to-right walk over the arguments: tokens are split at "=", looked
// up among the names of the current level, and handed to their arguments;
// subcommands are declared when entered; the command reached is checked and
// run at the end.
#include "run_steps.hpp"

#include <radude/clap/argument_builder.hpp>

#include <cstring>

namespace radude::clap::detail {
namespace {

// Runs the root descriptor's functions as the root command's action.
class RootAction final : public CommandAction {
public:
  explicit RootAction(const ArgumentParser::Subcommand& root) : root_(root) {}
  void configure(CommandContext& context) override {
    if (root_.configure) root_.configure(context);
  }
  std::int32_t run(RunContext& context) override { return root_.run ? root_.run(context) : 0; }

private:
  const ArgumentParser::Subcommand& root_;
};

Value utf8_value(std::string_view text) { return Value{text, {}, false, true}; }

Value raw_value(const RawArgument& argument) { return Value{argument.utf8, argument.utf16, argument.wide, true}; }

radude::expected<Value, ParseResult> take_value(ParserImpl& impl, const Argument& argument, std::string_view name,
                                                const Value& inline_value) {
  Value value;
  if (inline_value.present) {
    value = inline_value;
  } else if (argument.max_values != 0) {
    auto next = impl.source();
    if (!next) return radude::unexpected(make_error(impl, "invalid argument '{}': expected a value", invalid(impl, name)));
    value = raw_value(*next);
  } else {
    value = utf8_value(name);
  }
  if (argument.max_values != 0 && argument.max_values - 1 < argument.count) {
    return radude::unexpected(make_error(impl, "invalid argument '{}': too many values, expected at most {}",
                                         invalid(impl, name), argument.max_values));
  }
  return value;
}

ParseResult apply_value(ParserImpl& impl, Argument& argument, std::string_view name, const Value& value) {
  const std::string_view shown = argument.positional ? argument.value_name : name;
  ActionInput input{name, value.utf8, value.utf16, argument.count, &styles(impl)};
  const bool wide = value.wide && argument.wide;
  if (value.wide && !argument.wide) {
    auto converted = scratch_utf8_strict(impl.format_buffer, value.utf16);
    if (!converted) return make_error(impl, "invalid argument '{}': {}", invalid(impl, shown), converted.error());
    input.value = *converted;
  }
  ++argument.count;
  if (!argument.action) return ok();
  auto result = wide ? argument.action->parse_wide(input) : argument.action->parse(input);
  if (!result) return make_error(impl, "invalid argument '{}': {}", invalid(impl, shown), result.error());
  return ok();
}

ParseResult take_and_apply(ParserImpl& impl, Argument& argument, std::string_view name, const Value& inline_value) {
  auto value = take_value(impl, argument, name, inline_value);
  if (!value) return std::move(value).error();
  return apply_value(impl, argument, name, *value);
}

// The argument that takes the next positional token: the one that took the
// last while it has room, else the next positional argument after it (own
// arguments, then those of each group).
Argument* next_positional(ParserImpl& impl) {
  Argument* cursor = impl.positional_cursor;
  if (cursor != nullptr && cursor->count < cursor->max_values) return cursor;
  bool past_cursor = cursor == nullptr;
  Argument* found = nullptr;
  auto visit = [&](Argument* argument) {
    if (found != nullptr) return;
    if (!past_cursor) {
      past_cursor = argument == cursor;
      return;
    }
    if (argument->positional) found = argument;
  };
  const Command& command = impl.current();
  for (Argument* argument : command.arguments) visit(argument);
  for (const Group* group : command.groups) {
    for (Argument* argument : group->arguments) visit(argument);
  }
  if (found != nullptr) impl.positional_cursor = found;
  return found;
}

ParseResult handle_positional(ParserImpl& impl, std::string_view token) {
  const bool had_cursor = impl.positional_cursor != nullptr;
  Argument* argument = next_positional(impl);
  if (argument != nullptr) return apply_value(impl, *argument, token, utf8_value(token));
  if (had_cursor) {
    return make_usage_error(impl, "unexpected positional argument '{}': too many positional arguments",
                            invalid(impl, token));
  }
  return make_usage_error(impl, "unrecognized subcommand '{}'", subcommand_word(impl, token));
}

// -abc: each letter is an option of its own; at most one of them takes a
// value, which is always the next argument.
ParseResult handle_short_cluster(ParserImpl& impl, std::string_view token) {
  Argument* pending = nullptr;
  std::string_view pending_name;
  for (std::size_t i = 1; i < token.size(); ++i) {
    const char name_text[2] = {'-', token[i]};
    const std::string_view name = impl.copy(std::string_view(name_text, 2));
    const auto it = impl.names.find(name);
    Argument* const* found = it == impl.names.end() ? nullptr : std::get_if<Argument*>(&it->second);
    if (found == nullptr) return make_usage_error(impl, "unexpected argument '{}' found", invalid(impl, name));
    Argument& argument = **found;
    if (argument.max_values != 0) {
      if (pending != nullptr) return make_usage_error(impl, "invalid argument '{}': not a flag", invalid(impl, name));
      pending = &argument;
      pending_name = name;
      continue;
    }
    if (auto result = apply_value(impl, argument, name, utf8_value(name)); !result) return result;
  }
  if (pending != nullptr) return take_and_apply(impl, *pending, pending_name, Value{});
  return ok();
}

ParseResult handle_unknown(ParserImpl& impl, std::string_view token) {
  if (token == "--help" || token == "-h") {
    add_builtins(impl);
    return ParseSuccess(HelpText{help_text(impl, token == "-h" ? HelpDetail::brief : HelpDetail::full)});
  }
  if (impl.at_root()) {
    if (token == "-v" || token == "--version") return ParseSuccess(VersionText{version_text(impl)});
    if (token == "help") return handle_help_command(impl);
    if (token == "version") return handle_version_command(impl);
  }
  if (token.empty() || token.front() != '-') return handle_positional(impl, token);
  if (token.size() > 1 && token[1] != '-') return handle_short_cluster(impl, token);
  return make_usage_error(impl, "unexpected argument '{}' found", invalid(impl, token));
}

ParseResult handle_token(ParserImpl& impl, std::string_view name, const Value& inline_value) {
  const auto it = impl.names.find(name);
  if (it == impl.names.end()) {
    if (inline_value.present) return make_usage_error(impl, "unexpected argument '{}' found", invalid(impl, name));
    return handle_unknown(impl, name);
  }
  if (auto* const* argument = std::get_if<Argument*>(&it->second)) {
    return take_and_apply(impl, **argument, name, inline_value);
  }
  Command& command = *std::get<Command*>(it->second);
  push_path(impl, name);
  impl.builtins_added = false;
  enter_command(impl, command);
  if (command.external) {
    impl.stop = true;
    RunContext context(impl);
    return ok(command.action ? command.action->run(context) : 0);
  }
  if (command.action) {
    CommandContext context(impl, command);
    command.action->configure(context);
  }
  return finalize_command(impl, command, true);
}

ParseResult finish_command(ParserImpl& impl) {
  Command& command = impl.current();
  auto check = [&](const Argument& argument) -> std::optional<ParseResult> {
    if (argument.max_values != 0 && argument.count < argument.min_values) {
      if (argument.count != 0 || argument.required) {
        return make_usage_error(impl, "too few values for '{}': expected at least {}",
                                invalid(impl, argument.long_name), argument.min_values);
      }
    } else if (argument.required && argument.count == 0) {
      return make_usage_error(impl, "missing value for '{}'", invalid(impl, argument.long_name));
    }
    return std::nullopt;
  };
  for (const Group* group : command.groups) {
    for (const Argument* argument : group->arguments) {
      if (auto error = check(*argument)) return std::move(*error);
    }
  }
  for (const Argument* argument : command.arguments) {
    if (auto error = check(*argument)) return std::move(*error);
  }
  RunContext context(impl);
  return ok(command.action ? command.action->run(context) : 0);
}

// Splits "-name=value" at the first "="; other arguments stay whole.
ParseResult split_and_handle(ParserImpl& impl, const RawArgument& raw) {
  if (!raw.wide) {
    const std::string_view text = raw.utf8;
    const std::size_t equals = text.starts_with('-') ? text.find('=') : std::string_view::npos;
    if (equals == std::string_view::npos) return handle_token(impl, text, Value{});
    return handle_token(impl, text.substr(0, equals), utf8_value(text.substr(equals + 1)));
  }
  const std::u16string_view text = raw.utf16;
  std::size_t equals = std::u16string_view::npos;
  if (!text.empty() && text.front() == u'-') equals = text.find(u'=', 1);
  const std::u16string_view name = text.substr(0, equals);
  Value inline_value;
  if (equals != std::u16string_view::npos) inline_value = Value{{}, text.substr(equals + 1), true, true};
  auto converted = scratch_utf8_strict(impl.name_buffer, name);
  if (!converted) {
    fmt::memory_buffer lossy;
    const std::string_view shown = scratch_utf8_lossy(lossy, name);
    return make_error(impl, "invalid argument '{}': {}", invalid(impl, shown), converted.error());
  }
  return handle_token(impl, *converted, inline_value);
}

}  // namespace

std::string_view ParserImpl::copy(std::string_view text) {
  if (text.empty()) return {};
  auto* data = static_cast<char*>(text_arena.allocate(text.size(), 1));
  std::memcpy(data, text.data(), text.size());
  return {data, text.size()};
}

void enter_command(ParserImpl& impl, Command& command) {
  impl.names.clear();
  impl.positional_cursor = nullptr;
  impl.command_stack.push_back(&command);
}

void push_path(ParserImpl& impl, std::string_view name) { impl.command_path.push_back(impl.copy(name)); }

radude::expected<std::string_view, std::string> as_utf8(ParserImpl& impl, const RawArgument& argument) {
  if (!argument.wide) return argument.utf8;
  return scratch_utf8_strict(impl.name_buffer, argument.utf16);
}

ParseResult run(ParserImpl& impl, const ArgumentParser::RootName& root_name, const ArgumentParser::Subcommand* root) {
  auto program = impl.source();
  if (!program) {
    return radude::unexpected(
        ParseError{fmt::format("{} no arguments provided", fmt::styled("error:", styles(impl).error))});
  }
  impl.command_path.push_back(program->wide ? impl.copy(scratch_utf8_lossy(impl.format_buffer, program->utf16))
                                            : impl.copy(program->utf8));
  if (root_name) root_name(*impl.settings, CommandBuilder(impl, impl.root));
  if (root != nullptr) {
    impl.root.action = std::make_unique<RootAction>(*root);
    CommandContext context(impl, impl.root);
    impl.root.action->configure(context);
  }
  if (auto result = finalize_command(impl, impl.root, true); !result) return result;

  while (auto raw = impl.source()) {
    impl.name_buffer.clear();
    impl.format_buffer.clear();
    auto result = split_and_handle(impl, *raw);
    if (!result) return result;
    const auto* status = std::get_if<std::int32_t>(&*result);
    if (status == nullptr || *status != 0 || impl.stop) return result;
  }
  return finish_command(impl);
}

}  // namespace radude::clap::detail
