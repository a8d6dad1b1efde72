// Bad input: the tree marks the fault with an ERROR or MISSING node at the
// place of the fault, and parsing mutated real files never crashes or hangs.

#include "grammar_test_support.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace radude::grammar_tests {
namespace {

struct BadCase {
  Lang lang;
  const char *what;
  std::string source;
  // The fault is at the first occurrence of this text; empty: at the end.
  std::string fault;
};

void PrintTo(const BadCase &c, std::ostream *os) { *os << lang_name(c.lang) << ": " << c.what; }

class BadInputTest : public testing::TestWithParam<BadCase> {};

TEST_P(BadInputTest, FirstErrorCoversTheFault) {
  const BadCase &c = GetParam();
  uint32_t fault = static_cast<uint32_t>(c.fault.empty() ? c.source.size() : c.source.find(c.fault));
  ASSERT_LE(fault, c.source.size());
  TreePtr tree = parse(c.lang, c.source);
  ASSERT_NE(tree, nullptr);
  auto error = first_error(ts_tree_root_node(tree.get()));
  ASSERT_TRUE(error.has_value()) << c.source;
  EXPECT_LE(ts_node_start_byte(*error), fault) << sexp(ts_tree_root_node(tree.get()));
  EXPECT_GE(ts_node_end_byte(*error), fault) << sexp(ts_tree_root_node(tree.get()));
}

const BadCase kBadCases[] = {
    {Lang::kerml, "an unterminated string", "feature x = \"abc;\nfeature y;", "\"abc"},
    {Lang::kerml, "an unterminated unrestricted name", "feature 'abc;\nfeature b;", "'abc"},
    {Lang::kerml, "a line feed inside an unrestricted name", "feature 'a\n';", "'a"},
    {Lang::kerml, "a line separator inside an unrestricted name", "feature 'a\xE2\x80\xA8" "b';", "'a"},
    {Lang::kerml, "an unclosed comment", "namespace N { /* abc", "/*"},
    {Lang::kerml, "a lone exclamation mark", "feature a ! b;", "!"},
    {Lang::kerml, "a letter outside ASCII", "feature \xC3\xA4;", "\xC3\xA4"},
    {Lang::kerml, "a no-break space", "feature\xC2\xA0" "a;", "\xC2\xA0"},
    {Lang::kerml, "a line separator after a note", "// a\xE2\x80\xA8" "feature b;", "\xE2\x80\xA8"},
    {Lang::kerml, "a keyword used as a name", "feature class;", "class"},
    {Lang::sysml, "a keyword used as a name", "part def part;", "part;"},
    {Lang::kerml, "a comment inside an expression", "feature x = a + /* c */ b;", "/*"},
    {Lang::kerml, "a file cut inside a body", "namespace N { feature a;", ""},
    {Lang::sysml, "a file cut inside nested bodies", "package P { part def A {", ""},
    {Lang::kerml, "an unclosed parenthesis", "feature x = (a + b;", ";"},
    {Lang::sysml, "an operator without its right operand", "part x = 1 +;", ";"},
    {Lang::sysml, "an accept without its payload", "action a { accept; }", ";"},
    {Lang::kerml, "a NUL inside a string", std::string("feature x = \"a\0b\";", 18), std::string("\"a\0", 3)},
};

INSTANTIATE_TEST_SUITE_P(Grammars, BadInputTest, testing::ValuesIn(kBadCases));

// A fixed number of random mutations of real files (cut, duplicated,
// deleted and overwritten spans, random bytes); each parse must finish with
// a tree. A parse that runs past its time budget is reported as a hang.
std::string read_file(const std::filesystem::path &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::string mutate(std::string text, std::mt19937 &rng) {
  auto pick = [&](size_t n) { return n == 0 ? size_t{0} : std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
  const char alphabet[] = "{}();:,.[]<>=+-*/'\"#@$~!\\ \n\tabcpartdef\0\xE2\x80\xA8\xC3";
  int edits = 1 + static_cast<int>(pick(4));
  for (int i = 0; i < edits; ++i) {
    size_t at = pick(text.size() + 1);
    size_t len = 1 + pick(16);
    switch (pick(5)) {
      case 0: text.resize(at); break;
      case 1: text.erase(at, len); break;
      case 2: text.insert(at, text.substr(pick(text.size() + 1), len)); break;
      case 3:
        for (size_t k = 0; k < len; ++k) text.insert(text.begin() + static_cast<long>(at), alphabet[pick(sizeof alphabet - 1)]);
        break;
      default:
        for (size_t k = at; k < text.size() && k < at + len; ++k) text[k] = alphabet[pick(sizeof alphabet - 1)];
        break;
    }
  }
  return text;
}

struct Budget {
  std::chrono::steady_clock::time_point deadline;
};

bool within_budget(TSParseState *state) {
  auto *budget = static_cast<Budget *>(state->payload);
  return std::chrono::steady_clock::now() > budget->deadline;  // true cancels the parse
}

TEST(FuzzTest, MutatedFilesAlwaysGiveATree) {
  struct Source {
    Lang lang;
    const char *relative;
  };
  const Source sources[] = {
      {Lang::kerml, "stdlib/sysml.library/Kernel Libraries/Kernel Semantic Library/Occurrences.kerml"},
      {Lang::kerml, "stdlib/sysml.library/Kernel Libraries/Kernel Function Library/ControlFunctions.kerml"},
      {Lang::sysml, "stdlib/sysml.library/Systems Library/Actions.sysml"},
      {Lang::sysml, "stdlib/sysml.library/Systems Library/States.sysml"},
      {Lang::sysml, "corpus/sysml/src/training/17. Control/Control Structures Example.sysml"},
  };
  std::mt19937 rng(20261217);
  for (const Source &source : sources) {
    std::string original = read_file(std::filesystem::path(RADUDE_SHARED_DIR) / source.relative);
    ASSERT_FALSE(original.empty()) << source.relative;
    auto parser = make_parser(source.lang);
    for (int round = 0; round < 150; ++round) {
      std::string text = mutate(original, rng);
      Budget budget{std::chrono::steady_clock::now() + std::chrono::seconds(20)};
      TSParseOptions options{&budget, within_budget};
      TSInput input{};
      struct Text {
        const std::string *text;
      } payload{&text};
      input.payload = &payload;
      input.encoding = TSInputEncodingUTF8;
      input.read = [](void *p, uint32_t byte, TSPoint, uint32_t *read) -> const char * {
        const std::string &t = *static_cast<Text *>(p)->text;
        if (byte >= t.size()) {
          *read = 0;
          return "";
        }
        *read = static_cast<uint32_t>(t.size() - byte);
        return t.data() + byte;
      };
      TreePtr tree(ts_parser_parse_with_options(parser.get(), nullptr, input, options));
      ASSERT_NE(tree, nullptr) << source.relative << ": parse of mutation " << round << " did not finish";
      TSNode root = ts_tree_root_node(tree.get());
      EXPECT_LE(ts_node_end_byte(root), text.size());
      ts_parser_reset(parser.get());
    }
  }
}

}  // namespace
}  // namespace radude::grammar_tests
