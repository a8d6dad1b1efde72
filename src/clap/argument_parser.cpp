// The parse entries and the run context.
#include "run_steps.hpp"

namespace radude::clap {

ParseResult ArgumentParser::parse(const RootName& root_name, const Utf8Source& source, const Subcommand* root) const {
  detail::ParserImpl impl(upstream_);
  impl.settings = this;
  impl.source = [&source]() -> std::optional<detail::RawArgument> {
    auto next = source();
    if (!next) return std::nullopt;
    return detail::RawArgument{*next, {}, false};
  };
  return detail::run(impl, root_name, root);
}

ParseResult ArgumentParser::parse_wide(const RootName& root_name, const Utf16Source& source,
                                       const Subcommand* root) const {
  detail::ParserImpl impl(upstream_);
  impl.settings = this;
  impl.source = [&source]() -> std::optional<detail::RawArgument> {
    auto next = source();
    if (!next) return std::nullopt;
    return detail::RawArgument{{}, *next, true};
  };
  return detail::run(impl, root_name, root);
}

ParseResult ArgumentParser::parse(const RootName& root_name, std::span<const std::string_view> arguments,
                                  const Subcommand* root) const {
  std::size_t next = 0;
  return parse(
      root_name,
      [&]() -> std::optional<std::string_view> {
        if (next == arguments.size()) return std::nullopt;
        return arguments[next++];
      },
      root);
}

std::span<const std::string_view> RunContext::command_path() const {
  return {impl_->command_path.data(), impl_->command_path.size()};
}

const TerminalOutput& RunContext::output() const { return detail::styles(*impl_); }

std::string RunContext::help_string(HelpDetail detail) {
  detail::add_builtins(*impl_);
  return detail::help_text(*impl_, detail);
}

void RunContext::print_help(HelpDetail detail, OutputTarget target) { target.println("{}", help_string(detail)); }

std::optional<detail::RawArgument> RunContext::next_raw() { return impl_->source(); }

std::optional<std::string_view> RunContext::next_utf8() {
  auto raw = impl_->source();
  if (!raw) return std::nullopt;
  if (!raw->wide) return raw->utf8;
  impl_->format_buffer.clear();
  return scratch_utf8_lossy(impl_->format_buffer, raw->utf16);
}

}  // namespace radude::clap
