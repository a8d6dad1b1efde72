#include "radude/core/fs/path.hpp"

#include <gtest/gtest.h>

namespace radude::fs {
namespace {

struct Case {
  std::string_view input;
  std::string_view expected;
};

TEST(PathText, Normalises) {
  const Case cases[] = {
      {"c:\\models\\a.sysml", "C:/models/a.sysml"},
      {"/c:/x", "C:/x"},
      {"a//b", "a/b"},
      {"a/./b", "a/b"},
      {"/a/b/../c", "/a/c"},
      {"/../b", "/b"},
      {"a.b./c", "a.b./c"},
      {"file:///x", "file:/x"},
      {"a\\\\b", "a//b"},  // backslashes skip the separator step
      {"a/../b", "b"},
      {"a/b/../../c", "c"},
      {"a/../../b", "../b"},
      {"/a/../../b", "/b"},
      {"../a/../b", "../b"},
      {"../../x", "../../x"},
      {"C:/../x", "C:/x"},
      {"C:/a/../x", "C:/x"},
      {"./a", "a"},
      {"a/..", "a/.."},  // only components followed by "/" are resolved
      {"/", "/"},
      {"", ""},
      {"caf\xC3\xA9//x", "caf\xC3\xA9/x"},
      {"a/\xCC\x81/b", "a/\xCC\x81/b"},  // "/" + combining mark is one cluster, kept
  };
  for (const auto& [input, expected] : cases) {
    EXPECT_EQ(normalized_path_text(input), expected) << input;
  }
}

TEST(PathText, PathFromUri) {
  const Case cases[] = {
      {"file:///C:/x/y.sysml", "C:/x/y.sysml"},
      {"file:///c%3A/x", "c%3A/x"},
      {"file:/x", "/x"},
      {"file://server/share/x", "server/share/x"},
      {"/C:/x", "C:/x"},
      {"untitled:Untitled-1", "untitled:Untitled-1"},
      {"file:///home/u/a%20b", "/home/u/a%20b"},
  };
  for (const auto& [input, expected] : cases) {
    EXPECT_EQ(path_from_uri(input), expected) << input;
  }
}

TEST(PathText, UriFromPath) {
  struct UriCase {
    std::string_view path;
    std::uint32_t flags;
    std::string_view expected;
  };
  const UriCase cases[] = {
      {"c:/My Models/a.sysml", 0, "file:///C:/My%20Models/a.sysml"},
      {"c:/My Models/a.sysml", uri_space_as_plus, "file:///C:/My+Models/a.sysml"},
      {"/home/u/a b", 0, "file:///home/u/a%20b"},
      {"models/a.sysml", 0, "file:models/a.sysml"},
      {"/x/\xC3\xA9", 0, "file:///x/%C3%A9"},
      {"/x/\xC3\xA9", uri_lower_case_hex, "file:///x/%c3%a9"},
      {"C:\\x\\..\\y", 0, "file:///C:/y"},
      {"/../x", 0, "file:///x"},
      {"/a/b:c#d?e", 0, "file:///a/b%3Ac%23d%3Fe"},
      {"a/../b", 0, "file:b"},
      {"//server/share/x", 0, "file:///server/share/x"},
  };
  for (const auto& [path, flags, expected] : cases) {
    EXPECT_EQ(uri_from_path(path, flags).buffer(), expected) << path;
  }
}

TEST(PathText, UriRoundTripsThroughDecoding) {
  for (std::string_view path : {"/home/u/My Models/a.sysml", "C:/x/\xC3\xA9t\xC3\xA9.kerml", "/a/50%/b"}) {
    const auto uri = uri_from_path(path);
    EXPECT_EQ(uri.path(), std::string(path[0] == '/' ? "" : "/") + std::string(path)) << uri.buffer();
  }
}

TEST(PathText, Helpers) {
  EXPECT_TRUE(has_drive_letter("c:"));
  EXPECT_FALSE(has_drive_letter("1:/x"));
  EXPECT_FALSE(has_drive_letter("c"));
  EXPECT_EQ(path_from_utf8("c:/x").native(), "C:/x");
  EXPECT_EQ(path_from_utf8("abc:/x").native(), "abc:/x");

  std::string text = "dir";
  append_component(text, "name");
  EXPECT_EQ(text, "dir/name");
  text = "dir/";
  append_component(text, "name");
  EXPECT_EQ(text, "dir/name");

  EXPECT_EQ(sibling_text("/p/a.sysml", "b.sysml"), "/p/b.sysml");
  EXPECT_EQ(sibling_text("/p/a.sysml", "/q/b.sysml"), "/q/b.sysml");
  EXPECT_EQ(sibling_text("a.sysml", "b.sysml"), "b.sysml");
}

}  // namespace
}  // namespace radude::fs
