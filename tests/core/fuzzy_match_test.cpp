#include <radude/core/fuzzy_match.hpp>

#include <array>
#include <string>

#include <gtest/gtest.h>

namespace {

using radude::FuzzyMatch;

TEST(FuzzyMatch, WordStartsCaseAndSkips) {
  struct Case {
    std::string typed, candidate;
    std::uint64_t skips;
    FuzzyMatch expected;
    int quality;
  };
  const Case cases[] = {
      {"fm", "FeatureMembership", 0, {2, 0, 2}, 2},
      {"mem", "FeatureMembership", 0, {3, 0, 3}, 2},
      {"em", "FeatureMembership", 0, {0, 0, 0}, 0},
      {"Feature", "feature", 0, {7, 0, 7}, 2},
      {"pakage", "package", 0, {6, 0, 6}, 2},
      {"pxckage", "package", 1, {7, 1, 1}, 1},
      {"pxckage", "package", 0, {1, 0, 1}, 0},
      {"", "anything", 0, {0, 0, 0}, 2},
      {"pb", "part_body", 0, {2, 0, 2}, 2},
      {"pb", "part-body", 0, {2, 0, 2}, 2},
      {"pb", "part__body", 0, {2, 0, 2}, 2},
      {"fM", "FEATURE", 0, {1, 0, 1}, 0},          // no lower-to-upper word start in all caps
      {"xyz", "package", 2, {0, 0, 0}, 0},         // skips that match nothing are discarded
      {"pzzkage", "package", 2, {7, 2, 1}, 1},     // two skips in a row
      {"pzzkage", "package", 1, {1, 0, 1}, 0},     // one skip is not enough: nothing moves
      {"packagex", "package", 1, {7, 0, 7}, 0},    // a skip past the candidate's end is discarded
  };
  for (const auto& c : cases) {
    const FuzzyMatch m = radude::fuzzy_match(c.typed, c.candidate, c.skips);
    EXPECT_EQ(m, c.expected) << c.typed << " / " << c.candidate << ": " << m.covered << "," << m.skips << ","
                             << m.prefix;
    EXPECT_EQ(radude::fuzzy_match_quality(c.typed, c.candidate, c.skips), c.quality) << c.typed;
  }
}

TEST(FuzzyMatch, BestCandidate) {
  const auto none = radude::best_fuzzy_match("abc", {}, 1);
  EXPECT_EQ(none.index, 0u);
  EXPECT_EQ(none.match, FuzzyMatch{});
  EXPECT_TRUE(none.candidate.empty());

  // The candidate without a skip wins whatever the order.
  const std::array<std::string_view, 3> forward = {"other", "pbckage", "package"};
  const std::array<std::string_view, 3> backward = {"package", "pbckage", "other"};
  const auto a = radude::best_fuzzy_match("pakage", forward, 1);
  const auto b = radude::best_fuzzy_match("pakage", backward, 1);
  EXPECT_EQ(a.candidate, "package");
  EXPECT_EQ(a.index, 2u);
  EXPECT_EQ(b.candidate, "package");
  EXPECT_EQ(b.index, 0u);

  // Among equals the earlier stays; a longer prefix wins a tie.
  const std::array<std::string_view, 3> ties = {"part", "port", "pxrt"};
  EXPECT_EQ(radude::best_fuzzy_match("pyrt", ties, 1).index, 0u);
  const std::array<std::string_view, 2> prefixes = {"pbrt", "pzbt"};
  const auto longer = radude::best_fuzzy_match("pzrt", prefixes, 1);
  EXPECT_EQ(longer.match.covered, 4u);
  EXPECT_EQ(longer.index, 1u);
}

}  // namespace
