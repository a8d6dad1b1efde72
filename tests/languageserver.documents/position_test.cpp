#include <radude/languageserver.documents/position.hpp>

#include <gtest/gtest.h>

#include <string>

using namespace radude;

namespace {

TEST(Range, OrderedSwapsOnlyReversedEnds) {
  struct Case {
    RangeUtf8 in, out;
  };
  const Case cases[] = {
      {{{2, 5}, {1, 9}}, {{1, 9}, {2, 5}}},
      {{{3, 4}, {3, 1}}, {{3, 1}, {3, 4}}},
      {{{3, 4}, {3, 4}}, {{3, 4}, {3, 4}}},
      {{{0, 0}, {7, 0}}, {{0, 0}, {7, 0}}},
  };
  for (const Case& c : cases) EXPECT_EQ(ordered(c.in), c.out) << fmt::format("{}", c.in);
}

TEST(Position, ComparesAsUnsigned) {
  EXPECT_LT((PositionUtf8{0, 0}), (PositionUtf8{0, 18446744073709551615ull}));
  EXPECT_LT((PositionUtf16{0, 18446744073709551615ull}), (PositionUtf16{1, 0}));
}

struct UnitCase {
  std::string_view name;
  std::string_view bytes;
  uint64_t utf16, utf32;
};

// U+1F600 is F0 9F 98 80 (two UTF-16 units), U+00E9 is C3 A9, U+20AC is E2 82 AC.
const UnitCase unit_cases[] = {
    {"ascii", "abc", 3, 3},
    {"astral", "a\xF0\x9F\x98\x80" "b", 4, 3},
    {"two and three bytes", "\xC3\xA9\xE2\x82\xAC", 2, 2},
    {"stray FF", "a\xFF" "b", 3, 3},
    {"truncated three-byte", "\xE2\x82", 1, 1},
    {"truncated four-byte", "\xF0\x9F\x98", 1, 1},
    {"overlong lead C0", "\xC0\x80", 2, 2},
    {"encoded surrogate", "\xED\xA0\x80", 3, 3},
    {"lead then ascii", "\xE2" "a", 2, 2},
    {"empty", "", 0, 0},
};

TEST(UnitCounting, CountsPerEncoding) {
  for (const UnitCase& c : unit_cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(detail::count_units<Utf8Tag>(c.bytes), c.bytes.size());
    EXPECT_EQ(detail::count_units<Utf16Tag>(c.bytes), c.utf16);
    EXPECT_EQ(detail::count_units<Utf32Tag>(c.bytes), c.utf32);
  }
}

TEST(UnitCounting, BytesForUnitsStopsAtWholeCharacters) {
  struct Case {
    std::string_view bytes;
    uint64_t units, utf16_bytes, utf32_bytes;
  };
  const std::string_view smile = "a\xF0\x9F\x98\x80" "b";
  const Case cases[] = {
      {smile, 0, 0, 0},
      {smile, 1, 1, 1},
      {smile, 2, 1, 5},  // UTF-16: the count stops inside the surrogate pair
      {smile, 3, 5, 6},
      {smile, 4, 6, 6},
      {smile, 100, 6, 6},
      {"a\xFF" "b", 2, 2, 2},
      {"\xE2\x82" "x", 1, 2, 2},  // an ill-formed sequence occupies what it consumed
      {"\xC3\xA9\xE2\x82\xAC", 1, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::string(c.bytes)) + " units " + std::to_string(c.units));
    EXPECT_EQ(detail::bytes_for_units<Utf16Tag>(c.bytes, c.units), c.utf16_bytes);
    EXPECT_EQ(detail::bytes_for_units<Utf32Tag>(c.bytes, c.units), c.utf32_bytes);
    EXPECT_EQ(detail::bytes_for_units<Utf8Tag>(c.bytes, c.units), std::min<uint64_t>(c.units, c.bytes.size()));
  }
}

TEST(DebugFormat, PositionsAndRanges) {
  EXPECT_EQ(fmt::format("{:#}", PositionUtf8{1, 2}), "PositionUtf8 { .line = 1, .character = 2, }");
  EXPECT_EQ(fmt::format("{}", PositionUtf16{1, 2}), "{ .line = 1, .character = 2, }");
  EXPECT_EQ(fmt::format("{:##}", PositionUtf32{0, 7}), "radude::PositionUtf32 { .line = 0, .character = 7, }");
  EXPECT_EQ(fmt::format("{:#}", RangeUtf16{{1, 2}, {3, 4}}),
            "RangeUtf16 { .start = PositionUtf16 { .line = 1, .character = 2, }, "
            ".end = PositionUtf16 { .line = 3, .character = 4, }, }");
  EXPECT_EQ(fmt::format("{:?}", RangeUtf8{{1, 2}, {3, 4}}),
            "{\n  .start = {\n    .line = 1,\n    .character = 2,\n  },\n"
            "  .end = {\n    .line = 3,\n    .character = 4,\n  },\n}");
}

}  // namespace
