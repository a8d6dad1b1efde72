#pragma once
// UTF-8 operations that need Unicode 15.1 character data: decoding with
// U+FFFD for ill-formed sequences, caseless three-way comparison, caseless
// search and extended grapheme clusters.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace radude::detail {

// Decodes the code point at `it` and moves past it. An ill-formed sequence
// yields U+FFFD and consumes its maximal subpart (at least one byte).
char32_t decode_utf8(const char*& it, const char* end) noexcept;

inline constexpr unsigned compare_fold_case = 1;

// Three-way comparison (-1, 0, 1) of two UTF-8 texts by code points; with
// compare_fold_case in `flags`, by their case-folded code points.
int compare_utf8(const char* first_begin, const char* first_end, const char* second_begin,
                 const char* second_end, unsigned flags) noexcept;

// Finds the needle in the haystack. On success, match_start and match_end
// receive the byte offsets of the match; otherwise they are not written.
bool find_utf8(const char* haystack_begin, const char* haystack_end, const char* needle_begin,
               const char* needle_end, bool fold_case, std::size_t& match_start, std::size_t& match_end) noexcept;

// Walks a text by extended grapheme clusters. Advance once when the text is
// not empty, work on [begin, end), and advance again until begin reaches the
// end of the text.
struct GraphemeIterator {
  explicit GraphemeIterator(std::string_view text_) noexcept : text(text_) {}

  void advance() noexcept;
  std::string_view cluster() const noexcept { return text.substr(begin, end - begin); }
  bool at_end() const noexcept { return begin >= text.size(); }

  std::string_view text;
  std::size_t begin = 0;
  std::size_t end = 0;
  std::size_t next = 0;
  std::uint32_t last_code_point = 0;
  std::uint32_t last_property = 0;
  std::int32_t state = 0;
};

}  // namespace radude::detail
