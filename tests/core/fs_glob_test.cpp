#include "radude/core/fs/glob.hpp"
#include "radude/core/fs/append_to_buffer.hpp"
#include "radude/core/fs/pattern_matcher.hpp"

#include <boost/container/throw_exception.hpp>
#include <boost/url/url.hpp>
#include <gtest/gtest.h>

#include <cstdlib>

namespace radude::fs {
namespace {

GlobPattern glob(std::string_view text, bool case_insensitive = true) {
  auto parsed = parse_path_pattern(text, case_insensitive);
  EXPECT_TRUE(parsed.has_value()) << text << ": " << (parsed ? "" : parsed.error());
  return std::get<GlobPattern>(*parsed);
}

constexpr MatchOptions both{true, true};

TEST(GlobPattern, PlainPathsAreNotCompiled) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"a,b", "a,b"}, {"models/x.sysml", "models/x.sysml"}, {"\\*.sysml", "*.sysml"}, {"./m/x", "m/x"}};
  for (const auto& [text, path] : cases) {
    auto parsed = parse_path_pattern(text, true);
    ASSERT_TRUE(parsed.has_value());
    ASSERT_TRUE(std::holds_alternative<std::filesystem::path>(*parsed)) << text;
    EXPECT_EQ(std::get<std::filesystem::path>(*parsed).native(), path);
  }
}

TEST(GlobPattern, Translation) {
  struct Case {
    std::string_view text, base, regex, directory_regex;
  };
  const Case cases[] = {
      {"*.sysml", "", "[^./][^/]*\\.sysml", ""},
      {"src/*.sysml", "src/", "[^./][^/]*\\.sysml", ""},
      {"src/**/*.sysml", "src/", "([^./][^/]*(/[^./][^/]*)*/?)?[^/]*\\.sysml",
       "(([^./][^/]*(|$)(/[^./][^/]*)*|$)(/?)?|$)"},
      {"*", "", "[^./][^/]*/?", ""},
      {"**", "", "[^./][^/]*/?", ""},
      {"models/{a,b}/*.sysml", "models/", "(a|b)/[^./][^/]*\\.sysml", "((a|b)|$)"},
      {"docs/*.{sysml,kerml}", "docs/", "[^./][^/]*\\.(sysml|kerml)", ""},
      {"a/*/b/*.sysml", "a/", "[^./][^/]*/b/[^./][^/]*\\.sysml", "([^./][^/]*|$)(/b|$)"},
      {"x/[]a]*.k", "x/", "[\\]a][^/]*\\.k", ""},
      {"[a", "", "\\[a", ""},
      {"lib/[!_]*.sysml", "lib/", "[^_][^/]*\\.sysml", ""},
      {"lib/[^_]?.sysml", "lib/", "[^_][^/]\\.sysml", ""},
      {"a{b", "", "a\\{b", ""},
      {"a}b]c,d", "", "a\\}b\\]c,d", ""},
      {"f\\*x(1)+ y?", "", "f\\*x\\(1\\)\\+\\ y[^/]", ""},
      {"./m/*.sysml", "m/", "[^./][^/]*\\.sysml", ""},
      {"../m/*.sysml", "../m/", "[^./][^/]*\\.sysml", ""},
      {"a\\ b/*.k", "a b/", "[^./][^/]*\\.k", ""},
  };
  for (const auto& c : cases) {
    const GlobPattern pattern = glob(c.text);
    EXPECT_EQ(pattern.base_text(), c.base) << c.text;
    EXPECT_EQ(pattern.regex_text(), c.regex) << c.text;
    EXPECT_EQ(pattern.directory_regex_text(), c.directory_regex) << c.text;
    EXPECT_EQ(pattern.base().has_value(), !c.base.empty()) << c.text;
  }
  EXPECT_TRUE(glob("src/**/*.sysml").is_recursive());
  EXPECT_FALSE(glob("src/**").is_recursive());
  EXPECT_FALSE(glob("src/*/*.sysml").is_recursive());
}

