#include <radude/languageserver.documents/position.hpp>

#include <radude/core/unicode.hpp>

namespace radude::detail {
namespace {

// UTF-16 code units of one code point.
unsigned utf16_width(char32_t c) { return c > 0xFFFF ? 2 : 1; }

}  // namespace

template <>
uint64_t count_units<Utf8Tag>(std::string_view bytes) {
  return bytes.size();
}

template <>
uint64_t count_units<Utf16Tag>(std::string_view bytes) {
  uint64_t units = 0;
  const char* it = bytes.data();
  const char* end = it + bytes.size();
  while (it != end) units += utf16_width(decode_utf8(it, end));
  return units;
}

template <>
uint64_t count_units<Utf32Tag>(std::string_view bytes) {
  uint64_t units = 0;
  const char* it = bytes.data();
  const char* end = it + bytes.size();
  for (; it != end; ++units) decode_utf8(it, end);
  return units;
}

template <>
uint64_t bytes_for_units<Utf8Tag>(std::string_view bytes, uint64_t units) {
  return std::min<uint64_t>(bytes.size(), units);
}

template <>
uint64_t bytes_for_units<Utf16Tag>(std::string_view bytes, uint64_t units) {
  const char* begin = bytes.data();
  const char* end = begin + bytes.size();
  const char* it = begin;
  while (it != end) {
    const char* next = it;
    unsigned width = utf16_width(decode_utf8(next, end));
    // A count that lands between the halves of a surrogate pair stops before
    // the character.
    if (units < width) break;
    units -= width;
    it = next;
  }
  return static_cast<uint64_t>(it - begin);
}

template <>
uint64_t bytes_for_units<Utf32Tag>(std::string_view bytes, uint64_t units) {
  const char* begin = bytes.data();
  const char* end = begin + bytes.size();
  const char* it = begin;
  for (; units > 0 && it != end; --units) decode_utf8(it, end);
  return static_cast<uint64_t>(it - begin);
}

}  // namespace radude::detail
