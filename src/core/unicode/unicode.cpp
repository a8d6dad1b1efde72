#include <radude/core/unicode.hpp>

#include <algorithm>

#include "unicode/unicode_tables.hpp"

namespace radude::detail {

char32_t decode_utf8(const char*& it, const char* end) noexcept {
  const auto byte = [](const char* p) { return static_cast<unsigned char>(*p); };
  const unsigned first = byte(it);
  ++it;
  if (first < 0x80) return first;
  int trailing;
  unsigned low = 0x80, high = 0xBF;
  char32_t cp;
  if (first >= 0xC2 && first <= 0xDF) {
    trailing = 1;
    cp = first & 0x1F;
  } else if (first >= 0xE0 && first <= 0xEF) {
    trailing = 2;
    cp = first & 0x0F;
    if (first == 0xE0) low = 0xA0;
    if (first == 0xED) high = 0x9F;
  } else if (first >= 0xF0 && first <= 0xF4) {
    trailing = 3;
    cp = first & 0x07;
    if (first == 0xF0) low = 0x90;
    if (first == 0xF4) high = 0x8F;
  } else {
    return 0xFFFD;
  }
  for (int i = 0; i < trailing; ++i) {
    if (it == end) return 0xFFFD;
    const unsigned next = byte(it);
    if (next < low || next > high) return 0xFFFD;  // the offending byte starts the next sequence
    cp = (cp << 6) | (next & 0x3F);
    ++it;
    low = 0x80;
    high = 0xBF;
  }
  return cp;
}

namespace {

// Code points of a text after full case folding; the simple folding is
// applied by the caller.
struct FoldedStream {
  const char* it;
  const char* end;
  char32_t pending[2] = {};
  int pending_count = 0;
  int pending_at = 0;

  bool has_pending() const noexcept { return pending_at < pending_count; }
  bool exhausted() const noexcept { return it == end && !has_pending(); }

