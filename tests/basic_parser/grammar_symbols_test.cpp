#include "radude/basic_parser/language_tables.hpp"

#include <gtest/gtest.h>

extern "C" const TSLanguage* tree_sitter_json();

namespace radude {
namespace {

TEST(GrammarSymbols, SpecialSymbolsFallBackToZeroOrTheErrorSymbol) {
    tree_sitter::LanguageRef json(tree_sitter_json());
    auto found = grammar_special_symbols(json, {"comment", "comment", "{", "comment"});
    EXPECT_NE(found.single_line_note().value, 0);
    EXPECT_NE(found.opening_brace().value, 0);
    EXPECT_EQ(found.error_token().value, found.single_line_note().value);

    auto missing = grammar_special_symbols(json, {"comment", "comment", "<<", "UNEXPECTED"});
    EXPECT_EQ(missing.opening_brace().value, 0) << "a missing token gives 0";
    EXPECT_EQ(missing.error_token().value, 0xFFFF) << "a missing error token gives the error symbol";
    EXPECT_EQ(grammar_special_symbols(json, {"comment", "comment", "{", std::nullopt}).error_token().value, 0xFFFF);
}

TEST(GrammarSymbols, KeywordsAreWordLikeLiteralTokensOnly) {
    // JSON's literal tokens are punctuation, and true, false and null are
    // named rules: it has no keywords.
    EXPECT_TRUE(grammar_keywords(tree_sitter::LanguageRef(tree_sitter_json())).empty());
}

} // namespace
} // namespace radude
