#include <radude/core/semantic_version.hpp>
#include <radude/core/version.hpp>

#include <vector>

#include <fmt/format.h>

#include <gtest/gtest.h>

namespace {

using radude::SemanticVersion;

SemanticVersion parsed(std::string_view text) {
  auto version = SemanticVersion::parse(text);
  EXPECT_TRUE(version.has_value()) << text << ": " << (version ? "" : version.error());
  return version ? *version : SemanticVersion{};
}

TEST(SemanticVersion, ParsesParts) {
  struct Case {
    std::string_view text;
    std::uint64_t major, minor, patch;
    std::string_view prerelease, build;
  };
  const Case cases[] = {
      {"1.2.3", 1, 2, 3, "", ""},
      {"01.02.03", 1, 2, 3, "", ""},
      {"18446744073709551615.0.0", 18446744073709551615ULL, 0, 0, "", ""},
      {"1.2.3-alpha.1+build.5", 1, 2, 3, "alpha.1", "build.5"},
      {"1.2.3+build-1", 1, 2, 3, "", "build-1"},
      {"1.2.3-", 1, 2, 3, "", ""},
      {"1.2.3+", 1, 2, 3, "", ""},
      {"1.2.3-0.x-y", 1, 2, 3, "0.x-y", ""},
  };
  for (const auto& c : cases) {
    const auto v = parsed(c.text);
    EXPECT_EQ(v.major, c.major) << c.text;
    EXPECT_EQ(v.minor, c.minor) << c.text;
    EXPECT_EQ(v.patch, c.patch) << c.text;
    EXPECT_EQ(v.prerelease.view(), c.prerelease) << c.text;
    EXPECT_EQ(v.build.view(), c.build) << c.text;
  }
}

TEST(SemanticVersion, ErrorMessages) {
  struct Case {
    std::string_view text, message;
  };
  const Case cases[] = {
      {"1.2", "Invalid argument: incomplete semantic version"},
      {"1", "Invalid argument: incomplete semantic version"},
      {"", "Invalid major part: \"\""},
      {"18446744073709551616.0.0", "Invalid major part: \"18446744073709551616\""},
      {"a.2.3", "Invalid major part: \"a\""},
      {"1..3", "Invalid minor part: \"\""},
      {"1.2.3.4", "Invalid patch part: \"3.4\""},
      {"1.2.", "Invalid patch part: \"\""},
      {"1.2.3-01", "Invalid prerelease: Unexpected numeric identifier with leading 0: \"01\""},
      {"1.2.3-a_b", "Invalid prerelease: Invalid identifier: \"a_b\""},
      {"1.2.3-alpha..1", "Invalid prerelease: Unexpected empty identifier in \"alpha..1\""},
      {"1.2.3-alpha.", "Invalid prerelease: Unexpected empty identifier in \"alpha.\""},
      {"1.0.0+001", "Invalid build metadata: Unexpected numeric identifier with leading 0: \"001\""},
      {"1.0.0-a+b\"c", "Invalid build metadata: Invalid identifier: \"b\\\"c\""},
  };
  for (const auto& c : cases) {
    const auto v = SemanticVersion::parse(c.text);
    ASSERT_FALSE(v.has_value()) << c.text;
    EXPECT_EQ(v.error(), c.message) << c.text;
  }
  EXPECT_TRUE(radude::Prerelease::create(std::string("ok.0")).has_value());
  EXPECT_EQ(radude::BuildMetadata::create(std::string_view("")).value().view(), "");
}

TEST(SemanticVersion, Precedence) {
  const std::vector<std::string_view> ascending = {
      "1.0.0-alpha", "1.0.0-alpha.1", "1.0.0-alpha.beta", "1.0.0-beta", "1.0.0-beta.2", "1.0.0-beta.11",
      "1.0.0-rc.1",  "1.0.0",         "1.0.9",            "1.0.10",     "1.1.0",        "2.0.0"};
  for (std::size_t i = 0; i + 1 < ascending.size(); ++i) {
    EXPECT_LT(parsed(ascending[i]), parsed(ascending[i + 1])) << ascending[i] << " < " << ascending[i + 1];
    EXPECT_GT(parsed(ascending[i + 1]), parsed(ascending[i]));
  }
  EXPECT_EQ(parsed("1.0.0+a"), parsed("1.0.0+b"));
  EXPECT_EQ(parsed("1.0.0-x.1"), parsed("1.0.0-x.1+b"));
  // Twenty digits do not fit in 64 bits: the identifier compares as text,
  // above any numeric identifier.
  EXPECT_GT(parsed("1.0.0-99999999999999999999"), parsed("1.0.0-18446744073709551615"));
  EXPECT_LT(parsed("1.0.0-10000000000000000000"), parsed("1.0.0-99999999999999999999"));
  EXPECT_LT(parsed("1.0.0-99999999999999999999"), parsed("1.0.0-a"));
  EXPECT_LT(parsed("1.0.0-a"), parsed("1.0.0-aa"));
  EXPECT_LT(parsed("1.0.0-B"), parsed("1.0.0-a"));
}

TEST(VersionInfo, EngineVersionAndBuildRecord) {
  const auto [major, minor, patch] = radude::version_triple();
  EXPECT_EQ(radude::version_string(),
            fmt::format("{}.{}.{} ({})", major, minor, patch, radude::version_sha()));
  EXPECT_EQ(radude::version_sha().size(), 40u);
  EXPECT_EQ(radude::version_sha().find_first_not_of("0123456789abcdef"), std::string_view::npos);

  const auto& engine = radude::engine_version();
  EXPECT_EQ(engine.build.view(), radude::version_sha());
  EXPECT_EQ(engine, parsed(fmt::format("{}.{}.{}+other", major, minor, patch)));
  EXPECT_GT(engine, parsed(fmt::format("{}.{}.{}-rc.1", major, minor, patch)));
  EXPECT_EQ(&engine, &radude::engine_version());

  const auto stamp = radude::build_timestamp();
  const auto date = radude::build_date();
  EXPECT_EQ(stamp.size(), 20u);
  EXPECT_EQ(fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}Z", date.year, date.month, date.day, date.hour,
                        date.minute, date.second),
            stamp);
}

}  // namespace
