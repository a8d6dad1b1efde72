#include <radude/tree_sitter/language.hpp>
#include <radude/tree_sitter/node.hpp>

#include <json_grammar.hpp>

#include <gtest/gtest.h>
#include <gsl/narrow>

#include <set>
#include <string>
#include <vector>

using namespace tree_sitter;

namespace {

LanguageRef json() { return LanguageRef(tree_sitter_json()); }

TEST(LanguageRef, SymbolLookupsReportAbsenceAsEmpty) {
  LanguageRef lang = json();
  EXPECT_EQ(lang.symbol_for_name("ERROR", true), error_symbol);
  EXPECT_EQ(lang.symbol_name(error_symbol), "ERROR");
  EXPECT_EQ(lang.symbol_name(error_repeat_symbol), "_ERROR");
  EXPECT_EQ(lang.symbol_type(error_symbol), TSSymbolTypeRegular);
  EXPECT_EQ(lang.symbol_type(error_repeat_symbol), TSSymbolTypeAuxiliary);
  EXPECT_FALSE(lang.symbol_name(Symbol(gsl::narrow<TSSymbol>(lang.symbol_count()))));
  EXPECT_FALSE(lang.symbol_for_name("no_such_symbol", true));
  // "object" is a named symbol, "{" an anonymous one: asking with the wrong
  // namedness finds nothing.
  auto object = lang.symbol_for_name("object", true);
  ASSERT_TRUE(object);
  EXPECT_EQ(lang.symbol_name(*object), "object");
  EXPECT_EQ(lang.symbol_type(*object), TSSymbolTypeRegular);
  EXPECT_FALSE(lang.symbol_for_name("object", false));
  auto brace = lang.symbol_for_name("{", false);
  ASSERT_TRUE(brace);
  EXPECT_EQ(lang.symbol_type(*brace), TSSymbolTypeAnonymous);
  EXPECT_FALSE(lang.symbol_for_name("{", true));
}

TEST(LanguageRef, FieldLookupsNeverAnswerZero) {
  LanguageRef lang = json();
  ASSERT_GT(lang.field_count(), 0u);
  EXPECT_FALSE(lang.field_name_for_id(FieldId(0)));
  EXPECT_FALSE(lang.field_name_for_id(FieldId(gsl::narrow<TSFieldId>(lang.field_count() + 1))));
  EXPECT_FALSE(lang.field_id_for_name("no_such_field"));
  for (std::string_view name : {"key", "value"}) {
    auto id = lang.field_id_for_name(name);
    ASSERT_TRUE(id) << name;
    EXPECT_NE(id->value, 0);
    EXPECT_EQ(lang.field_name_for_id(*id), name);
  }
}

TEST(LanguageRef, OlderGrammarsHaveNoNameOrMetadata) {
  LanguageRef lang = json();  // ABI 14
  EXPECT_EQ(lang.abi_version(), 14u);
  EXPECT_FALSE(lang.name());
  EXPECT_FALSE(lang.metadata());
  EXPECT_TRUE(lang.supertypes().empty());
  EXPECT_FALSE(lang.is_wasm());
}

TEST(LanguageRef, CopyAndMoveKeepOnePointer) {
  LanguageRef lang = json();
  LanguageRef copy = lang;
  EXPECT_EQ(copy.get(), lang.get());
  LanguageRef moved = std::move(copy);
  EXPECT_EQ(moved.get(), lang.get());
  EXPECT_EQ(copy.get(), nullptr);
  LanguageRef other;
  other = std::move(moved);  // swaps
  EXPECT_EQ(other.get(), lang.get());
  EXPECT_EQ(moved.get(), nullptr);
}

TEST(Lookahead, StateOutOfRangeGivesNothing) {
  LanguageRef lang = json();
  StateId past(gsl::narrow<TSStateId>(lang.state_count()));
  EXPECT_FALSE(lang.lookahead_iterator(past));
  auto symbols = radude::lookahead_symbols(lang, past);
  EXPECT_FALSE(symbols.current());
  int count = 0;
  for (auto s : symbols) {
    (void)s;
    ++count;
  }
  EXPECT_EQ(count, 0);
}

TEST(Lookahead, SymbolAndNameSequencesAgree) {
  LanguageRef lang = json();
  // State 1 is the parser's start state: a document may begin with a value.
  std::vector<std::string> names_from_symbols;
  for (Symbol s : radude::lookahead_symbols(lang, StateId(1)))
    names_from_symbols.emplace_back(*lang.symbol_name(s));
  std::vector<std::string> names;
  for (std::string_view n : radude::lookahead_symbol_names(lang, StateId(1))) names.emplace_back(n);
  EXPECT_EQ(names, names_from_symbols);
  std::set<std::string> set(names.begin(), names.end());
  EXPECT_TRUE(set.count("{")) << ::testing::PrintToString(names);
  EXPECT_TRUE(set.count("["));

  // The sequence made from an existing iterator takes it over.
  auto it = lang.lookahead_iterator(StateId(1));
  ASSERT_TRUE(it);
  auto seq = radude::lookahead_symbol_names(std::move(*it));
  EXPECT_EQ(it->get(), nullptr);
  ASSERT_TRUE(seq.current());
  EXPECT_EQ(*seq.current(), names.front());
}

TEST(Lookahead, IteratorResetChecksTheState) {
  LanguageRef lang = json();
  auto it = lang.lookahead_iterator(StateId(1));
  ASSERT_TRUE(it);
  EXPECT_FALSE(it->reset_state(StateId(gsl::narrow<TSStateId>(lang.state_count()))));
  EXPECT_TRUE(it->reset_state(StateId(2)));
  EXPECT_TRUE(it->reset(lang, StateId(1)));
  EXPECT_EQ(it->language(), lang.get());
}

TEST(StrongIds, HashAndCompareByValue) {
  EXPECT_EQ(std::hash<Symbol>{}(Symbol(7)), std::hash<Symbol>{}(Symbol(7)));
  EXPECT_NE(Symbol(7), Symbol(8));
  EXPECT_EQ(static_cast<TSFieldId>(FieldId(3)), 3);
  static_assert(!std::is_convertible_v<Symbol, FieldId>);
  static_assert(!std::is_convertible_v<TSSymbol, Symbol>);
}

}  // namespace
