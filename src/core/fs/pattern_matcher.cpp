#include "radude/core/fs/pattern_matcher.hpp"

#include "radude/core/fs/append_to_buffer.hpp"
#include "radude/core/fs/path.hpp"
#include "text_units.hpp"

#include <boost/url/pct_string_view.hpp>

namespace radude::fs {
namespace {

// A plain path matches itself and everything below it: the occurrence must
// begin the text (or, unanchored, follow a "/") and end at a "/" or the end.
bool plain_path_matches(std::string_view text, std::string_view entry, bool anchored) {
  std::size_t start = 0, end = 0;
  if (!detail::find_text(text, entry, true, start, end)) return false;
  const bool starts_well = start == 0 || (!anchored && text[start - 1] == '/');
  const bool ends_well = end == text.size() || text[end] == '/';
  return starts_well && ends_well;
}

}  // namespace

PatternMatcher::PatternMatcher(std::span<const PathPattern> patterns, bool anchored) {
  options_.anchored = anchored;
  options_.whole = false;
  patterns_.reserve(patterns.size());
  for (const PathPattern& pattern : patterns) {
    if (const auto* glob = std::get_if<GlobPattern>(&pattern)) {
      patterns_.emplace_back(*glob);
      continue;
    }
    TextBuffer buffer;
    append_utf8(buffer, std::get<std::filesystem::path>(pattern));
    patterns_.emplace_back(std::string(normalize_path_text(std::span<char>(buffer.data(), buffer.size()))));
  }
}

std::optional<std::reference_wrapper<const PatternMatcher::Entry>> PatternMatcher::find(
    std::string_view text) const {
  for (const Entry& entry : patterns_) {
    const bool matched = std::visit(
        [&](const auto& value) {
          if constexpr (std::is_same_v<std::decay_t<decltype(value)>, GlobPattern>) {
            return value.matches(text, options_);
          } else {
            return plain_path_matches(text, value, options_.anchored);
          }
        },
        entry);
    if (matched) return std::cref(entry);
  }
  return std::nullopt;
}

std::optional<std::reference_wrapper<const PatternMatcher::Entry>> PatternMatcher::find(
    const std::filesystem::path& path) const {
  TextBuffer buffer;
  append_utf8(buffer, path);
  return find(normalize_path_text(std::span<char>(buffer.data(), buffer.size())));
}

std::optional<std::reference_wrapper<const PatternMatcher::Entry>> PatternMatcher::find(
    boost::urls::url_view url) const {
  TextBuffer buffer;
  const std::string_view path = path_from_uri(url);
  const auto encoded = boost::urls::make_pct_string_view(path);
  if (encoded) {
    encoded->decode({}, radude::detail::append_to_buffer_t(buffer, 1));
  } else {
    append_utf8(buffer, path);
  }
  return find(normalize_path_text(std::span<char>(buffer.data(), buffer.size())));
}

}  // namespace radude::fs