TEST(GlobPattern, HomeDirectoryBase) {
  const char* saved = std::getenv("HOME");
  const std::string old = saved ? saved : "";
  setenv("HOME", "/home//u", 1);
  EXPECT_EQ(glob("~/m/*.sysml").base_text(), "/home/u/m/");
  if (saved) setenv("HOME", old.c_str(), 1);
}

TEST(GlobPattern, Matching) {
  struct Case {
    std::string_view pattern, text;
    MatchOptions options;
    bool expected;
  };
  const Case cases[] = {
      {"*.sysml", "a.sysml", both, true},
      {"*.sysml", ".sysml", both, false},
      {"*.sysml", ".hidden.sysml", both, false},
      {"*.sysml", "dir/a.sysml", both, false},
      {"*.sysml", "dir/a.sysml", {}, true},  // unanchored: after a "/"
      {"src/**/*.sysml", "src/a.sysml", both, true},
      {"src/**/*.sysml", "src/x/y/a.sysml", both, true},
      {"src/**/*.sysml", "src/.git/a.sysml", both, false},
      {"src/**/*.sysml", "SRC/x/A.SYSML", both, true},  // case-insensitive
      {"**", "a", both, true},
      {"**", "a/b", both, false},
      {"*", "a/", both, true},  // a trailing wildcard accepts one trailing "/"
      {"src/*.sysml", "C:/work/src/a.sysml", {}, true},
      {"src/*.sysml", "C:/work/xsrc/a.sysml", {}, false},
      {"src/*.sysml", "C:/work/src/a.sysml", {true, false}, false},
      {"src/*", "src/a/b.sysml", {true, false}, true},  // a matched directory holds its files
      {"src/*", "src/a/b.sysml", both, false},
      {"models/{a,b}/*.sysml", "models/b/x.sysml", both, true},
      {"models/{a,b}/*.sysml", "models/c/x.sysml", both, false},
      {"lib/[!_]*.sysml", "lib/_x.sysml", both, false},
      {"lib/[!_]*.sysml", "lib/x.sysml", both, true},
      {"/abs/*.k", "/other/abs/a.k", {}, false},  // absolute bases are never searched for
      {"C:/p/*.k", "c:/p/a.k", both, true},
      {"Mod\xC3\xA8les/*.sysml", "MOD\xC3\x88LES/a.sysml", both, true},  // caseless beyond ASCII
      {"x/Stra\xC3\x9F" "e/*.k", "y/x/STRASSE/a.k", {}, true},              // full case folding
  };
  for (const auto& c : cases) {
    EXPECT_EQ(glob(c.pattern).matches(c.text, c.options), c.expected) << c.pattern << " vs " << c.text;
  }
  EXPECT_FALSE(glob("src/*.sysml", false).matches("SRC/a.sysml", both));
}

