// Finalisation of a declared command level: its subcommand and option names
// enter the name table, declarations that cannot work are refused, and
// positional arguments are marked.
#include "run_steps.hpp"

namespace radude::clap::detail {
namespace {

ParseResult recorded_duplicate(ParserImpl& impl) {
  if (!impl.duplicate_seen || !impl.first_duplicate) return ok();
  const auto& duplicate = *impl.first_duplicate;
  const std::string_view kind = std::holds_alternative<Command*>(duplicate.target) ? "command" : "argument";
  return make_error(impl, "{}: duplicate {} name `{}`, previously used at {}", no_site, kind,
                    invalid(impl, duplicate.name), no_site);
}

ParseResult register_option_name(ParserImpl& impl, Argument& argument, std::string_view name, bool register_options) {
  if (name.empty()) return ok();
  if (name.front() != '-') {
    argument.positional = true;
    return ok();
  }
  if (!register_options) return ok();
  const auto [it, inserted] = impl.names.try_emplace(name, &argument);
  if (inserted) return ok();
  if (const auto* existing = std::get_if<Argument*>(&it->second); existing != nullptr && *existing == &argument) {
    return ok();
  }
  return make_error(impl, "{}: duplicate argument name `{}`, previously used at {}", no_site, invalid(impl, name),
                    no_site);
}

ParseResult register_names_of(ParserImpl& impl, Argument& argument, bool register_options) {
  if (auto result = register_option_name(impl, argument, argument.long_name, register_options); !result) return result;
  if (auto result = register_option_name(impl, argument, argument.short_name, register_options); !result) {
    return result;
  }
  if (argument.long_name.empty() && argument.short_name.empty()) argument.positional = true;
  return ok();
}

}  // namespace

ParseResult register_argument_names(ParserImpl& impl, Command& command, bool register_options) {
  for (Argument* argument : command.arguments) {
    if (auto result = register_names_of(impl, *argument, register_options); !result) return result;
  }
  for (Group* group : command.groups) {
    for (Argument* argument : group->arguments) {
      if (auto result = register_names_of(impl, *argument, register_options); !result) return result;
    }
  }
  return recorded_duplicate(impl);
}

ParseResult finalize_command(ParserImpl& impl, Command& command, bool register_options) {
  for (Command* sub : command.subcommands) {
    if (sub->name.empty()) return make_error(impl, "{}: command has no name", no_site);
    const auto [it, inserted] = impl.names.try_emplace(sub->name, sub);
    if (inserted) continue;
    if (const auto* existing = std::get_if<Command*>(&it->second); existing != nullptr && *existing == sub) continue;
    return make_error(impl, "{}: duplicate command name `{}`, previously declared at {}", no_site,
                      invalid(impl, sub->name), no_site);
  }
  if (register_options) return register_argument_names(impl, command, true);
  return recorded_duplicate(impl);
}

}  // namespace radude::clap::detail
