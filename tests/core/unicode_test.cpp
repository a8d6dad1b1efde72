#include <radude/core/unicode.hpp>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using radude::detail::compare_utf8;
using radude::detail::find_utf8;
using radude::detail::GraphemeIterator;

std::string utf8(std::u32string_view code_points) {
  std::string out;
  for (char32_t cp : code_points) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

std::u32string decode_all(std::string_view text) {
  std::u32string out;
  for (const char* it = text.data(); it != text.data() + text.size();)
    out += radude::detail::decode_utf8(it, text.data() + text.size());
  return out;
}

std::vector<std::string> clusters(std::string_view text) {
  std::vector<std::string> out;
  GraphemeIterator it(text);
  if (text.empty()) return out;
  for (it.advance(); !it.at_end(); it.advance()) out.emplace_back(it.cluster());
  return out;
}

TEST(Utf8Decoding, IllFormedSequencesBecomeOneReplacementPerMaximalSubpart) {
  struct Case {
    std::string bytes;
    std::u32string expected;
  };
  const Case cases[] = {
      {"a\xC3\xA9", U"a\u00E9"},
      {"\xF0\x9F\x98\x80", U"\U0001F600"},
      {"\x80", U"\uFFFD"},
      {"\xE0\x80", U"\uFFFD\uFFFD"},            // E0 needs A0..BF next
      {"\xE2\x82", U"\uFFFD"},                  // cut off by the end: one subpart
      {"\xE2\x82x", U"\uFFFDx"},                // the offending byte is not consumed
      {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},  // surrogates are ill-formed
      {"\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"\xF1\x80\x80", U"\uFFFD"},
      {"\xC0\xAF", U"\uFFFD\uFFFD"},
      {"\xFF", U"\uFFFD"},
  };
  for (const auto& c : cases) EXPECT_EQ(decode_all(c.bytes), c.expected) << testing::PrintToString(c.bytes);
}

int compare(std::string_view a, std::string_view b, bool fold) {
  return compare_utf8(a.data(), a.data() + a.size(), b.data(), b.data() + b.size(), fold ? 1 : 0);
}

TEST(Utf8Comparison, ByCodePointsWithAndWithoutCaseFolding) {
  struct Case {
    std::string a, b;
    int exact, folded;
  };
  const Case cases[] = {
      {"abc", "abd", -1, -1},
      {"abd", "abc", 1, 1},
      {"ab", "abc", -1, -1},
      {"abc", "ab", 1, 1},
      {"", "", 0, 0},
      {"", "a", -1, -1},
      {"a", "", 1, 1},
      {"STRASSE", "stra\u00DFe", -1, 0},
      {"stra\u00DFe", "STRASSE", 1, 0},
      {"\uFB03", "ffi", 1, 0},
      {"\u212A", "k", 1, 0},
      {"ABC", "abc", -1, 0},
      {"abc", "ABD", 1, -1},
      {"\u00DF", "ss", 1, 0},
      {"\u00DF", "s", 1, 1},
      {"\u00DF", "sss", 1, -1},
      {"x\u00E9", "x\u00C9", 1, 0},
      {"\xE0\x80", "\uFFFD\uFFFD", 0, 0},
      {"\xE0\x80", "\uFFFD", 1, 1},
      {"\u00E9\u00E9\u00E9\u00E9", "\u00E9\u00E9\u00E9\u00EA", -1, -1},  // difference after a long common run
      {"a\U0001F600", "a\U0001F601", -1, -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(compare(c.a, c.b, false), c.exact) << c.a << " / " << c.b;
    EXPECT_EQ(compare(c.a, c.b, true), c.folded) << c.a << " / " << c.b;
  }
}

TEST(Utf8Search, CaselessSearchReportsByteOffsets) {
  struct Case {
    std::string haystack, needle;
    bool fold;
    bool found;
    std::size_t start, end;
  };
  const Case cases[] = {
      {"Ma\u00DFe", "SS", true, true, 2, 4},
      {"\u00DF", "s", true, false, 0, 0},
      {"", "", true, true, 0, 0},
      {"abc", "", true, true, 0, 0},
      {"", "a", true, false, 0, 0},
      {"/Users/Me/Project", "users/me", true, true, 1, 9},
      {"/Users/Me/Project", "users/me", false, false, 0, 0},
      {"/Users/Me/Project", "Me", false, true, 7, 9},
      {"aaab", "aab", true, true, 1, 4},
      {"x\uFB03y", "FFI", true, true, 1, 4},
      {"x\uFB03y", "FF", true, false, 0, 0},
      {"\u00E9t\u00C9", "\u00E9", true, true, 0, 2},
      {"t\u00C9", "\u00E9", true, true, 1, 3},
      {"ab", "abc", true, false, 0, 0},
  };
  for (const auto& c : cases) {
    std::size_t start = 99, end = 99;
    const bool found = find_utf8(c.haystack.data(), c.haystack.data() + c.haystack.size(), c.needle.data(),
                                 c.needle.data() + c.needle.size(), c.fold, start, end);
    EXPECT_EQ(found, c.found) << c.haystack << " / " << c.needle;
    if (c.found) {
      EXPECT_EQ(start, c.start) << c.haystack << " / " << c.needle;
      EXPECT_EQ(end, c.end) << c.haystack << " / " << c.needle;
    } else {
      EXPECT_EQ(start, 99u);
      EXPECT_EQ(end, 99u);
    }
  }
}

TEST(GraphemeClusters, Examples) {
  using V = std::vector<std::string>;
  EXPECT_EQ(clusters(""), V{});
  EXPECT_EQ(clusters("\x80"), V{"\x80"});
  EXPECT_EQ(clusters("e\u0301x"), (V{"e\u0301", "x"}));
  EXPECT_EQ(clusters("\r\n"), V{"\r\n"});
  EXPECT_EQ(clusters("\n\r"), (V{"\n", "\r"}));
  const std::string flag = utf8(U"\U0001F1E9\U0001F1EA");
  EXPECT_EQ(clusters(flag + utf8(U"\U0001F1EB")), (V{flag, utf8(U"\U0001F1EB")}));
  const std::string family = utf8(U"\U0001F468\u200D\U0001F469\u200D\U0001F467");
  EXPECT_EQ(clusters(family + "a"), (V{family, "a"}));
  EXPECT_EQ(clusters(utf8(U"\u0915\u094D\u0937")), V{utf8(U"\u0915\u094D\u0937")});
  // A linker alone does not join two consonants across a non-extend character.
  EXPECT_EQ(clusters(utf8(U"\u0915\u094D\u200D\u0937")), V{utf8(U"\u0915\u094D\u200D\u0937")});
  EXPECT_EQ(clusters(utf8(U"\u0915\u0937")), (V{utf8(U"\u0915"), utf8(U"\u0937")}));
  EXPECT_EQ(clusters(utf8(U"\u0915\u093E\u094D\u0937")), (V{utf8(U"\u0915\u093E\u094D"), utf8(U"\u0937")}));
  // Indic conjuncts: consonant, then linkers and extenders with at least one
  // linker, then a consonant.
  const std::vector<std::pair<std::u32string, std::vector<std::u32string>>> conjuncts = {
      {U"\u0915\u094D\u0924", {U"\u0915\u094D\u0924"}},
      {U"\u0915\u094D\u094D\u0924", {U"\u0915\u094D\u094D\u0924"}},
      {U"\u0915\u093C\u094D\u0924", {U"\u0915\u093C\u094D\u0924"}},
      {U"\u0915\u093C\u200D\u094D\u0924", {U"\u0915\u093C\u200D\u094D\u0924"}},
      {U"\u0915\u094D\u0924\u094D\u092F", {U"\u0915\u094D\u0924\u094D\u092F"}},
      {U"\u0915\u093C\u0924", {U"\u0915\u093C", U"\u0924"}},
      {U"\u0915\u094Da", {U"\u0915\u094D", U"a"}},
      {U"a\u094D\u0924", {U"a\u094D", U"\u0924"}},
  };
  for (const auto& [text, expected] : conjuncts) {
    V expected_utf8;
    for (const auto& cluster : expected) expected_utf8.push_back(utf8(cluster));
    EXPECT_EQ(clusters(utf8(text)), expected_utf8);
  }
  // Hangul syllable sequences.
  EXPECT_EQ(clusters(utf8(U"\u1100\u1161\u11A8\uAC00")), (V{utf8(U"\u1100\u1161\u11A8"), utf8(U"\uAC00")}));
}

// The break test data of the Unicode character database: each line is a
// sequence of code points with "÷" (break) or "×" (no break) between them.
TEST(GraphemeClusters, UnicodeBreakTestData) {
  std::ifstream in("/usr/share/unicode/auxiliary/GraphemeBreakTest.txt");
  if (!in) GTEST_SKIP() << "GraphemeBreakTest.txt is not installed";
  std::string line;
  int checked = 0;
  while (std::getline(in, line)) {
    line = line.substr(0, line.find('#'));
    if (line.empty()) continue;
    std::istringstream fields(line);
    std::string token;
    std::string text;
    std::vector<std::string> expected;
    std::string current;
    while (fields >> token) {
      if (token == "\u00F7") {
        if (!current.empty()) expected.push_back(current);
        current.clear();
      } else if (token != "\u00D7") {
        const std::string bytes = utf8(std::u32string(1, static_cast<char32_t>(std::stoul(token, nullptr, 16))));
        current += bytes;
        text += bytes;
      }
    }
    EXPECT_EQ(clusters(text), expected) << line;
    ++checked;
  }
  EXPECT_GT(checked, 500);
}

}  // namespace
