// Glob patterns compiled to regular expressions.
//
// A pattern such as "src/**/*.sysml" splits into a literal base ("src/") and
// a pattern part, which compiles into one expression for the paths below the
// base and one telling whether a directory may hold matches. Texts handed to
// the matchers are normalised path texts.
#pragma once

#include <fmt/format.h>

#include <boost/system/result.hpp>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace re2 {
class RE2;
}

namespace radude::fs {

struct MatchOptions {
  bool anchored = false;  // the match starts at the start of the text
  bool whole = false;     // the match reaches the end of the text
};

class GlobPattern {
 public:
  struct Impl;

  bool is_recursive() const;
  const std::optional<std::filesystem::path>& base() const;
  std::string_view base_text() const;
  std::string_view text() const;
  // The translated pattern part (for diagnostics and tests).
  std::string_view regex_text() const;
  std::string_view directory_regex_text() const;

  // Whether the path text is matched.
  bool matches(std::string_view text, MatchOptions options) const;
  // Whether a directory with this path text may hold matches.
  bool matches_directory(std::string_view text, MatchOptions options) const;
  // The bare expression tests, without handling of the base.
  bool matches_regex(std::string_view text, MatchOptions options) const;
  bool matches_directory_regex(std::string_view text, MatchOptions options) const;

  friend bool operator==(const GlobPattern& a, const GlobPattern& b);

 private:
  friend boost::system::result<std::variant<std::filesystem::path, GlobPattern>, std::string>
  parse_path_pattern(std::string_view text, bool case_insensitive);
  explicit GlobPattern(std::shared_ptr<const Impl> impl) : impl_(std::move(impl)) {}
  std::shared_ptr<const Impl> impl_;
};

using PathPattern = std::variant<std::filesystem::path, GlobPattern>;

// A plain path when the text holds no glob character ("\*?{}[]"), otherwise
// a compiled pattern; an error message when the pattern does not compile.
// Throws boost::container::bad_alloc beyond 64 nested brackets and braces.
boost::system::result<PathPattern, std::string> parse_path_pattern(std::string_view text,
                                                                   bool case_insensitive);

}  // namespace radude::fs

template <>
struct fmt::formatter<radude::fs::GlobPattern> : fmt::formatter<std::string_view> {
  auto format(const radude::fs::GlobPattern& pattern, fmt::format_context& ctx) const {
    return fmt::format_to(ctx.out(), "GlobPattern({:?})", pattern.text());
  }
};
