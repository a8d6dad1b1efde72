#pragma once
// The declaration state of one run of the command-line parser: declared
// arguments and commands, the table of their names, and the text arena.

#include <boost/container_hash/hash.hpp>
#include <boost/unordered/unordered_flat_map.hpp>
#include <fmt/format.h>

#include <cstdint>
#include <memory_resource>
#include <optional>
#include <string_view>
#include <utility>
#include <variant>

namespace radude::clap::detail {

/// One declared option or positional argument.
struct Argument {
  std::string_view help;
  std::string_view short_name;
  std::string_view long_name;
  std::string_view value_name;
  uint32_t count = 0;
  uint32_t min_values = 0;
  /// 0: a flag without values; UINT32_MAX: any number of values.
  uint32_t max_values = 0;
  bool required = false;
  bool wide = false;
  bool positional = false;
  bool hidden = false;
};

/// The root command or a subcommand.
struct Command {
  std::string_view name;
  std::string_view help;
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

struct ParserImpl {
  explicit ParserImpl(std::pmr::memory_resource* upstream = std::pmr::get_default_resource())
      : text_arena(upstream), names(NameTable::allocator_type(upstream)) {}
  ParserImpl(const ParserImpl&) = delete;
  ParserImpl& operator=(const ParserImpl&) = delete;

  /// Formatted texts live here, with alignment 1, until the run ends.
  std::pmr::monotonic_buffer_resource text_arena;
  NameTable names;
  std::optional<DuplicateName> first_duplicate;
  bool duplicate_seen = false;
  /// Scratch buffer of the formatting setters, cleared before each use.
  fmt::memory_buffer format_buffer;
};

/// Enters a name into the parser's table. A name already present leaves the
/// table unchanged; the first such duplicate is recorded.
void register_name(ParserImpl& parser, std::string_view name, NameTarget target);

}  // namespace radude::clap::detail
