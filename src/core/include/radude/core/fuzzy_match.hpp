#pragma once
// Fuzzy matching of typed text against candidate names: abbreviations that
// follow the candidate's word starts ("fm" for "FeatureMembership"), with an
// optional number of mistyped characters skipped. ASCII letters compare
// without regard to case; everything else compares as bytes.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace radude {

struct FuzzyMatch {
  std::uint64_t covered = 0;  // characters of the typed text accounted for, skipped ones included
  std::uint64_t skips = 0;    // characters skipped as typing errors
  std::uint64_t prefix = 0;   // characters matched before any skip
  friend bool operator==(const FuzzyMatch&, const FuzzyMatch&) = default;
};

FuzzyMatch fuzzy_match(std::string_view typed, std::string_view candidate, std::uint64_t allowed_skips) noexcept;

// 2: fully covered without skips; 1: fully covered with skips; 0: otherwise.
int fuzzy_match_quality(std::string_view typed, const FuzzyMatch& match) noexcept;
int fuzzy_match_quality(std::string_view typed, std::string_view candidate, std::uint64_t allowed_skips) noexcept;

struct BestFuzzyMatch {
  std::string_view candidate;
  FuzzyMatch match;
  std::size_t index = 0;
};

// The candidate covering most of the typed text, then with fewest skips,
// then with the longest prefix; the earlier one among equals.
BestFuzzyMatch best_fuzzy_match(std::string_view typed, std::span<const std::string_view> candidates,
                                std::uint64_t allowed_skips) noexcept;

}  // namespace radude
