// The lexer tables: one DFA start state per set of admissible tokens (the
// context-aware lexer), plus the keyword DFA run on the word token's text.
#pragma once

#include <map>
#include <vector>

#include "grammar.h"
#include "nfa.h"

namespace grammargen {

struct LexTransition {
  int32_t lo, hi;
  int target;
  bool skip;
};

struct LexState {
  int accept = -1;          // symbol accepted on reaching this state, or -1
  bool eof_accept = false;  // accepts end of input when the input is exhausted
  std::vector<LexTransition> transitions;  // sorted by lo, disjoint
};

struct LexTable {
  std::vector<LexState> states;
};

// Identity of a DFA state under construction.
struct DfaKey {
  std::vector<int> nfa;
  bool start_like;
  bool eof;
  int token_set = -1;  // states that may go back to a token set's start
  auto operator<=>(const DfaKey &) const = default;
};

class LexBuilder {
 public:
  LexBuilder(PreparedGrammar &grammar, const std::string &unicode_dir);

  // Finds the keywords (string tokens the word token matches) and checks
  // that no token matches the empty string.
  const std::vector<Symbol> &keywords() const { return keywords_; }
  bool is_keyword(Symbol s) const { return s.index() < is_keyword_.size() && is_keyword_[s.index()]; }
  // Whether token `a`, admitted beside `b`, may lex some of the text that
  // `b` would otherwise get. Where `a` only does so by going on past the
  // end of a `b` match, it matters only if the characters it goes on with
  // can start what may follow `b` (`following`, when given).
  bool steals(Symbol a, Symbol b, const CharSet *following = nullptr) const;
  CharSet first_chars(Symbol t) const;
  // Whether token `t` can match the empty string (allowed for tokens that
  // only fill a place inside a rule).
  bool matches_empty(Symbol t) const;
  CharSet separator_first_chars() const;
  bool steals_separator(Symbol a) const { return steals_separator_[a.index()]; }
  bool tokens_conflict(Symbol a, Symbol b) const { return steals(a, b) || steals(b, a); }

  // The start state for a set of admissible terminals (sorted); `end` in the
  // set means end of input is admissible.
  int start_state_for(const std::vector<Symbol> &valid);
  // The start states for the admissible terminals of every parse state, in
  // order; compatible sets share one.
  std::vector<int> start_states_for(const std::vector<std::vector<Symbol>> &valid_sets);
  int keyword_start();

  LexTable main_table;
  LexTable keyword_table;

 private:
  int build(LexTable &table, const std::vector<Symbol> &tokens, bool separators, bool eof);
  int choose_accept(const std::vector<int> &nfa_states) const;
  void compute_conflicts();

  PreparedGrammar &g_;
  Nfa nfa_;
  std::vector<Symbol> keywords_;
  std::vector<bool> is_keyword_;
  std::vector<std::vector<bool>> steals_;
  std::vector<bool> steals_separator_;
  std::map<std::pair<Symbol, Symbol>, CharSet> extends_;  // (longer, shorter) -> continuation chars
  std::map<std::vector<Symbol>, int> start_by_set_;
  std::map<std::pair<std::vector<Symbol>, bool>, int> start_by_tokens_;  // (lexed tokens, end of input)
  int keyword_start_ = -1;
  size_t token_sets_built_ = 0;
  std::vector<int> owner_of;  // NFA state -> token symbol (0 for the separator)
  std::map<DfaKey, int> main_ids_, keyword_ids_;
};

}  // namespace grammargen
