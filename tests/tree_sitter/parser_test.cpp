#include <radude/tree_sitter/parser.hpp>

#include <json_grammar.hpp>
#include <tree_sitter/parser.h>

#include <gtest/gtest.h>
#include <gsl/narrow>

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>

using namespace tree_sitter;

namespace {

// A copy of the JSON grammar record claiming another ABI version. The JSON
// grammar is an ABI 14 record, which ends where the fields of ABI 15 begin.
struct FakeAbiGrammar {
  explicit FakeAbiGrammar(uint32_t version) : record{} {
    std::memcpy(&record, tree_sitter_json(), offsetof(TSLanguage, name));
    record.abi_version = version;
  }
  TSLanguage record;
};

TEST(Parser, ParsesOnlyWithAGrammar) {
  Parser parser;
  EXPECT_FALSE(parser.language());
  EXPECT_FALSE(parser.parse_string("[1]"));
  ASSERT_TRUE(parser.set_language(tree_sitter_json()));
  ASSERT_TRUE(parser.language());
  EXPECT_EQ(parser.language()->get(), tree_sitter_json());
  auto empty = parser.parse_string("");
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->root_node().end_byte(), 0u);
  auto tree = parser.parse_string("[1, 2]");
  ASSERT_TRUE(tree);
  EXPECT_FALSE(tree->root_node().has_error());
}

TEST(Parser, AcceptsAbiVersionsThirteenToFifteen) {
  for (uint32_t version : {12u, 13u, 14u, 15u, 16u}) {
    SCOPED_TRACE(version);
    FakeAbiGrammar grammar(version);
    Parser parser;
    bool accepted = version >= 13 && version <= 15;
    EXPECT_EQ(parser.set_language(&grammar.record), accepted);
    EXPECT_EQ(parser.language().has_value(), accepted);
  }
}

TEST(Parser, IncrementalParseReusesTheEditedTree) {
  std::string text = "[1, 2, 3]";
  Parser parser;
  parser.set_language(tree_sitter_json());
  Tree old_tree = *parser.parse_string(text);
  text.insert(4, "42, ");  // [1, 42, 2, 3]
  old_tree.edit(TSInputEdit{4, 4, 8, {0, 4}, {0, 4}, {0, 8}});
  Tree incremental = *parser.parse_string(text, &old_tree);
  Tree fresh = *parser.parse_string(text);
  auto a = incremental.root_node().string();
  auto b = fresh.root_node().string();
  EXPECT_EQ(std::string(a.data(), a.size()), std::string(b.data(), b.size()));
  EXPECT_EQ(incremental.root_node().child(0)->named_child_count(), 4u);
}

TEST(Parser, LoggerIsFreedOnceAndSkipsEmptyMessages) {
  auto witness = std::make_shared<int>(0);
  std::vector<std::string> messages;
  {
    Parser parser;
    parser.set_language(tree_sitter_json());
    parser.set_logger(std::make_unique<Parser::LogFunction>(
        [witness, &messages](TSLogType, std::string_view m) { messages.emplace_back(m); }));
    EXPECT_EQ(witness.use_count(), 2);
    TSLogger logger = parser.logger();
    ASSERT_NE(logger.log, nullptr);
    logger.log(logger.payload, TSLogTypeParse, "");
    EXPECT_TRUE(messages.empty());
    logger.log(logger.payload, TSLogTypeParse, "hello");
    EXPECT_EQ(messages, std::vector<std::string>{"hello"});
    parser.parse_string("[]");
    EXPECT_GT(messages.size(), 1u);

    Parser moved = std::move(parser);  // the moved-from parser releases nothing
    EXPECT_EQ(parser.get(), nullptr);
    EXPECT_EQ(witness.use_count(), 2);
  }
  EXPECT_EQ(witness.use_count(), 1);

  Parser parser;
  parser.set_logger(std::make_unique<Parser::LogFunction>([witness](TSLogType, std::string_view) {}));
  EXPECT_EQ(witness.use_count(), 2);
  parser.set_logger(nullptr);  // replacing frees the old one
  EXPECT_EQ(witness.use_count(), 1);
  EXPECT_EQ(parser.logger().log, nullptr);
}

}  // namespace

namespace {

// Lengths of 2^32 bytes or more are refused before the runtime sees them;
// the views below are never read.
TEST(Narrowing, LongTextsThrowBeforeReachingTheRuntime) {
  const std::string_view huge("x", uint64_t{1} << 32);
  Parser parser;
  parser.set_language(tree_sitter_json());
  EXPECT_THROW(parser.parse_string(huge), gsl::narrowing_error);
  EXPECT_THROW(parser.parse_string_encoding(huge, TSInputEncodingUTF8), gsl::narrowing_error);
  LanguageRef lang(tree_sitter_json());
  EXPECT_THROW(lang.symbol_for_name(huge, true), gsl::narrowing_error);
  EXPECT_THROW(lang.field_id_for_name(huge), gsl::narrowing_error);
  Tree tree = *parser.parse_string("{}");
  EXPECT_THROW(tree.root_node().child_by_field_name(huge), gsl::narrowing_error);
}

}  // namespace
