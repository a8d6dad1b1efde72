// Data model of the grammar compiler: the grammar as read from grammar.json,
// and the prepared lexical and syntax grammars the table builders work on.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <ranges>
#include <stdexcept>
#include <string>
#include <vector>

namespace grammargen {

// A failure the user must fix in the grammar; the message names the rule.
struct GrammarError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A precedence value: a number, or a name declared in `precedences`.
struct Precedence {
  bool is_name = false;
  int value = 0;
  std::string name;
  bool operator==(const Precedence &) const = default;
  auto operator<=>(const Precedence &) const = default;
  bool is_none() const { return !is_name && value == 0; }
};

// How a rule's precedence resolves a conflict with a shift of equal
// precedence: no preference, reduce first (left), or shift first (right).
enum class Assoc { None, Left, Right };

// One node of a grammar rule tree, as in grammar.json.
struct Rule {
  enum Kind {
    Blank, String, Pattern, Symbol, Seq, Choice, Repeat, Repeat1, Field, Alias,
    Token, ImmediateToken, Prec, PrecLeft, PrecRight, PrecDynamic, Reserved
  };
  Kind kind = Blank;
  std::string value;  // string/pattern text, symbol/field/alias name, reserved context
  std::string flags;  // pattern flags
  bool named = false; // alias
  Precedence prec;
  std::vector<Rule> members;  // seq/choice members, or the single content
  const Rule &content() const { return members.at(0); }
  // A canonical text form, used to identify equal tokens.
  std::string key() const;
};

struct InputGrammar {
  std::string name;
  std::string word;
  std::vector<std::pair<std::string, Rule>> rules;
  std::vector<Rule> extras;
  std::vector<std::vector<std::string>> conflicts;
  std::vector<std::vector<Rule>> precedences;  // entries are String or Symbol rules
  std::vector<std::string> inline_rules;
  std::vector<std::string> supertypes;
  std::vector<std::pair<std::string, std::vector<Rule>>> reserved;
  bool has_externals = false;
};

InputGrammar read_grammar_json(const std::string &text);

// ---- Prepared grammar -------------------------------------------------------

// A grammar symbol: 0 is end of input, then the terminals, then the
// non-terminals. A strong id, so that a symbol never mixes with a state
// number, a production index or a count; `index()` is its row in the
// per-symbol tables.
struct Symbol {
  uint16_t value = 0;
  constexpr Symbol() = default;
  constexpr explicit Symbol(size_t v) : value(static_cast<uint16_t>(v)) {}
  constexpr size_t index() const { return value; }
  friend constexpr bool operator==(Symbol, Symbol) = default;
  friend constexpr auto operator<=>(Symbol, Symbol) = default;
};
constexpr Symbol kEndSymbol{};

// The symbols with ids [first, end), in order.
inline auto symbols(size_t first, size_t end) {
  return std::views::iota(first, end) | std::views::transform([](size_t i) { return Symbol(i); });
}

enum class VarKind { Named, Hidden, Anonymous, Auxiliary };

struct LexicalVariable {
  std::string name;
  VarKind kind = VarKind::Named;
  Rule rule;             // the token's content (Token wrappers removed)
  int precedence = 0;    // lexical precedence of the whole token
  bool is_string = false;
  bool immediate = false;
};

struct Step {
  Symbol symbol{};
  std::string alias;  // empty: none
  bool alias_named = false;
  std::string field;  // empty: none
  Precedence prec;
  Assoc assoc = Assoc::None;
  int reserved_set = 0;
  bool operator==(const Step &) const = default;
  static Step of(Symbol s) {
    Step st;
    st.symbol = s;
    return st;
  }
};

struct Production {
  Symbol lhs{};
  std::vector<Step> steps;
  int dynamic_precedence = 0;
};

struct SyntaxVariable {
  std::string name;
  VarKind kind = VarKind::Named;
  std::string origin;  // for auxiliary repeats: the rule they came from
  bool supertype = false;
};

struct PreparedGrammar {
  std::string name;
  // Symbols [0, token_count) are terminals (0 is end of input); the rest are
  // non-terminals, in `syntax_variables` order.
  std::vector<LexicalVariable> tokens;  // index = symbol (entry 0 is "end")
  std::vector<SyntaxVariable> variables;
  std::vector<Production> productions;
  std::vector<std::vector<int>> productions_of;  // by non-terminal index
  std::vector<Rule> separators;           // extras that are plain patterns/strings
  std::vector<Symbol> extra_symbols;      // extras that are symbols
  std::optional<Symbol> word_token;
  std::vector<Symbol> keywords;           // string tokens lexed through the word token
  std::vector<std::vector<Symbol>> expected_conflicts;  // sorted symbol sets
  std::vector<std::vector<Precedence>> precedence_orders;
  std::vector<std::pair<std::string, std::vector<Symbol>>> reserved_sets;  // [0] is "global"
  std::vector<Symbol> supertypes;

  size_t token_count() const { return tokens.size(); }
  size_t symbol_count() const { return tokens.size() + variables.size(); }
  bool is_terminal(Symbol s) const { return s.index() < tokens.size(); }
  Symbol nonterminal(size_t index) const { return Symbol(tokens.size() + index); }
  // The non-terminal's row in `variables` and `productions_of`.
  size_t variable_index(Symbol s) const { return s.index() - tokens.size(); }
  const SyntaxVariable &variable(Symbol s) const { return variables.at(variable_index(s)); }
  std::string symbol_name(Symbol s) const;
  VarKind symbol_kind(Symbol s) const;
};

PreparedGrammar prepare_grammar(const InputGrammar &input);

}  // namespace grammargen
