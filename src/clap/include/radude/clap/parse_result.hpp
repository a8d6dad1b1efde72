#pragma once
// What one parse run hands back: a status, a help text or a version text on
// success, or a complete error text ready to print (no final line end).

#include <radude/core/expected.hpp>

#include <cstdint>
#include <string>
#include <variant>

namespace radude::clap {

struct HelpText {
  std::string text;
  friend bool operator==(const HelpText&, const HelpText&) = default;
};

struct VersionText {
  std::string text;
  friend bool operator==(const VersionText&, const VersionText&) = default;
};

struct ParseError {
  std::string text;
};

/// A status returned by the command reached (0 when it has no action), or a
/// text to print to standard output with status 0.
using ParseSuccess = std::variant<std::int32_t, HelpText, VersionText>;

/// Callers print a help or version text to standard output (status 0), an
/// error to standard error (status 2), and return any other status as is.
using ParseResult = radude::expected<ParseSuccess, ParseError>;

}  // namespace radude::clap
