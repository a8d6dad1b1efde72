// After a one-character edit, the parser must take almost every token of a
// large file from the old tree instead of reading it again: the parse tables
// give states that lex alike the same lexer mode, which is what lets the
// runtime reuse a token (and the members it begins) in another state.

#include "grammar_test_support.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace radude::grammar_tests {
namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct ReuseCase {
  Lang lang;
  const char *file;  // under the standard library
};

void PrintTo(const ReuseCase &c, std::ostream *os) { *os << lang_name(c.lang) << ": " << c.file; }

class IncrementalReuseTest : public testing::TestWithParam<ReuseCase> {};

TEST_P(IncrementalReuseTest, OneCharacterEditReadsOnlyTokensNearIt) {
  const ReuseCase &c = GetParam();
  std::string text = read_file(fs::path(RADUDE_SHARED_DIR) / "stdlib/sysml.library" / c.file);
  ASSERT_FALSE(text.empty()) << c.file;
  auto parser = make_parser(c.lang);
  TreePtr tree = parse(parser.get(), text);
  ASSERT_FALSE(ts_node_has_error(ts_tree_root_node(tree.get())));

  // A blank at the start of the middle line.
  uint32_t lines = 0;
  for (char ch : text) lines += ch == '\n';
  const uint32_t row = lines / 2;
  uint32_t at = 0;
  for (uint32_t line = 0; line < row; ++at) line += text[at] == '\n';
  text.insert(at, " ");
  TSInputEdit edit{at, at, at + 1, {row, 0}, {row, 0}, {row, 1}};
  ts_tree_edit(tree.get(), &edit);

  int lexed = 0;
  ts_parser_set_logger(parser.get(), TSLogger{&lexed, [](void *payload, TSLogType type, const char *message) {
                                                if (type == TSLogTypeParse &&
                                                    std::string_view(message).starts_with("lexed_lookahead"))
                                                  ++*static_cast<int *>(payload);
                                              }});
  TreePtr again(ts_parser_parse_string(parser.get(), tree.get(), text.data(), uint32_t(text.size())));
  ts_parser_set_logger(parser.get(), TSLogger{nullptr, nullptr});

  EXPECT_LE(lexed, 4) << "tokens read again after the edit";
  TreePtr fresh = parse(c.lang, text);
  EXPECT_EQ(sexp(ts_tree_root_node(again.get())), sexp(ts_tree_root_node(fresh.get())));
}

INSTANTIATE_TEST_SUITE_P(
    Grammars, IncrementalReuseTest,
    testing::Values(ReuseCase{Lang::sysml, "Domain Libraries/Quantities and Units/ISQAtomicNuclear.sysml"},
                    ReuseCase{Lang::kerml, "Kernel Libraries/Kernel Semantic Library/Occurrences.kerml"}));

}  // namespace
}  // namespace radude::grammar_tests
