// The parser's building blocks on their own: value parsers, the text
// wrapper, terminal styles and UTF-16 conversion.
#include <radude/clap/terminal.hpp>
#include <radude/clap/text_wrapper.hpp>
#include <radude/clap/value_parsers.hpp>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace clap = radude::clap;

namespace {

template <class T>
std::string integer(std::string_view text, clap::IntegerBase base = clap::decimal) {
  auto value = clap::parse_integer<T>(text, base);
  return value ? std::to_string(*value) : value.error();
}

TEST(ClapValues, Integers) {
  struct Case {
    std::string_view text;
    std::string expected;
  };
  const Case u32[] = {
      {"4294967295", "4294967295"},
      {"4294967296", "could not parse `4294967296` as base `10` integral: value larger than maximum of 4294967295"},
      {"-1", "could not parse `-1` as base `10` integral: expected non-negative value"},
      {"12abc", "could not parse `12abc` as base `10` integral: did not consume all input"},
      {"", "could not parse `` as base `10` integral: invalid value"},
      {"abc", "could not parse `abc` as base `10` integral: invalid value"},
      {"+1", "could not parse `+1` as base `10` integral: invalid value"},
  };
  for (const auto& c : u32) EXPECT_EQ(integer<std::uint32_t>(c.text), c.expected) << c.text;
  EXPECT_EQ(integer<std::int16_t>("-40000"),
            "could not parse `-40000` as base `10` integral: value smaller than minimum of -32768");
  EXPECT_EQ(integer<std::uint16_t>("0x1F", 16 | clap::explicit_base), "31");
  EXPECT_EQ(integer<std::uint16_t>("1f", 16 | clap::explicit_base), "31");
  EXPECT_EQ(integer<std::uint16_t>("010", 0), "8");
  EXPECT_EQ(integer<std::uint16_t>("0b101", 0), "5");
  EXPECT_EQ(integer<std::uint16_t>("42", 0), "42");
}

TEST(ClapValues, RealNumbers) {
  auto real = [](std::string_view text, std::chars_format format) {
    auto value = clap::parse_floating(text, format, -1.5, 1e300);
    return value ? fmt::format("{}", *value) : value.error();
  };
  EXPECT_EQ(real("2.5", std::chars_format::general), "2.5");
  EXPECT_EQ(real("0x1p-2", std::chars_format::general | std::chars_format::hex), "0.25");
  EXPECT_EQ(real("1p-2", std::chars_format::hex), "0.25");
  EXPECT_EQ(real("2.5x", std::chars_format::fixed),
            "could not parse `2.5x` as a fixed floating point: did not consume all input");
  EXPECT_EQ(real("1e999", std::chars_format::scientific),
            "could not parse `1e999` as a scientific floating point: value larger than maximum of 1e+300");
  EXPECT_EQ(real("x", std::chars_format::general), "could not parse `x` as a general floating point: invalid value");
}

TEST(ClapValues, BooleansNeverFail) {
  struct Case {
    std::string_view token, value;
    bool expected;
  };
  const Case cases[] = {{"--quiet", "--quiet", true}, {"--quiet", "false", false}, {"--quiet", "true", true},
                        {"--quiet", "no", true}};
  for (const auto& c : cases) {
    bool target = !c.expected;
    clap::detail::ActionInput input{c.token, c.value};
    EXPECT_TRUE(clap::argument<bool>::parse(input, target, true));
    EXPECT_EQ(target, c.expected) << c.value;
  }
  EXPECT_EQ(clap::argument<bool>::info.max_values, 0u);
  EXPECT_EQ(clap::argument<bool>::info.value_name, "BOOLEAN");
  const auto path = clap::argument<std::optional<std::filesystem::path>>::info;
  EXPECT_TRUE(path.wide);
  EXPECT_EQ(path.max_values, 1u);
  EXPECT_EQ(path.value_name, "PATH");
}

std::string wrap(std::string_view text, std::uint32_t width, std::uint32_t indent = 0, std::uint32_t column = 0) {
  return fmt::format("{}", clap::Wrapped{text, indent, width, column});
}

TEST(ClapWrapper, DedentsJoinsAndWraps) {
  const std::string_view help = "\n    first line\n    second line\n\n    third line\n";
  EXPECT_EQ(wrap(help, 80), "first line second line\n\nthird line");
  EXPECT_EQ(wrap(help, static_cast<std::uint32_t>(-1)), "first line\nsecond line\n\nthird line")
      << "without a width every source line stays one line";
  EXPECT_EQ(wrap("aaa bbbbbbbbbbbb", 40, 30, 20), "          aaa\n                              bbbbbbbbbbbb")
      << "a word that does not fit goes to a new line padded to the indent";
  EXPECT_EQ(wrap("\n    a\n  \n    b", 80), "a b") << "a short blank line is no paragraph break";
  EXPECT_EQ(wrap("x\n\n```\n  keep   this\n```\n\ny", 20), "x\n\n```\n  keep   this\n```\n\ny")
      << "fenced lines keep their spacing";
  EXPECT_EQ(wrap("\xC3\xA9\xC3\xA9\xC3\xA9 ab", 6), "\xC3\xA9\xC3\xA9\xC3\xA9 ab")
      << "words are measured in display columns, not bytes";
}

TEST(ClapWrapper, ParagraphParts) {
  const std::string_view text = "one\nline\n\ntwo\n\nthree";
  EXPECT_EQ(clap::paragraph_part(text, clap::ParagraphPart::first), "one\nline");
  EXPECT_EQ(clap::paragraph_part(text, clap::ParagraphPart::rest), "\ntwo\n\nthree");
  EXPECT_EQ(clap::paragraph_part("single", clap::ParagraphPart::rest), "");
  EXPECT_EQ(clap::paragraph_part("single", clap::ParagraphPart::first), "single");
  EXPECT_EQ(clap::paragraph_part(text, clap::ParagraphPart::nothing), "");
}

TEST(ClapTerminal, FilesGetNoStylesAndNoWidth) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  const auto output = clap::terminal_output(file, clap::ColourChoice::automatic);
  EXPECT_EQ(output.width, -1);
  EXPECT_EQ(fmt::format("{}", fmt::styled("x", output.heading)), "x");
  EXPECT_EQ(output.row_indent, 2);
  std::fclose(file);
}

