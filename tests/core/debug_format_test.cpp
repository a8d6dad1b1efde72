#include <radude/core/debug_format.hpp>

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace radude::test_records {

struct Point {
  int line;
  int character;
};
template <typename T>
struct Box {
  T inner;
  int tag;
};
struct Empty {};

}  // namespace radude::test_records

using radude::test_records::Box;
using radude::test_records::Empty;
using radude::test_records::Point;

template <>
struct fmt::formatter<Point> : radude::detail::StructFormatterBase<Point> {
  auto format(const Point& p, fmt::format_context& ctx) const {
    auto out = begin(ctx);
    out.field("{}", "line", p.line);
    out.field("{}", "character", p.character);
    return out.end();
  }
};
template <typename T>
struct fmt::formatter<Box<T>> : radude::detail::StructFormatterBase<Box<T>> {
  auto format(const Box<T>& box, fmt::format_context& ctx) const {
    auto out = this->begin(ctx);
    out.nested("inner", box.inner);
    out.field("{:#x}", "tag", box.tag);
    return out.end();
  }
};
template <>
struct fmt::formatter<Empty> : radude::detail::StructFormatterBase<Empty> {
  auto format(const Empty&, fmt::format_context& ctx) const { return begin(ctx).end(); }
};

namespace {

TEST(DebugFormat, TypeNames) {
  EXPECT_EQ(radude::detail::typename_getter<Point>::get(), "radude::test_records::Point");
  EXPECT_EQ(radude::detail::typename_getter<Box<Point>>::get(),
            "radude::test_records::Box<radude::test_records::Point>");
  EXPECT_EQ(radude::detail::short_type_name("radude::ide::AbsoluteSemanticToken"), "AbsoluteSemanticToken");
  EXPECT_EQ(radude::detail::short_type_name("a::Box<b::C>"), "Box<b::C>");
  EXPECT_EQ(radude::detail::short_type_name("int"), "int");
}

TEST(DebugFormat, FormatSpecs) {
  const Point p{1, 2};
  EXPECT_EQ(fmt::format("{}", p), "{ .line = 1, .character = 2, }");
  EXPECT_EQ(fmt::format("{:#}", p), "Point { .line = 1, .character = 2, }");
  EXPECT_EQ(fmt::format("{:##}", p), "radude::test_records::Point { .line = 1, .character = 2, }");
  EXPECT_EQ(fmt::format("{:?}", p), "{\n  .line = 1,\n  .character = 2,\n}");
  EXPECT_EQ(fmt::format("{:#?}", p), "Point {\n  .line = 1,\n  .character = 2,\n}");
  EXPECT_EQ(fmt::format("{:#}", Box<Point>{p, 10}),
            "Box<radude::test_records::Point> { .inner = Point { .line = 1, .character = 2, }, .tag = 0xa, }");
  EXPECT_EQ(fmt::format("{}", Empty{}), "{ }");
  EXPECT_EQ(fmt::format("{:?}", Empty{}), "{\n}");
}

TEST(DebugFormat, PrettyNestingIndentsTwoSpacesPerLevel) {
  const Box<Box<Point>> deep{{{1, 2}, 3}, 4};
  EXPECT_EQ(fmt::format("{:?}", deep),
            "{\n"
            "  .inner = {\n"
            "    .inner = {\n"
            "      .line = 1,\n"
            "      .character = 2,\n"
            "    },\n"
            "    .tag = 0x3,\n"
            "  },\n"
            "  .tag = 0x4,\n"
            "}");
}

std::string escaped(std::string_view text, unsigned extra = 0) {
  fmt::memory_buffer out;
  radude::write_escaped(out, text, extra);
  return fmt::to_string(out);
}

TEST(DebugFormat, Escaping) {
  struct Case {
    std::string text;
    unsigned extra;
    std::string expected;
  };
  const Case cases[] = {
      {"plain text \u00E9\u4E2D", 0, "plain text \u00E9\u4E2D"},
      {"a\"b", 1, "a\\\\\"b"},
      {"a\"b", 0, "a\\\"b"},
      {"\xFF", 0, "\\xff"},
      {"\xE2\x82", 0, "\\xe2\\x82"},
      {"\n\r\t\\'", 0, "\\n\\r\\t\\\\'"},
      {"\x01\x7F", 0, "\\x01\\x7f"},
      {"\u00AD", 0, "\\xad"},
      {"\u200B", 0, "\\u200b"},
      {"\U000E0001", 0, "\\U000e0001"},
      {"\n", 2, "\\\\\\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(escaped(c.text, c.extra), c.expected) << c.text;
  // The same rules as {fmt}'s debug presentation.
  for (std::string_view text : {"x\"\\\n\x01\u00AD\u200B"}) EXPECT_EQ('"' + escaped(text) + '"', fmt::format("{:?}", text));
}

}  // namespace
