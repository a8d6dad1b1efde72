// The vocabulary that the two language records carry: names, token, keyword, punctuation, field and node-type counts, word token,
// and the absence of an external scanner and of supertypes.

#include "grammar_test_support.hpp"

#include <tree_sitter/parser.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <cctype>
#include <set>
#include <string>

namespace radude::grammar_tests {
namespace {

struct Vocabulary {
  uint32_t tokens = 0;  // including the end-of-input symbol
  uint32_t keywords = 0;
  uint32_t punctuation = 0;
  uint32_t named_tokens = 0;
  uint32_t visible_named_nodes = 0;
  uint32_t hidden_rules = 0;
  std::set<std::string> punctuation_names;
};

bool is_keyword_spelling(const std::string &name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

Vocabulary vocabulary(const TSLanguage *lang) {
  Vocabulary v;
  v.tokens = lang->token_count;
  for (TSSymbol s = 1; s < lang->token_count; ++s) {
    const TSSymbolMetadata &m = lang->symbol_metadata[s];
    std::string name = lang->symbol_names[s];
    if (m.named) {
      ++v.named_tokens;
    } else if (is_keyword_spelling(name)) {
      ++v.keywords;
    } else {
      ++v.punctuation;
      v.punctuation_names.insert(name);
    }
  }
  for (TSSymbol s = static_cast<TSSymbol>(lang->token_count); s < lang->symbol_count; ++s) {
    const TSSymbolMetadata &m = lang->symbol_metadata[s];
    if (m.visible && m.named) ++v.visible_named_nodes;
    if (!m.visible && m.named) ++v.hidden_rules;
  }
  return v;
}

struct Expected {
  Lang lang;
  const char *name;
  uint32_t tokens, keywords, punctuation, named_tokens, fields, visible_named_nodes, aliases;
};

void PrintTo(const Expected &e, std::ostream *os) { *os << e.name; }

class VocabularyTest : public testing::TestWithParam<Expected> {};

TEST_P(VocabularyTest, RecordCarriesTheSystemsVocabulary) {
  const Expected &e = GetParam();
  const TSLanguage *lang = language(e.lang);
  ASSERT_NE(lang, nullptr);
  EXPECT_EQ(lang, language(e.lang)) << "the record is one static object";

  EXPECT_STREQ(ts_language_name(lang), e.name);
  EXPECT_EQ(ts_language_abi_version(lang), 15u);
  const TSLanguageMetadata *version = ts_language_metadata(lang);
  ASSERT_NE(version, nullptr);
  EXPECT_EQ(version->major_version, 0);
  EXPECT_EQ(version->minor_version, 0);
  EXPECT_EQ(version->patch_version, 1);

  Vocabulary v = vocabulary(lang);
  EXPECT_EQ(v.tokens, e.tokens);
  EXPECT_EQ(v.keywords, e.keywords);
  EXPECT_EQ(v.punctuation, e.punctuation);
  EXPECT_EQ(v.named_tokens, e.named_tokens);
  EXPECT_EQ(lang->field_count, e.fields);
  EXPECT_EQ(v.visible_named_nodes, e.visible_named_nodes);
  EXPECT_EQ(lang->alias_count, e.aliases);
  EXPECT_EQ(lang->external_token_count, 0u);
  EXPECT_EQ(lang->supertype_count, 0u);
  EXPECT_STREQ(ts_language_symbol_name(lang, lang->keyword_capture_token), "NAME");

  const std::set<std::string> punctuation = {
      ";", "{", "}", ",", "::", "**", "*", "[", "]", ".", "?", "??", "+", "-", "|",
      "&", "==", "!=", "===", "!==", "<", ">", "<=", ">=", "..", "/", "%", "^", "~",
      "@", "@@", "#", "(", ")", ".?", "->", "=", ":=", ":>", "::>", "=>", ":>>", ":", "$"};
  EXPECT_EQ(v.punctuation_names, punctuation);

  for (const char *token : {"NAME", "DECIMAL_VALUE", "REAL_VALUE", "STRING_VALUE", "REGULAR_COMMENT",
                            "SINGLE_LINE_NOTE", "MULTILINE_NOTE"}) {
    TSSymbol s = ts_language_symbol_for_name(lang, token, static_cast<uint32_t>(strlen(token)), true);
    EXPECT_NE(s, 0) << token;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Grammars, VocabularyTest,
    testing::Values(Expected{Lang::kerml, "kerml", 155, 102, 44, 8, 45, 80, 6},
                    Expected{Lang::sysml, "sysml", 182, 129, 44, 8, 67, 142, 7}),
    [](const testing::TestParamInfo<Expected> &info) { return std::string(info.param.name); });

TEST(HiddenRulesTest, SysmlHasOneHiddenRulePerProductionOfTheNotation) {
  EXPECT_EQ(vocabulary(language(Lang::sysml)).hidden_rules, 469u);
}

TEST(KeywordsTest, EachLanguageReservesOnlyItsOwnKeywords) {
  auto has_keyword = [](Lang lang, const char *word) {
    return ts_language_symbol_for_name(language(lang), word, static_cast<uint32_t>(strlen(word)), false) != 0;
  };
  for (const char *word : {"part", "def", "action", "state", "ref", "constant"}) {
    EXPECT_TRUE(has_keyword(Lang::sysml, word)) << word;
    EXPECT_FALSE(has_keyword(Lang::kerml, word)) << word;
  }
  for (const char *word : {"class", "feature", "classifier", "const", "var", "type"}) {
    EXPECT_TRUE(has_keyword(Lang::kerml, word)) << word;
    EXPECT_FALSE(has_keyword(Lang::sysml, word)) << word;
  }
}

}  // namespace
}  // namespace radude::grammar_tests
