#include "text_units.hpp"

namespace radude::fs::detail {
namespace {

bool continuation(std::string_view text, std::size_t i, unsigned char low = 0x80,
                  unsigned char high = 0xBF) {
  if (i >= text.size()) return false;
  const auto byte = static_cast<unsigned char>(text[i]);
  return byte >= low && byte <= high;
}

char fold_ascii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_byte(char a, char b, bool fold) { return fold ? fold_ascii(a) == fold_ascii(b) : a == b; }

}  // namespace

std::size_t decode_utf8(std::string_view text, std::size_t i, char32_t& code_point) {
  const auto b0 = static_cast<unsigned char>(text[i]);
  code_point = U'\uFFFD';
  if (b0 < 0x80) {
    code_point = b0;
    return 1;
  }
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3;
    if (b0 == 0xE0) low = 0xA0;
    if (b0 == 0xED) high = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4;
    if (b0 == 0xF0) low = 0x90;
    if (b0 == 0xF4) high = 0x8F;
  } else {
    return 1;
  }
  // Consume the maximal well-formed prefix; at least one byte.
  if (!continuation(text, i + 1, low, high)) return 1;
  for (std::size_t k = 2; k < length; ++k) {
    if (!continuation(text, i + k)) return k;
  }
  char32_t value = b0 & (0xFF >> (length + 1));
  for (std::size_t k = 1; k < length; ++k) value = (value << 6) | (text[i + k] & 0x3F);
  code_point = value;
  return length;
}

bool extends_cluster(char32_t cp) {
  return (cp >= 0x0300 && cp <= 0x036F) || (cp >= 0x1AB0 && cp <= 0x1AFF) ||
         (cp >= 0x1DC0 && cp <= 0x1DFF) || (cp >= 0x20D0 && cp <= 0x20FF) ||
         (cp >= 0xFE00 && cp <= 0xFE0F) || (cp >= 0xFE20 && cp <= 0xFE2F) || cp == 0x200D ||
         (cp >= 0x1F3FB && cp <= 0x1F3FF) || (cp >= 0xE0020 && cp <= 0xE007F);
}

bool find_text(std::string_view haystack, std::string_view needle, bool fold, std::size_t& start,
               std::size_t& end) {
  if (needle.empty()) {
    start = end = 0;
    return true;
  }
  for (std::size_t i = 0; i + needle.size() <= haystack.size(); ++i) {
    std::size_t k = 0;
    while (k < needle.size() && same_byte(haystack[i + k], needle[k], fold)) ++k;
    if (k == needle.size()) {
      start = i;
      end = i + k;
      return true;
    }
  }
  return false;
}

std::size_t prefix_length(std::string_view text, std::string_view prefix, bool fold) {
  if (prefix.size() > text.size()) return std::string_view::npos;
  for (std::size_t k = 0; k < prefix.size(); ++k) {
    if (!same_byte(text[k], prefix[k], fold)) return std::string_view::npos;
  }
  return prefix.size();
}

}  // namespace radude::fs::detail
