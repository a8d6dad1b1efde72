// Text walking shared by the path and glob code: grapheme clusters and
// (optionally caseless) search, over the core Unicode operations.
#pragma once

#include "radude/core/unicode.hpp"

#include <cstddef>
#include <string_view>

namespace radude::fs::detail {

// Calls f(cluster) for each extended grapheme cluster of the text, in order.
template <class F>
void for_each_cluster(std::string_view text, F&& f) {
  radude::detail::GraphemeIterator clusters(text);
  if (text.empty()) return;
  for (clusters.advance(); !clusters.at_end(); clusters.advance()) f(clusters.cluster());
}

// First occurrence of needle in haystack, compared case-folded when fold is
// set; start and end are byte offsets into haystack.
inline bool find_text(std::string_view haystack, std::string_view needle, bool fold, std::size_t& start,
                      std::size_t& end) {
  if (!fold) {
    start = haystack.find(needle);
    if (start == std::string_view::npos) return false;
    end = start + needle.size();
    return true;
  }
  return radude::detail::find_utf8(haystack.data(), haystack.data() + haystack.size(), needle.data(),
                                   needle.data() + needle.size(), true, start, end);
}

// Length of the prefix of text that equals prefix (case-folded when fold),
// or npos when text does not begin with it.
inline std::size_t prefix_length(std::string_view text, std::string_view prefix, bool fold) {
  if (!fold) return text.starts_with(prefix) ? prefix.size() : std::string_view::npos;
  // The first caseless occurrence starts at 0 exactly when there is a
  // caseless prefix match.
  std::size_t start = 0, end = 0;
  if (find_text(text, prefix, true, start, end) && start == 0) return end;
  return std::string_view::npos;
}

}  // namespace radude::fs::detail
