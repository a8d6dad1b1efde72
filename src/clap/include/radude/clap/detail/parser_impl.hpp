#pragma once
// The declaration state of one run of the command-line parser: declared
// arguments, groups and commands with their actions, the table of the names
// of the current level, the entered commands, and the run's buffers.

#include <radude/clap/parse_result.hpp>

#include <boost/container/small_vector.hpp>
#include <boost/container_hash/hash.hpp>
#include <boost/unordered/unordered_flat_map.hpp>
#include <fmt/format.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <memory_resource>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace radude::clap {

struct TerminalOutput;
class ArgumentParser;
class CommandContext;
class RunContext;

namespace detail {

/// What an action reports for help: the value before parsing ("[default:
/// ...]") and the permitted values ("[choices: ...]").
class DescribeSink {
public:
  virtual ~DescribeSink() = default;

  template <class... Args>
  void default_(fmt::format_string<Args...> format, Args&&... args) {
    write_default(fmt::format(format, std::forward<Args>(args)...));
  }
  template <class... Args>
  void choices(fmt::format_string<Args...> format, Args&&... args) {
    write_choices(fmt::format(format, std::forward<Args>(args)...));
  }

protected:
  virtual void write_default(std::string_view text) = 0;
  virtual void write_choices(std::string_view text) = 0;
};

/// One value handed to an argument's action.
struct ActionInput {
  /// The argument's name as the user typed it ("--quiet").
  std::string_view token;
  /// The value; for a flag given without one, the token itself.
  std::string_view value;
  /// The value as UTF-16, for `parse_wide`.
  std::u16string_view wide_value;
  /// How many values the argument had taken before this one.
  std::uint32_t index = 0;
  const TerminalOutput* styles = nullptr;
};

/// Success, or the reason a value was refused.
using ActionResult = radude::expected<void, std::string>;

/// Parses the values of one argument and stores them in the program's variable.
class Action {
public:
  virtual ~Action() = default;
  virtual void describe(DescribeSink&) const {}
  virtual ActionResult parse(const ActionInput& input) = 0;
  virtual ActionResult parse_wide(const ActionInput&) {
    return radude::unexpected(std::string("No parser set up for UTF-16!"));
  }
};

/// One declared option or positional argument.
struct Argument {
  std::string_view help;
  std::string_view short_name;
  std::string_view long_name;
  std::string_view value_name;
  std::uint32_t count = 0;
  std::uint32_t min_values = 0;
  /// 0: a flag without values; UINT32_MAX: any number of values.
  std::uint32_t max_values = 0;
  bool required = false;
  bool wide = false;
  bool positional = false;
  bool hidden = false;
  std::unique_ptr<Action> action;
};

/// A titled section of arguments.
struct Group {
  std::string_view title;
  std::string_view description;
  std::vector<Argument*> arguments;
};

/// Declares a command's members when the run enters it, and runs its body.
class CommandAction {
public:
  virtual ~CommandAction() = default;
  virtual void configure(CommandContext&) {}
  virtual std::int32_t run(RunContext& context) = 0;
  /// The help of an external command.
  virtual void external_help(fmt::memory_buffer&, RunContext&) {}
};

/// The root command or a subcommand.
struct Command {
  std::string_view name;
  std::string_view help;
  std::vector<Argument*> arguments;
  std::vector<Group*> groups;
  std::vector<Command*> subcommands;
  std::unique_ptr<CommandAction> action;
  /// Takes the remaining arguments unparsed and writes its own help.
  bool external = false;
};

/// What a registered name stands for: alternative 0 an argument, 1 a command.
using NameTarget = std::variant<Argument*, Command*>;

/// The first name that was registered twice, kept for a later error report.
struct DuplicateName {
  std::string_view name;
  NameTarget target;
  NameTarget existing;
};

using NameTable = boost::unordered_flat_map<std::string_view, NameTarget, boost::hash<std::string_view>,
                                            std::equal_to<std::string_view>,
                                            std::pmr::polymorphic_allocator<std::pair<const std::string_view, NameTarget>>>;

/// One command-line argument as the source yields it: UTF-8 or UTF-16 text.
struct RawArgument {
  std::string_view utf8;
  std::u16string_view utf16;
  bool wide = false;
};

/// Yields the next argument, or nothing when the list is exhausted.
using ArgumentSource = std::function<std::optional<RawArgument>()>;

struct ParserImpl {
  explicit ParserImpl(std::pmr::memory_resource* upstream = std::pmr::get_default_resource())
      : text_arena(upstream), names(NameTable::allocator_type(upstream)) {}
  ParserImpl(const ParserImpl&) = delete;
  ParserImpl& operator=(const ParserImpl&) = delete;

  /// Formatted texts and copied tokens live here, with alignment 1, until the run ends.
  std::pmr::monotonic_buffer_resource text_arena;
  NameTable names;
  std::optional<DuplicateName> first_duplicate;
  bool duplicate_seen = false;
  /// Scratch buffer of the formatting setters and of UTF-16 values, cleared before each use.
  fmt::memory_buffer format_buffer;
  /// Receives the UTF-8 form of UTF-16 token names.
  fmt::memory_buffer name_buffer;

  /// Declared objects; their addresses never change during the run.
  std::deque<Argument> argument_store;
  std::deque<Group> group_store;
  std::deque<Command> command_store;

  Command root;
  /// The program name, then each subcommand name as typed.
  boost::container::small_vector<std::string_view, 8> command_path;
  /// The commands entered, root first; the last is the current one.
  boost::container::small_vector<Command*, 8> command_stack{&root};

  // Run state.
  const ArgumentParser* settings = nullptr;
  ArgumentSource source;
  /// Which positional argument took the last positional token.
  Argument* positional_cursor = nullptr;
  bool builtins_added = false;
  bool stop = false;

  Command& current() const { return *command_stack.back(); }
  bool at_root() const { return command_stack.size() == 1; }

  /// A copy of `text` in the text arena.
  std::string_view copy(std::string_view text);
};

/// Enters a name into the parser's table. A name already present leaves the
/// table unchanged; the first such duplicate is recorded.
void register_name(ParserImpl& parser, std::string_view name, NameTarget target);

}  // namespace detail
}  // namespace radude::clap
