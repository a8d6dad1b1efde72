#pragma once
// Commands declared by plain functions over an options record:
//
//   template <> struct radude::clap::subcommand<CheckOptions> {
//     static void parse(CheckOptions&, CommandContext&);          // declare
//     static std::int32_t run(CheckOptions&, RunContext&);        // body
//   };
//   context.add_subcommand(std::make_unique<detail::Subcommand<CheckOptions>>()).name("check");
//
// and external commands that take the rest of the line unparsed
// (`ext_subcommand<T>` with `run(T&, RunContext&)` and `help(T&, buffer, RunContext&)`).

#include <radude/clap/argument_parser.hpp>

#include <optional>

namespace radude::clap {

template <class T>
struct subcommand;

template <class T>
struct ext_subcommand;

namespace detail {

/// Holds the command's options record, made when the run enters the command.
template <class T>
class Subcommand final : public CommandAction {
public:
  void configure(CommandContext& context) override {
    if (!options_) options_.emplace();
    subcommand<T>::parse(*options_, context);
  }
  std::int32_t run(RunContext& context) override {
    if (!options_) options_.emplace();
    return subcommand<T>::run(*options_, context);
  }
  const std::optional<T>& options() const noexcept { return options_; }

private:
  std::optional<T> options_;
};

/// Forwards to an external command object owned by the caller.
template <class T>
class ExtSubcommand final : public CommandAction {
public:
  explicit ExtSubcommand(T& command) : command_(&command) {}
  std::int32_t run(RunContext& context) override { return ext_subcommand<T>::run(*command_, context); }
  void external_help(fmt::memory_buffer& out, RunContext& context) override {
    ext_subcommand<T>::help(*command_, out, context);
  }

private:
  T* command_;
};

}  // namespace detail
}  // namespace radude::clap
