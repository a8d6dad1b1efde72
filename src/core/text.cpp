#include <radude/core/text.hpp>

#include <algorithm>

#include <radude/core/unicode.hpp>

#include "unicode/unicode_tables.hpp"

namespace radude {
namespace {

constexpr std::string_view whitespace = " \f\n\r\t\v";

// Width in columns of each width class of the generated range table.
constexpr unsigned class_width[9] = {
    1,  // other
    0,  // control
    0,  // zero-width
    2,  // wide
    1,  // ambiguous
    1,  // private use
    0,  // noncharacter
    1, 1,
};

}  // namespace

std::string_view trim_left(std::string_view text) noexcept {
  const auto start = text.find_first_not_of(whitespace);
  return start == std::string_view::npos ? text.substr(text.size()) : text.substr(start);
}

std::string_view trim_right(std::string_view text) noexcept {
  const auto last = text.find_last_not_of(whitespace);
  return last == std::string_view::npos ? text.substr(text.size()) : text.substr(0, last + 1);
}

std::string_view trim(std::string_view text) noexcept { return trim_right(trim_left(text)); }

void replace_all(std::string& text, std::string_view pattern, std::string_view replacement) {
  if (pattern.empty()) return;
  for (std::size_t at = text.find(pattern); at != std::string::npos; at = text.find(pattern, at)) {
    text.replace(at, pattern.size(), replacement);
    at += replacement.size();
  }
}

std::size_t common_prefix_length(std::string_view a, std::string_view b) noexcept {
  const std::size_t n = std::min(a.size(), b.size());
  return std::mismatch(a.begin(), a.begin() + n, b.begin()).first - a.begin();
}

unsigned code_point_width(char32_t cp) noexcept {
  if (cp == 0x1F6E1) return 2;
  if (cp >= 0x20 && cp <= 0x7E) return 1;
  using unicode_tables::width_ranges;
  const auto* end = width_ranges + unicode_tables::width_range_count;
  const auto* after = std::upper_bound(width_ranges, end, static_cast<std::uint32_t>(cp),
                                       [](std::uint32_t value, const auto& range) { return value < range.first; });
  if (after == width_ranges) return 1;
  const auto& range = after[-1];
  return cp > range.last ? 1 : class_width[range.width_class];
}

unsigned cluster_width(std::string_view cluster) noexcept {
  unsigned width = 0;
  const char* end = cluster.data() + cluster.size();
  for (const char* it = cluster.data(); it != end;) {
    const char32_t cp = detail::decode_utf8(it, end);
    if (cp == 0x200D || cp == 0xFE0F) return 2;
    width = std::max(width, code_point_width(cp));
    if (width == 2) return 2;
  }
  return width;
}

std::size_t text_width(std::string_view text) noexcept {
  std::size_t width = 0;
  detail::GraphemeIterator clusters(text);
  if (text.empty()) return 0;
  for (clusters.advance(); !clusters.at_end(); clusters.advance()) width += cluster_width(clusters.cluster());
  return width;
}

}  // namespace radude
