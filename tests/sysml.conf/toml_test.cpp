#include "temp_tree.hpp"

#include <radude/sysml.conf/toml.hpp>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>

namespace rt = radude::toml;
using radude::sysml::conf::testing::TempTree;

namespace {

::toml::table parse(std::string_view text) { return ::toml::parse(text); }

TEST(TomlRead, IntegersSaturateAndUnsignedRefuseNegatives) {
  auto table = parse("big = 300\nhuge = 70000\nlow = -200\nneg = -1\nreal = 2.5\n");
  std::uint8_t u8 = 7;
  std::uint16_t u16 = 0;
  std::int8_t i8 = 0;
  ASSERT_TRUE(rt::read(*table.get("big"), u8));
  EXPECT_EQ(u8, 255);
  ASSERT_TRUE(rt::read(*table.get("huge"), u16));
  EXPECT_EQ(u16, 65535);
  ASSERT_TRUE(rt::read(*table.get("low"), i8));
  EXPECT_EQ(i8, -128);

  auto negative = rt::read(*table.get("neg"), u8);
  ASSERT_FALSE(negative);
  EXPECT_EQ(u8, 255) << "a failed read leaves the target alone";
  EXPECT_EQ(rt::to_string(negative.error()),
            "[error] invalid negative integer, expected non-negative value\n --> <source>:4:7");

  auto wrong = rt::read(*table.get("real"), u8);
  ASSERT_FALSE(wrong);
  EXPECT_EQ(rt::to_string(wrong.error()),
            "[error] unexpected type: expected `integer` but got `floating-point`\n --> <source>:5:8");

  double d = 0;
  ASSERT_TRUE(rt::read(*table.get("big"), d)) << "an integer is accepted where a real is expected";
  EXPECT_EQ(d, 300.0);
}

TEST(TomlRead, LookupChecksTheTypeOfPresentKeysOnly) {
  auto table = parse("name = \"x\"\n");
  auto absent = rt::lookup(table, "other", ::toml::node_type::integer);
  ASSERT_TRUE(absent);
  EXPECT_EQ(*absent, nullptr);
  auto wrong = rt::lookup(table, "name", ::toml::node_type::table);
  ASSERT_FALSE(wrong);
  EXPECT_EQ(rt::to_string(wrong.error()),
            "[error] unexpected type: expected `table` but got `string`\n --> <source>:1:8");
}

TEST(TomlRead, EnumerationsMatchExactlyAndListEveryName) {
  static constexpr std::array<std::string_view, 3> names{"all", "external", "project"};
  auto table = parse("good = \"external\"\nbad = \"Project\"\nnumber = 1\n");
  auto good = rt::read_enum_index(*table.get("good"), names);
  ASSERT_TRUE(good);
  EXPECT_EQ(*good, 1u);
  auto bad = rt::read_enum_index(*table.get("bad"), names);
  ASSERT_FALSE(bad);
  EXPECT_EQ(rt::to_string(bad.error()),
            "[error] unexpected value: expected one of `all`, `external`, `project`\n --> <source>:2:7");
  auto number = rt::read_enum_index(*table.get("number"), names);
  ASSERT_FALSE(number);
  EXPECT_EQ(rt::to_string(number.error()),
            "[error] unexpected type: expected `string` but got `integer`\n --> <source>:3:10");
}

TEST(TomlError, RenderingWithAndWithoutLocation) {
  EXPECT_EQ(rt::to_string(rt::message_error("plain", {})), "[error] plain");

  ::toml::source_region located{};
  located.begin = {3, 9};
  located.end = {3, 12};
  located.path = std::make_shared<const std::string>("dir/radude.toml");
  EXPECT_EQ(rt::to_string(rt::message_error("here", located)), "[error] here\n --> dir/radude.toml:3:9");

  auto code = rt::code_error(std::make_error_code(std::errc::permission_denied), {});
  EXPECT_EQ(rt::to_string(code),
            "[error] unexpected error generic:13: " + std::make_error_code(std::errc::permission_denied).message());
}

TEST(TomlError, ExceptionsNeverTravelWithoutLocation) {
  auto exception = std::make_exception_ptr(std::runtime_error("boom"));
  EXPECT_THROW(rt::exception_error(exception, {}), std::runtime_error);
  ::toml::source_region region{};
  region.end = {1, 2};
  auto error = rt::exception_error(exception, region);
  EXPECT_EQ(rt::to_string(error), "[error] unexpected std::runtime_error: boom\n --> <source>:0:0");
}

TEST(TomlFile, MissingFileHasNoLocation) {
  TempTree tree;
  const auto path = tree.root() / "radude.toml";
  auto result = rt::parse_file(path, [](const ::toml::table&) { return rt::Status(); });
  ASSERT_FALSE(result);
  EXPECT_TRUE(rt::is_not_found(result.error().error));
  EXPECT_EQ(fmt::format("{}", result.error()),
            path.native() + ": [error] unexpected error system:2: No such file or directory");
}

TEST(TomlFile, MalformedTomlIsALocatedError) {
  struct Case {
    std::string_view text;
    std::string_view message;
    std::string_view location;
  };
  const Case cases[] = {
      {"a = 1\na = 2\n", "cannot redefine existing integer 'a'", ":2:"},
      {"[lsp]\ncompletion-limit = \n", "expected value", ":2:"},
      {"x = \"unterminated\n", "", ":1:"},
  };
  TempTree tree;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto path = tree.write("radude.toml", c.text);
    bool called = false;
    auto result = rt::parse_file(path, [&](const ::toml::table&) {
      called = true;
      return rt::Status();
    });
    ASSERT_FALSE(result);
    EXPECT_FALSE(called);
    EXPECT_EQ(result.error().path, path);
    const auto text = rt::to_string(result.error().error);
    EXPECT_TRUE(text.starts_with("[error] unexpected toml::")) << text;
    EXPECT_NE(text.find(c.message), std::string::npos) << text;
    EXPECT_NE(text.find("\n --> " + path.native() + std::string(c.location)), std::string::npos) << text;
  }
}

TEST(TomlFile, ReaderErrorsCarryTheFilePath) {
  TempTree tree;
  const auto path = tree.write("radude.toml", "\n\nwidth = \"wide\"\n");
  auto result = rt::parse_file(path, [](const ::toml::table& root) -> rt::Status {
    std::uint64_t width = 0;
    return rt::read(*root.get("width"), width);
  });
  ASSERT_FALSE(result);
  EXPECT_EQ(fmt::format("{}", result.error()),
            path.native() + ": [error] unexpected type: expected `integer` but got `string`\n --> " + path.native() +
                ":3:9");
}

}  // namespace
