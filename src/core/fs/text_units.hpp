// Text walking shared by the path and glob code: grapheme clusters and
// caseless search.
//
// Interim: until the core Unicode tables are available, clusters are code
// points joined with the combining marks and joiners that follow them (and
// CR LF), and case folding covers ASCII letters only.
#pragma once

#include <cstddef>
#include <string_view>

namespace radude::fs::detail {

// Calls f(cluster) for each extended grapheme cluster of the text, in order.
template <class F>
void for_each_cluster(std::string_view text, F&& f);

// Byte length of the UTF-8 sequence starting at text[i] (1 for ill-formed
// bytes) and its code point (U+FFFD when ill-formed).
std::size_t decode_utf8(std::string_view text, std::size_t i, char32_t& code_point);
bool extends_cluster(char32_t code_point);

// First occurrence of needle in haystack, comparing case-folded when fold is
// set; start and end are byte offsets into haystack.
bool find_text(std::string_view haystack, std::string_view needle, bool fold, std::size_t& start,
               std::size_t& end);

// Length of the prefix of text that equals prefix (case-folded when fold),
// or npos when text does not begin with it.
std::size_t prefix_length(std::string_view text, std::string_view prefix, bool fold);

template <class F>
void for_each_cluster(std::string_view text, F&& f) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    char32_t cp = 0;
    std::size_t end = begin + decode_utf8(text, begin, cp);
    if (cp == U'\r' && end < text.size() && text[end] == '\n') {
      ++end;
    } else {
      while (end < text.size()) {
        char32_t next = 0;
        const std::size_t length = decode_utf8(text, end, next);
        if (!extends_cluster(next)) break;
        end += length;
      }
    }
    f(text.substr(begin, end - begin));
    begin = end;
  }
}

}  // namespace radude::fs::detail
