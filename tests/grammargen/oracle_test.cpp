// Our parser generated from each oracle grammar.json must give the same
// syntax tree as the parser shipped with the grammar on every input that the
// shipped parser parses without error, and must report an error wherever the
// shipped parser does.
#include <gtest/gtest.h>
#include <tree_sitter/api.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>

#include "oracle_inputs.h"

extern "C" {
#ifdef GG_HAVE_JSON
const TSLanguage *tree_sitter_json(void);
const TSLanguage *grammargen_json(void);
#endif
#ifdef GG_HAVE_C
const TSLanguage *tree_sitter_c(void);
const TSLanguage *grammargen_c(void);
#endif
#ifdef GG_HAVE_GO
const TSLanguage *tree_sitter_go(void);
const TSLanguage *grammargen_go(void);
#endif
#ifdef GG_HAVE_JAVA
const TSLanguage *tree_sitter_java(void);
const TSLanguage *grammargen_java(void);
#endif
}

namespace {

struct Oracle {
  const char *name;
  const TSLanguage *(*theirs)(void);
  const TSLanguage *(*ours)(void);
};

// Names the grammar when the test runner prints a parameter.
void PrintTo(const Oracle &oracle, std::ostream *out) { *out << oracle.name; }

std::vector<Oracle> oracles() {
  return {
#ifdef GG_HAVE_JSON
      {"json", tree_sitter_json, grammargen_json},
#endif
#ifdef GG_HAVE_C
      {"c", tree_sitter_c, grammargen_c},
#endif
#ifdef GG_HAVE_GO
      {"go", tree_sitter_go, grammargen_go},
#endif
#ifdef GG_HAVE_JAVA
      {"java", tree_sitter_java, grammargen_java},
#endif
  };
}

struct ParseResult {
  std::string tree;
  bool has_error = false;
  bool finished = false;
};

bool too_slow(TSParseState *state) {
  auto *deadline = static_cast<std::chrono::steady_clock::time_point *>(state->payload);
  return std::chrono::steady_clock::now() > *deadline;
}

ParseResult parse(const TSLanguage *language, const std::string &text) {
  std::unique_ptr<TSParser, decltype(&ts_parser_delete)> parser(ts_parser_new(), ts_parser_delete);
  ParseResult r;
  if (!ts_parser_set_language(parser.get(), language)) return r;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  TSInput input{};
  struct Source { const std::string *text; } source{&text};
  input.payload = &source;
  input.encoding = TSInputEncodingUTF8;
  input.read = [](void *payload, uint32_t byte, TSPoint, uint32_t *read) -> const char * {
    auto *s = static_cast<Source *>(payload);
    if (byte >= s->text->size()) { *read = 0; return ""; }
    *read = uint32_t(s->text->size() - byte);
    return s->text->data() + byte;
  };
  TSParseOptions options{&deadline, too_slow};
  TSTree *tree = ts_parser_parse_with_options(parser.get(), nullptr, input, options);
  if (!tree) return r;
  TSNode root = ts_tree_root_node(tree);
  char *s = ts_node_string(root);
  r.tree = s;
  free(s);
  r.has_error = ts_node_has_error(root);
  r.finished = true;
  ts_tree_delete(tree);
  return r;
}

class OracleTest : public ::testing::TestWithParam<Oracle> {};

TEST_P(OracleTest, SameTreesOnRealInputs) {
  const Oracle &o = GetParam();
  // Many C headers need their macros expanded to parse, so C gets more
  // inputs to reach a few hundred that parse cleanly.
  auto files = gg_test::oracle_inputs(o.name, std::string(o.name) == "c" ? 800 : 400);
  if (files.empty()) GTEST_SKIP() << "no " << o.name << " inputs on this machine";
  const TSLanguage *ours = o.ours();
  ASSERT_EQ(ts_language_abi_version(ours), 15u);
  // The version in the record comes from the package's tree-sitter.json.
  if (const TSLanguageMetadata *expected = ts_language_metadata(o.theirs())) {
    const TSLanguageMetadata *actual = ts_language_metadata(ours);
    ASSERT_NE(actual, nullptr);
    EXPECT_EQ(actual->major_version, expected->major_version);
    EXPECT_EQ(actual->minor_version, expected->minor_version);
    EXPECT_EQ(actual->patch_version, expected->patch_version);
  }
  size_t clean = 0, with_errors = 0, mismatches = 0;
  for (auto &path : files) {
    std::string text = gg_test::read_file(path);
    ParseResult expected = parse(o.theirs(), text);
    if (!expected.finished) continue;
    ParseResult actual = parse(ours, text);
    if (!expected.has_error) {
      ++clean;
      if (actual.tree != expected.tree) {
        ++mismatches;
        size_t at = 0;
        while (at < actual.tree.size() && at < expected.tree.size() && actual.tree[at] == expected.tree[at]) ++at;
        size_t from = at > 200 ? at - 200 : 0;
        ADD_FAILURE() << path << ": trees differ at " << at << "\n  expected: …"
                      << expected.tree.substr(from, 400) << "\n  actual:   …" << actual.tree.substr(from, 400);
      }
    } else {
      ++with_errors;
      EXPECT_TRUE(actual.has_error) << path << ": the shipped parser reports an error, ours does not";
    }
    if (mismatches >= 10) break;
  }
  std::printf("[ %s ] %zu inputs: %zu parsed cleanly by the shipped parser, %zu with errors, %zu mismatches\n",
              o.name, files.size(), clean, with_errors, mismatches);
}

// Error recovery on our tables must always move on: parses of damaged
// inputs (cut, duplicated and overwritten spans, stray quotes before runs
// of blank lines, bytes that are not UTF-8) all finish.
TEST_P(OracleTest, RecoveryFinishesOnDamagedInputs) {
  const Oracle &o = GetParam();
  auto files = gg_test::oracle_inputs(o.name, 40);
  if (files.empty()) GTEST_SKIP() << "no " << o.name << " inputs on this machine";
  std::mt19937 rng(1217);
  auto pick = [&](size_t n) { return n == 0 ? size_t{0} : std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
  const char alphabet[] = "{}()[];:,.<>=+-*/'\"`#\\ \n\tabz09\xA8\xC3\xE2";
  size_t unfinished = 0;
  for (int round = 0; round < 200; ++round) {
    std::string text = gg_test::read_file(files[pick(files.size())]);
    for (int edits = 1 + int(pick(5)); edits > 0; --edits) {
      size_t at = pick(text.size() + 1), len = 1 + pick(16);
      switch (pick(4)) {
        case 0: text.erase(at, len); break;
        case 1: text.insert(at, text.substr(pick(text.size() + 1), len)); break;
        case 2: text.insert(at, "\"" + std::string(1 + pick(20), '\n')); break;
        default:
          for (size_t k = at; k < text.size() && k < at + len; ++k) text[k] = alphabet[pick(sizeof alphabet - 1)];
      }
    }
    if (!parse(o.ours(), text).finished) {
      ADD_FAILURE() << o.name << ": parse did not finish:\n" << text;
      if (++unfinished == 3) break;  // each one waits out the time limit
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Grammars, OracleTest, ::testing::ValuesIn(oracles()),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