TEST(GlobPattern, DirectoryMatching) {
  struct Case {
    std::string_view pattern, directory;
    bool expected;
  };
  const Case cases[] = {
      {"src/*.sysml", "src", true},  // on the way to the base
      {"src/*.sysml", "sr", false},
      {"src/*.sysml", "src/sub", false},
      {"a/*/b/*.sysml", "a/x", true},
      {"a/*/b/*.sysml", "a/x/b", true},
      {"a/*/b/*.sysml", "a/x/c", false},
      {"a/*/b/*.sysml", "a/.x", false},
      {"models/{a,b}/*.sysml", "models/a", true},
      {"models/{a,b}/*.sysml", "models/c", false},
      {"src/**/*.sysml", "src/x/y", true},
      {"deep/p/q/*.k", "deep/p", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(glob(c.pattern).matches_directory(c.directory, both), c.expected)
        << c.pattern << " vs " << c.directory;
  }
}

TEST(GlobPattern, Errors) {
  auto parsed = parse_path_pattern("m/\\q*.k", true);
  ASSERT_FALSE(parsed.has_value());
  EXPECT_TRUE(parsed.error().starts_with("Invalid glob pattern \"\\\\q*.k\":\n  ")) << parsed.error();

  const std::string deep(65, '{');
  EXPECT_NO_THROW((void)parse_path_pattern(std::string(64, '[') + std::string(64, ']'), true));
  EXPECT_THROW((void)parse_path_pattern(deep + std::string(65, '}'), true), boost::container::bad_alloc);
}

TEST(GlobPattern, EqualityAndFormatting) {
  const GlobPattern a = glob("src/*.k");
  EXPECT_EQ(a, glob("src/*.k", false));
  EXPECT_FALSE(a == glob("src/*.kerml"));
  EXPECT_EQ(fmt::format("{}", glob("a\"b/*.k")), "GlobPattern(\"a\\\"b/*.k\")");
}

TEST(PatternMatcher, FindsFirstEntry) {
  const PathPattern entries[] = {glob("docs/**"), std::filesystem::path("vendor"), std::filesystem::path("C:\\Work\\Src"),
                                 glob("**/*.kerml")};
  const PatternMatcher matcher(entries);
  ASSERT_EQ(matcher.entries().size(), 4u);
  EXPECT_EQ(std::get<std::string>(matcher.entries()[2]), "C:/Work/Src");

  auto index_of = [&](auto&& query) -> int {
    const auto found = matcher.find(query);
    return found ? static_cast<int>(&found->get() - matcher.entries().data()) : -1;
  };
  EXPECT_EQ(index_of(std::string_view("c:/work/src/a.sysml")), 2);
  EXPECT_EQ(index_of(std::string_view("C:/Work/Src")), 2);
  EXPECT_EQ(index_of(std::string_view("C:/Work/Src2/a.sysml")), -1);
  EXPECT_EQ(index_of(std::string_view("p/vendor/x.kerml")), 1); // list order decides
  EXPECT_EQ(index_of(std::string_view("docs/vendor/x")), 0);
  EXPECT_EQ(index_of(std::string_view("p/a.kerml")), 3);
  EXPECT_EQ(index_of(std::filesystem::path("c:/work/./src/x")), 2);
  EXPECT_EQ(PatternMatcher().find(std::string_view("x")), std::nullopt);
}

TEST(PatternMatcher, AnchoringAndUrls) {
  const PathPattern entries[] = {std::filesystem::path("build"), std::filesystem::path("C:/My Models")};
  const PatternMatcher loose(entries), anchored(entries, true);
  EXPECT_TRUE(loose.find(std::string_view("C:/p/build/x.sysml")));
  EXPECT_FALSE(anchored.find(std::string_view("C:/p/build/x.sysml")));
  EXPECT_TRUE(anchored.find(std::string_view("build/x.sysml")));
  EXPECT_FALSE(loose.find(std::string_view("C:/p/builds/x.sysml")));
  EXPECT_TRUE(loose.find(boost::urls::url("file:///C:/My%20Models/a.sysml")));
  EXPECT_FALSE(loose.find(boost::urls::url("file:///C:/My%20Modelsx/a.sysml")));

  const PathPattern unicode[] = {std::filesystem::path("C:/Stra\xC3\x9F" "e")};
  EXPECT_TRUE(PatternMatcher(unicode).find(std::string_view("c:/strasse/a.sysml")));
}

TEST(PatternMatcher, AppendToBufferModes) {
  for (const auto& [mode, expected] : {std::pair{1, "xy"}, std::pair{0, "abcxy"}}) {
    fmt::memory_buffer buffer;
    buffer.append(std::string_view("abc"));
    radude::detail::append_to_buffer_t token(buffer, mode);
    char* out = token.prepare(2);
    out[0] = 'x';
    out[1] = 'y';
    EXPECT_EQ(token.result(), &buffer);
    EXPECT_EQ(fmt::to_string(buffer), expected);
  }
}

}  // namespace
}  // namespace radude::fs
