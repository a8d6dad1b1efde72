// Character sets and the token NFA built from string and pattern rules.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "grammar.h"

namespace grammargen {

constexpr int32_t kMaxCodePoint = 0x10FFFF;

// A set of code points as sorted, disjoint, non-adjacent closed ranges.
struct CharSet {
  std::vector<std::pair<int32_t, int32_t>> ranges;
  void add(int32_t lo, int32_t hi);
  void add(const CharSet &other);
  CharSet negated() const;
  bool empty() const { return ranges.empty(); }
  bool contains(int32_t c) const;
  void normalize();
};

struct NfaState {
  enum Kind { Chars, Split, Accept } kind = Split;
  CharSet chars;          // Chars: the set to advance on
  int next = -1;          // Chars: the state reached
  std::vector<int> eps;   // Split: epsilon successors
  int token = -1;         // Accept: the token symbol; -1 for the separator
};

// One NFA for all tokens of a grammar plus the separator (skipped extras).
struct Nfa {
  std::vector<NfaState> states;
  std::vector<int> token_start;  // by token symbol; -1 for none
  int separator_start = -1;

  // Adds the automaton of `rule` for `token`; returns its start state.
  int add_token(const Rule &rule, int token, const std::string &unicode_dir);
  // Epsilon closure of `seeds` (sorted, unique).
  std::vector<int> closure(const std::vector<int> &seeds) const;
  // Whether every string `token` matches is matched by `other` too.
  bool included_in(int token, int other) const;
};

std::vector<int32_t> decode_utf8(const std::string &s);

}  // namespace grammargen