TEST(ClapUtf16, StrictAndLossyConversion) {
  auto* resource = std::pmr::get_default_resource();
  const std::u16string bad{u'a', 0xD800, u'b'};
  auto strict = clap::to_utf8_strict(bad, resource);
  ASSERT_FALSE(strict);
  EXPECT_EQ(strict.error(), "UTF error at pos 1: ill-formed UTF-16");
  EXPECT_EQ(clap::to_utf8_lossy(bad, resource), "a\xEF\xBF\xBD" "b");
  EXPECT_EQ(*clap::to_utf8_strict(u"\U0001F600", resource), "\xF0\x9F\x98\x80");
  EXPECT_EQ(*clap::to_utf8_strict(u"", resource), "");
  EXPECT_EQ(clap::to_utf8_lossy(std::u16string{0xDC00}, resource), "\xEF\xBF\xBD");

  fmt::memory_buffer buffer;
  buffer.append(std::string_view("kept"));
  auto placed = clap::scratch_utf8_strict(buffer, u"d\u00e9j\u00e0 vu, a longer text than fits inline");
  ASSERT_TRUE(placed);
  EXPECT_EQ(*placed, "d\xC3\xA9j\xC3\xA0 vu, a longer text than fits inline");
  EXPECT_EQ(std::string_view(buffer.data(), 4), "kept");
  EXPECT_EQ(clap::scratch_utf8_lossy(buffer, u"ok"), "ok");
}

}  // namespace
