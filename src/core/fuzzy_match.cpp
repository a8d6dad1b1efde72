#include <radude/core/fuzzy_match.hpp>

namespace radude {
namespace {

char fold(char c) noexcept { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
bool same(char a, char b) noexcept { return fold(a) == fold(b); }
bool is_lower(char c) noexcept { return c >= 'a' && c <= 'z'; }
bool is_upper(char c) noexcept { return c >= 'A' && c <= 'Z'; }

bool begins_word(std::string_view candidate, std::size_t i) noexcept {
  if (i == 0) return false;
  const char p = candidate[i - 1], c = candidate[i];
  return (is_lower(p) && is_upper(c)) || (p == '_' && c != '_') || (p == '-' && c != '-');
}

}  // namespace

FuzzyMatch fuzzy_match(std::string_view typed, std::string_view candidate, std::uint64_t allowed_skips) noexcept {
  if (typed.empty()) return {};
  std::size_t t = 0;
  std::size_t end = 0;
  bool started = false;
  // Takes every later candidate character that continues the match.
  const auto scan = [&](std::size_t from) {
    for (std::size_t i = from; i < candidate.size() && t < typed.size(); ++i) {
      if (same(candidate[i], typed[t]) && (started || i == 0 || begins_word(candidate, i))) {
        ++t;
        started = true;
        end = i + 1;
      }
    }
  };
  scan(0);
  const std::size_t prefix = t;
  if (allowed_skips == 0 || t == typed.size()) return {t, 0, prefix};

  const std::size_t first_pass_end = end;
  std::uint64_t rounds = 0;
  while (rounds < allowed_skips && t < typed.size()) {
    ++t;  // skip one typed character
    ++rounds;
    if (end >= candidate.size() || t >= typed.size()) continue;
    const std::size_t compared = end;
    const bool equal = same(candidate[compared], typed[t]);
    started = equal || end > 0;
    if (equal) {
      ++t;
      ++end;
    }
    scan(compared + 1);
  }
  if (end == first_pass_end) return {prefix, 0, prefix};
  return {t, rounds, prefix};
}

int fuzzy_match_quality(std::string_view typed, const FuzzyMatch& match) noexcept {
  if (match.covered != typed.size()) return 0;
  return match.skips == 0 ? 2 : 1;
}

int fuzzy_match_quality(std::string_view typed, std::string_view candidate, std::uint64_t allowed_skips) noexcept {
  return fuzzy_match_quality(typed, fuzzy_match(typed, candidate, allowed_skips));
}

BestFuzzyMatch best_fuzzy_match(std::string_view typed, std::span<const std::string_view> candidates,
                                std::uint64_t allowed_skips) noexcept {
  if (candidates.empty()) return {};
  const auto perfect = [&](const FuzzyMatch& m) { return m.covered == typed.size() && m.skips == 0; };
  BestFuzzyMatch best{candidates[0], fuzzy_match(typed, candidates[0], allowed_skips), 0};
  if (perfect(best.match)) return best;
  for (std::size_t i = 1; i < candidates.size(); ++i) {
    const FuzzyMatch m = fuzzy_match(typed, candidates[i], allowed_skips);
    const bool better = m.covered > best.match.covered ||
                        (m.covered == best.match.covered &&
                         (m.skips < best.match.skips || (m.skips == best.match.skips && m.prefix > best.match.prefix)));
    if (!better) continue;
    best = {candidates[i], m, i};
    if (perfect(m)) return best;
  }
  return best;
}

}  // namespace radude
