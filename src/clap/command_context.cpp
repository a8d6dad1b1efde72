#include <radude/clap/command_context.hpp>

namespace radude::clap {
namespace {

detail::Argument& new_argument(detail::ParserImpl& parser, std::unique_ptr<detail::Action> action,
                               const ArgumentInfo& info) {
  auto& argument = parser.argument_store.emplace_back();
  argument.value_name = info.value_name;
  argument.max_values = info.max_values;
  argument.wide = info.wide;
  argument.action = std::move(action);
  return argument;
}

}  // namespace

CommandBuilder& CommandBuilder::alias(std::string_view text) {
  detail::register_name(*parser_, text, command_);
  return *this;
}

ArgumentBuilder GroupContext::add_argument(std::unique_ptr<detail::Action> action, const ArgumentInfo& info) {
  auto& argument = new_argument(*parser_, std::move(action), info);
  group_->arguments.push_back(&argument);
  return ArgumentBuilder(*parser_, argument);
}

ArgumentBuilder CommandContext::add_argument(std::unique_ptr<detail::Action> action, const ArgumentInfo& info) {
  auto& argument = new_argument(*parser_, std::move(action), info);
  command_->arguments.push_back(&argument);
  return ArgumentBuilder(*parser_, argument);
}

GroupContext CommandContext::add_group() {
  auto& group = parser_->group_store.emplace_back();
  command_->groups.push_back(&group);
  return GroupContext(*parser_, group);
}

CommandBuilder CommandContext::add_subcommand(std::unique_ptr<detail::CommandAction> action, bool external) {
  auto& command = parser_->command_store.emplace_back();
  command.action = std::move(action);
  command.external = external;
  command_->subcommands.push_back(&command);
  return CommandBuilder(*parser_, command);
}

std::span<const std::string_view> CommandContext::command_path() const {
  return {parser_->command_path.data(), parser_->command_path.size()};
}

}  // namespace radude::clap
