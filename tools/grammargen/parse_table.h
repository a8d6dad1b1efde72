// The LR(1) parse table: states, their actions per terminal, gotos per
// non-terminal, and the lexer mode each state lexes with.
#pragma once

#include <map>
#include <vector>

#include "grammar.h"
#include "lex_table.h"

namespace grammargen {

// A parse state's number: a strong id, so that a state never mixes with a
// symbol, a production index or a lexer state; `index()` is its row in the
// state tables.
struct StateId {
  uint32_t value = 0;
  constexpr StateId() = default;
  constexpr explicit StateId(size_t v) : value(static_cast<uint32_t>(v)) {}
  constexpr size_t index() const { return value; }
  friend constexpr bool operator==(StateId, StateId) = default;
  friend constexpr auto operator<=>(StateId, StateId) = default;
};

struct ParseAction {
  enum Kind { Shift, ShiftExtra, Reduce, Accept, Recover } kind = Shift;
  StateId state{};        // shift target
  int production = -1;    // reduce: index into grammar.productions
  bool repetition = false;  // shift that continues a repetition (the reduce beside it wins)
  auto operator<=>(const ParseAction &) const = default;
};

struct ParseState {
  std::map<Symbol, std::vector<ParseAction>> actions;  // terminals
  std::map<Symbol, StateId> gotos;                      // non-terminals
  int lex_state = 0;
  int reserved_set = 0;
  int core = 0;  // states with equal item cores share this id
};

struct ParseTable {
  std::vector<ParseState> states;  // [0] error recovery, [1] start
  std::vector<std::vector<Symbol>> reserved_sets;  // [0] empty
};

ParseTable build_parse_table(const PreparedGrammar &grammar, LexBuilder &lexer);

}  // namespace grammargen
