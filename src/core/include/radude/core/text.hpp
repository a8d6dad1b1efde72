#pragma once
// Small text helpers over UTF-8 bytes: trimming, replacing, common prefixes
// and display width in terminal columns.

#include <cstddef>
#include <string>
#include <string_view>

namespace radude {

// Whitespace is exactly " \f\n\r\t\v". The results point into the argument.
std::string_view trim_left(std::string_view text) noexcept;
std::string_view trim_right(std::string_view text) noexcept;
std::string_view trim(std::string_view text) noexcept;

// Replaces every occurrence, left to right; an inserted replacement is not
// searched again. An empty pattern changes nothing.
void replace_all(std::string& text, std::string_view pattern, std::string_view replacement);

std::size_t common_prefix_length(std::string_view a, std::string_view b) noexcept;

// Display width of one code point: 0, 1 or 2 columns.
unsigned code_point_width(char32_t cp) noexcept;

// Display width of one extended grapheme cluster given as UTF-8: 0, 1 or 2.
unsigned cluster_width(std::string_view cluster) noexcept;

// Display width of a UTF-8 text: the sum of its clusters' widths.
std::size_t text_width(std::string_view text) noexcept;

}  // namespace radude
