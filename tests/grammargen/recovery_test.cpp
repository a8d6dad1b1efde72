// Error recovery on the tables the generator makes must always move on.
// Merging states can give a state reductions on a lookahead that no state
// further down accepts; with such a chain the runtime once reduced, failed
// and retried at one position without ever reading on. The inputs below
// made the SysML parser do that with looser merging: a string token spanning
// many lines, costly to skip, after a statement inside an action body.
#include <gtest/gtest.h>
#include <tree_sitter/api.h>

#include <chrono>
#include <string>

#include "radude/grammars/sysml.h"

namespace {

struct Budget {
  std::chrono::steady_clock::time_point deadline;
};

bool out_of_time(TSParseState *state) {
  auto *budget = static_cast<Budget *>(state->payload);
  return std::chrono::steady_clock::now() > budget->deadline;  // true cancels the parse
}

// Parses `text`, giving up after a generous time; an unfinished parse is a
// null tree.
TSTree *parse_within_budget(TSParser *parser, const std::string &text) {
  Budget budget{std::chrono::steady_clock::now() + std::chrono::seconds(20)};
  TSParseOptions options{&budget, out_of_time};
  TSInput input{};
  input.payload = const_cast<std::string *>(&text);
  input.encoding = TSInputEncodingUTF8;
  input.read = [](void *payload, uint32_t byte, TSPoint, uint32_t *read) -> const char * {
    const std::string &t = *static_cast<const std::string *>(payload);
    if (byte >= t.size()) {
      *read = 0;
      return "";
    }
    *read = static_cast<uint32_t>(t.size() - byte);
    return t.data() + byte;
  };
  return ts_parser_parse_with_options(parser, nullptr, input, options);
}

TEST(ErrorRecovery, LongStringAfterStatementFinishes) {
  const std::string inputs[] = {
      // Reduced from a mutated standard library file.
      "action {r;\"\n"
      "\n"
      "\n"
      "The subperformances of this Action that are Actions. \n"
      "\t\t\t */\n"
      "\t\t\n"
      "\t\t\tref occurrence :>> Action::this, actions::this, subperformances::this = (that as Action).this {\n"
      "\t\t\t\tdoc\n"
      "\t\t\t\t/*\n"
      "\t\t\t\t * T\"",
      // The same shape: a string token too costly to skip (it spans many
      // lines) where the statement before it would be reduced.
      "action {r;\"" + std::string(20, '\n') + "\"",
  };
  TSParser *parser = ts_parser_new();
  ASSERT_TRUE(ts_parser_set_language(parser, tree_sitter_sysml()));
  for (const std::string &text : inputs) {
    TSTree *tree = parse_within_budget(parser, text);
    ASSERT_NE(tree, nullptr) << "parse did not finish: " << text;
    TSNode root = ts_tree_root_node(tree);
    EXPECT_TRUE(ts_node_has_error(root)) << text;
    EXPECT_EQ(ts_node_end_byte(root), text.size()) << text;
    ts_tree_delete(tree);
    ts_parser_reset(parser);
  }
  ts_parser_delete(parser);
}

}  // namespace
