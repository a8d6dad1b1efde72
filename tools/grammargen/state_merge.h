// The resolved parse states while they are merged, and the merging passes:
// exact merging, compatible merging within an item core, and skipping of
// states that only reduce one child to a hidden symbol. Merged states parse
// every valid input as the states they stand for.
#pragma once

#include <vector>

#include "grammar.h"
#include "lex_table.h"
#include "parse_table.h"

namespace grammargen {

// One state of the table while states are merged: its actions and gotos,
// the terminals it has actions on (in order), and its reserved-word context.
struct WorkState {
  ParseState parse;
  std::vector<Symbol> valid;
  int context = 0;
};

// The states being merged, indexed densely, and which of them is the start.
struct StateTable {
  std::vector<WorkState> states;
  StateId start{};
};

// The terminals a state has actions on, in order.
std::vector<Symbol> action_symbols(const ParseState &ps);
// Renumbers a state's shift targets and gotos: state i becomes number[i].
void retarget(ParseState &ps, const std::vector<int> &number);
// The states the start leads to, breadth first (each state's shift
// targets in terminal order, then its gotos), the start first.
std::vector<StateId> breadth_first(const StateTable &table);

class StateMerger {
 public:
  // `reduce_key` gives, by production, how the runtime sees its reduction
  // (equal keys reduce alike); `unit_production` marks the productions whose
  // reduction may be skipped.
  StateMerger(const PreparedGrammar &g, LexBuilder &lex, const std::vector<Production> &prods,
              const std::vector<int> &reduce_key, const std::vector<char> &unit_production);

  // Learns from the resolved states which token, admitted where it was
  // not, could take text from which. Runs once, before any merging.
  void learn_lexical_blocks(const StateTable &table);
  // Alternates exact and compatible merging until neither merges more (or
  // the round limit is reached).
  void merge_rounds(StateTable &table) const;
  // Skips states that only reduce one child to a hidden symbol and drops
  // the states nothing leads to any more; false when nothing changed.
  bool eliminate_unit_reductions(StateTable &table) const;

 private:
  bool merge_equivalent(StateTable &table) const;
  bool merge_compatible(StateTable &table) const;
  static void collapse(StateTable &table, const std::vector<int> &cls, size_t classes);
  static void drop_unreachable(StateTable &table);
  bool can_admit(Symbol t, const std::vector<Symbol> &valid) const;
  Symbol lexed_as(Symbol t) const;

  const PreparedGrammar &g_;
  LexBuilder &lex_;
  const std::vector<Production> &prods_;
  const std::vector<int> &reduce_key_;
  const std::vector<char> &unit_production_;
  size_t T_ = 0;
  std::vector<CharSet> following_first_;
  std::vector<bool> blocks_;  // [a * T + b]: admitting a may take text from b
};

}  // namespace grammargen