  char32_t next() noexcept {
    if (has_pending()) return pending[pending_at++];
    const char32_t cp = decode_utf8(it, end);
    if (const auto* full = unicode_tables::full_fold(cp)) {
      pending_count = full->count - 1;
      pending_at = 0;
      for (int i = 0; i < pending_count; ++i) pending[i] = full->code_points[i + 1];
      return full->code_points[0];
    }
    return cp;
  }
};

int compare_code_points(char32_t a, char32_t b) noexcept { return a < b ? -1 : 1; }

}  // namespace

int compare_utf8(const char* first_begin, const char* first_end, const char* second_begin,
                 const char* second_end, unsigned flags) noexcept {
  const std::size_t first_size = first_end - first_begin;
  const std::size_t second_size = second_end - second_begin;
  const auto [first_diff, second_diff] =
      std::mismatch(first_begin, first_begin + std::min(first_size, second_size), second_begin);
  const std::size_t common = first_diff - first_begin;
  std::size_t from = common;
  if (common < first_size && common < second_size) from = common >= 3 ? common - 3 : 0;
  const char* a = first_begin + from;
  const char* b = second_begin + from;

  if (!(flags & compare_fold_case)) {
    for (;;) {
      if (a == first_end || b == second_end) return (b == second_end) - (a == first_end);
      const char32_t x = decode_utf8(a, first_end);
      const char32_t y = decode_utf8(b, second_end);
      if (x != y) return compare_code_points(x, y);
    }
  }

  if (a == first_end) return b == second_end ? 0 : -1;
  FoldedStream first{a, first_end};
  FoldedStream second{b, second_end};
  for (;;) {
    if (second.exhausted()) break;
    char32_t x = first.next();
    char32_t y = second.next();
    if (x != y) {
      x = unicode_tables::simple_fold(x);
      y = unicode_tables::simple_fold(y);
      if (x != y) return compare_code_points(x, y);
    }
    if (first.exhausted()) break;
  }
  return static_cast<int>(second.exhausted()) - static_cast<int>(first.exhausted());
}

bool find_utf8(const char* haystack_begin, const char* haystack_end, const char* needle_begin,
               const char* needle_end, bool fold_case, std::size_t& match_start, std::size_t& match_end) noexcept {
  if (needle_begin == needle_end) {
    match_start = match_end = 0;
    return true;
  }
  const auto take = [fold_case](FoldedStream& stream) -> char32_t {
    if (!fold_case) return decode_utf8(stream.it, stream.end);
    return unicode_tables::simple_fold(stream.next());
  };
  for (const char* candidate = haystack_begin; candidate != haystack_end;) {
    FoldedStream haystack{candidate, haystack_end};
    FoldedStream needle{needle_begin, needle_end};
    const char* first_code_point_end = nullptr;
    for (;;) {
      if (needle.exhausted()) {
        if (haystack.has_pending()) break;  // the match would end inside one code point's folding
        match_start = candidate - haystack_begin;
        match_end = haystack.it - haystack_begin;
        return true;
      }
      if (haystack.exhausted()) return false;
      const char32_t x = take(haystack);
      if (!first_code_point_end) first_code_point_end = haystack.it;
      if (x != take(needle)) break;
    }
    candidate = first_code_point_end;
  }
  return false;
}

namespace {

enum Gcb : std::uint32_t {
  Other = 0, Prepend = 1, CR = 2, LF = 3, Control = 4, Extend = 5, RegionalIndicator = 6, SpacingMark = 7,
  L = 8, V = 9, T = 10, LV = 11, LVT = 12, ZWJ = 13, ExtendedPictographic = 14,
};
enum Incb : std::uint32_t { IncbNone = 0, IncbLinker = 1, IncbConsonant = 2, IncbExtend = 3 };

enum State : std::int32_t {
  Start = 0, Plain = 1, OddRegional = 2, EvenRegional = 3, Emoji = 4, EmojiZwj = 5, Consonant = 6,
  ConsonantLinked = 7,
};

bool is_break(std::int32_t state, std::uint32_t previous, std::uint32_t current) noexcept {
  const std::uint32_t p = previous & 0x3F, c = current & 0x3F;
  if (state == Start) return false;
  if (p == CR && c == LF) return false;
  if (p == CR || p == LF || p == Control || c == CR || c == LF || c == Control) return true;
  if (p == L && (c == L || c == V || c == LV || c == LVT)) return false;
  if ((p == V || p == LV) && (c == V || c == T)) return false;
  if (p == Prepend || c == SpacingMark || c == Extend || c == ZWJ || ((p == LVT || p == T) && c == T)) return false;
  if (state == ConsonantLinked && (current >> 6) == IncbConsonant) return false;
  if (state == EmojiZwj && c == ExtendedPictographic) return false;
  if (state == OddRegional && c == RegionalIndicator) return false;
  return true;
}

std::int32_t next_state(std::int32_t state, std::uint32_t current) noexcept {
  const std::uint32_t c = current & 0x3F, incb = current >> 6;
  if (state == Start) state = Plain;
  if (c == ExtendedPictographic) return Emoji;
  if (c == RegionalIndicator) return state == OddRegional ? EvenRegional : OddRegional;
  if (c == Extend && state == Emoji) return Emoji;
  if (c == ZWJ && state == Emoji) return EmojiZwj;
  if (incb == IncbConsonant) return Consonant;
  if (incb == IncbLinker && state == Consonant) return ConsonantLinked;
  if (incb == IncbExtend && state == Consonant) return Consonant;
  if ((incb == IncbLinker || incb == IncbExtend) && state == ConsonantLinked) return ConsonantLinked;
  return Plain;
}

}  // namespace

void GraphemeIterator::advance() noexcept {
  begin = end;
  const char* const text_end = text.data() + text.size();
  while (next < text.size()) {
    const std::size_t candidate = next;
    const char* it = text.data() + next;
    const char32_t cp = decode_utf8(it, text_end);
    next = it - text.data();
    const std::uint32_t property = unicode_tables::grapheme_property(cp);
    const bool boundary = is_break(state, last_property, property);
    // Rule GB11 joins a pictograph to the ZWJ sequence before it and starts a
    // fresh pictograph sequence.
    state = (state == EmojiZwj && (property & 0x3F) == ExtendedPictographic) ? Emoji : next_state(state, property);
    last_code_point = cp;
    last_property = property;
    if (boundary) {
      end = candidate;
      return;
    }
  }
  end = text.size();
}

}  // namespace radude::detail
