#include <radude/core/text.hpp>

#include <gtest/gtest.h>

namespace {

TEST(Text, TrimsOnlyAsciiWhitespace) {
  const std::string_view text = " \ta b\r\n";
  EXPECT_EQ(radude::trim(text), "a b");
  EXPECT_EQ(radude::trim_left(text), "a b\r\n");
  EXPECT_EQ(radude::trim_right(text), " \ta b");
  EXPECT_EQ(radude::trim_left("\u00A0x"), "\u00A0x");
  EXPECT_EQ(radude::trim("\f\v"), "");
  const std::string_view blank = "  ";
  EXPECT_EQ(radude::trim(blank).data(), blank.data() + blank.size());
}

TEST(Text, ReplaceAllDoesNotRescanReplacements) {
  struct Case {
    std::string text, pattern, replacement, expected;
  };
  const Case cases[] = {
      {"aaa", "a", "aa", "aaaaaa"},
      {"a.b.c", ".", "::", "a::b::c"},
      {"abc", "", "x", "abc"},
      {"abab", "ab", "", ""},
      {"xyz", "q", "r", "xyz"},
  };
  for (auto c : cases) {
    radude::replace_all(c.text, c.pattern, c.replacement);
    EXPECT_EQ(c.text, c.expected);
  }
}

TEST(Text, CommonPrefixLength) {
  EXPECT_EQ(radude::common_prefix_length("abc", "abd"), 2u);
  EXPECT_EQ(radude::common_prefix_length("", "abc"), 0u);
  EXPECT_EQ(radude::common_prefix_length("ab", "abc"), 2u);
}

TEST(Text, DisplayWidth) {
  struct Case {
    std::string text;
    std::size_t width;
  };
  const Case cases[] = {
      {"abc", 3},
      {"", 0},
      {"\u4E2D\u6587", 4},
      {"e\u0301", 1},
      {"\U0001F468\u200D\U0001F469", 2},
      {"\U0001F1E9\U0001F1EA", 1},  // a flag: one cluster, both code points outside the table
      {"\x80", 1},                  // U+FFFD is ambiguous: one column
      {"\t", 0},
      {"a\tb", 2},
      {"\u2764\uFE0F", 2},  // emoji presentation selector
      {"\U0001F6E1", 2},
      {"\u00AD", 0},
      {"\uFDD0", 0},
      {"\uE000", 1},
      {"\uAC00\u231A", 4},
  };
  for (const auto& c : cases) EXPECT_EQ(radude::text_width(c.text), c.width) << c.text;
}

TEST(Text, CodePointWidthClasses) {
  struct Case {
    char32_t cp;
    unsigned width;
  };
  const Case cases[] = {
      {U'a', 1},     {0x00, 0},     {0x7F, 0},      {0x9F, 0},      {0x00A1, 1},   {0x0300, 0},
      {0x1100, 2},   {0x115F, 2},   {0x200B, 0},    {0x200F, 0},   {0x3041, 2},
      {0xD800, 0},   {0xFE00, 0},   {0xFE0F, 0},    {0xFF01, 2},    {0xFF60, 2},   {0xFFFD, 1},
      {0xFFFE, 0},   {0x1FFFF, 0},  {0x1F64F, 2},   {0x20000, 2},   {0x2FFFD, 2},  {0x2FFFE, 0},
      {0x3FFFD, 2},  {0xF0000, 1},  {0x10FFFD, 1},  {0x10FFFF, 0},  {0xE01EF, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(radude::code_point_width(c.cp), c.width) << std::hex << static_cast<std::uint32_t>(c.cp);
}

TEST(Text, ClusterWidth) {
  EXPECT_EQ(radude::cluster_width(""), 0u);
  EXPECT_EQ(radude::cluster_width("\u0301"), 0u);
  EXPECT_EQ(radude::cluster_width("a\u200D"), 2u);
  EXPECT_EQ(radude::cluster_width("\u4E2Da"), 2u);
}

}  // namespace
