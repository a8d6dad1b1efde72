// An immutable list of plain paths and globs, searched for the first entry a
// path falls under.
#pragma once

#include "radude/core/fs/glob.hpp"

#include <boost/url/url_view.hpp>

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace radude::fs {

class PatternMatcher {
 public:
  // A plain path (normalised path text) or a glob.
  using Entry = std::variant<std::string, GlobPattern>;

  PatternMatcher() = default;
  explicit PatternMatcher(std::span<const PathPattern> patterns, bool anchored = false);
  PatternMatcher(const PathPattern* first, const PathPattern* last, bool anchored = false)
      : PatternMatcher(std::span<const PathPattern>(first, last), anchored) {}

  // The first entry, in list order, that the normalised path text falls under.
  std::optional<std::reference_wrapper<const Entry>> find(std::string_view text) const;
  std::optional<std::reference_wrapper<const Entry>> find(const std::filesystem::path& path) const;
  std::optional<std::reference_wrapper<const Entry>> find(boost::urls::url_view url) const;

  std::span<const Entry> entries() const { return patterns_; }

 private:
  std::vector<Entry> patterns_;
  MatchOptions options_;
};

}  // namespace radude::fs
