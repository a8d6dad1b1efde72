#include <radude/tree_sitter/parser.hpp>
#include <radude/tree_sitter/query.hpp>

#include <json_grammar.hpp>
#include <tree_sitter/parser.h>

#include <gtest/gtest.h>
#include <gsl/narrow>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

using namespace tree_sitter;

namespace {

struct ErrorCase {
  std::string_view query;
  TSQueryError type;
  uint64_t row, column;
  std::string_view message;
};

TEST(Query, ErrorsAreLocatedAndExplained) {
  const ErrorCase cases[] = {
      // Unclosed pattern: syntax error at the end of the last line, caret one
      // past its last byte.
      {"(array\n  (number", TSQueryErrorSyntax, 1, 9, "  (number\n         ^"},
      // Error at column 0 of the third line.
      {"(number)\n(number)\n)", TSQueryErrorSyntax, 2, 0, ")\n^"},
      // Unknown node type: the name at the offset.
      {"(array (no_such-node1 x))", TSQueryErrorNodeType, 0, 8, "no_such-node1"},
      {"(pair nope: (string))", TSQueryErrorField, 0, 6, "nope"},
      {"((number) @n (#eq? @m 1))", TSQueryErrorCapture, 0, 20, "m"},
      // A carriage return before the newline stays part of the line.
      {"(number)\r\n)", TSQueryErrorSyntax, 1, 0, ")\n^"},
      {"", TSQueryErrorNone, 0, 0, ""},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.query);
    auto result = Query::create(tree_sitter_json(), c.query);
    if (c.type == TSQueryErrorNone) {
      EXPECT_TRUE(result.has_value());
      continue;
    }
    ASSERT_TRUE(result.has_error());
    const QueryError& e = result.error();
    EXPECT_EQ(e.type, c.type);
    EXPECT_EQ(e.row, c.row);
    EXPECT_EQ(e.column, c.column);
    EXPECT_EQ(e.message, c.message);
  }
}

TEST(Query, IncompatibleGrammarVersion) {
  // The JSON grammar is an ABI 14 record, which ends where ABI 15 fields begin.
  TSLanguage old{};
  std::memcpy(&old, tree_sitter_json(), offsetof(TSLanguage, name));
  old.abi_version = 12;
  auto result = Query::create(&old, "(number)");
  ASSERT_TRUE(result.has_error());
  EXPECT_EQ(result.error().type, TSQueryErrorLanguage);
  EXPECT_EQ(result.error().row, 0u);
  EXPECT_EQ(result.error().column, 0u);
  EXPECT_EQ(result.error().offset, 0u);
  EXPECT_EQ(result.error().message, "Incompatible language version 12. Expected minimum 13, maximum 15");
}

TEST(Query, MatchesAndCaptures) {
  std::string_view text = R"({"a": 1, "b": [2, "x"], "c": 3})";
  Parser parser;
  parser.set_language(tree_sitter_json());
  Tree tree = *parser.parse_string(text);
  auto query = Query::create(tree_sitter_json(), R"((pair key: (string) @key value: (number) @value)
(array (string) @in_array (#eq? @in_array "\"x\""))
)");
  ASSERT_TRUE(query.has_value()) << query.error().message;
  EXPECT_EQ(query->pattern_count(), 2u);
  EXPECT_EQ(query->capture_count(), 3u);
  EXPECT_EQ(query->capture_name_for_id(1), "value");
  EXPECT_EQ(query->start_byte_for_pattern(1), 49u);
  EXPECT_EQ(query->predicates_for_pattern(1).size(), 4u);  // #eq?, @in_array, "...", done
  EXPECT_EQ(query->string_value_for_id(query->predicates_for_pattern(1)[0].value_id), "eq?");

  QueryCursor cursor;
  cursor.exec(*query, tree.root_node());
  std::vector<std::string> found;
  while (auto match = cursor.next_match()) {
    std::string line = std::to_string(match->pattern_index) + ":";
    for (const TSQueryCapture& capture : match->captures)
      line += " " + std::string(query->capture_name_for_id(capture.index)) + "=" +
              std::string(Node(capture.node).text(text));
    found.push_back(line);
  }
  EXPECT_EQ(found, (std::vector<std::string>{"0: key=\"a\" value=1", "1: in_array=\"x\"", "0: key=\"c\" value=3"}));

  // Captures in document order; a byte range limits the matches.
  QueryCursor captures;
  EXPECT_FALSE(captures.set_byte_range(10, 5));
  EXPECT_TRUE(captures.set_byte_range(24, 0));
  captures.exec(*query, tree.root_node());
  std::vector<std::string> names;
  while (auto capture = captures.next_capture())
    names.emplace_back(query->capture_name_for_id(capture->captures[capture->capture_index].index));
  EXPECT_EQ(names, (std::vector<std::string>{"key", "value"}));
}

TEST(Query, ContainingRangesKeepOnlyMatchesInside) {
  std::string_view text = R"({"a": 1, "b": [2, "x"], "c": 3})";
  Parser parser;
  parser.set_language(tree_sitter_json());
  Tree tree = *parser.parse_string(text);
  auto query = Query::create(tree_sitter_json(), R"((pair key: (string) @key value: (number) @value)
(array (string) @in_array)
)");
  ASSERT_TRUE(query.has_value()) << query.error().message;
  const auto matches = [&](auto&& limit) {
    QueryCursor cursor;
    limit(cursor);
    cursor.exec(*query, tree.root_node());
    std::vector<std::string> found;
    while (auto match = cursor.next_match()) found.emplace_back(Node(match->captures[0].node).text(text));
    return found;
  };
  // Bytes 3-30: the first pair's value lies inside, its key does not.
  EXPECT_EQ(matches([](QueryCursor& c) { EXPECT_TRUE(c.set_byte_range(3, 30)); }),
            (std::vector<std::string>{"\"a\"", "\"x\"", "\"c\""}));
  EXPECT_EQ(matches([](QueryCursor& c) { EXPECT_TRUE(c.set_containing_byte_range(3, 30)); }),
            (std::vector<std::string>{"\"x\"", "\"c\""}));
  EXPECT_EQ(matches([](QueryCursor& c) { EXPECT_TRUE(c.set_containing_byte_range(3, 29)); }),
            (std::vector<std::string>{"\"x\""}));
  EXPECT_EQ(matches([](QueryCursor& c) { EXPECT_TRUE(c.set_containing_point_range({0, 3}, {0, 0})); }),
            (std::vector<std::string>{"\"x\"", "\"c\""}))
      << "an end of 0 runs to the end of the text";
  EXPECT_EQ(matches([](QueryCursor& c) {
              EXPECT_FALSE(c.set_containing_byte_range(10, 5));
              EXPECT_FALSE(c.set_containing_point_range({1, 0}, {0, 5}));
            }),
            (std::vector<std::string>{"\"a\"", "\"x\"", "\"c\""}))
      << "a refused range leaves the cursor unlimited";

  // Captures: a match partly outside the range gives none of its captures.
  QueryCursor captures;
  ASSERT_TRUE(captures.set_containing_byte_range(3, 0));
  captures.exec(*query, tree.root_node());
  std::vector<std::string> names;
  while (auto capture = captures.next_capture())
    names.emplace_back(query->capture_name_for_id(capture->captures[capture->capture_index].index));
  EXPECT_EQ(names, (std::vector<std::string>{"in_array", "key", "value"}));
}

}  // namespace

namespace {
TEST(Query, LongQueryTextThrows) {
  EXPECT_THROW((void)Query::create(tree_sitter_json(), std::string_view("(", uint64_t{1} << 32)), gsl::narrowing_error);
}
}  // namespace
