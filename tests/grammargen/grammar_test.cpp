// Small grammars for the hard features, each compiled through the whole
// chain (grammar.js -> node + DSL -> grammargen -> cc -> dlopen) and run on
// inputs; and bad grammars, which must fail with a message naming the rule.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <tree_sitter/api.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "generate.h"
#include "oracle_inputs.h"

namespace fs = std::filesystem;

namespace {

struct CommandResult {
  int status;
  std::string output;
};

CommandResult run(const std::string &cmd) {
  std::string full = cmd + " 2>&1";
  FILE *p = popen(full.c_str(), "r");
  std::string out;
  char buf[4096];
  while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  int status = pclose(p);
  return {WEXITSTATUS(status), out};
}

fs::path work_dir(const std::string &name) {
  fs::path dir = fs::path(GG_BUILD_DIR) / "unit" / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// Generates, compiles and loads the parser of a grammar.js source.
class CompiledGrammar {
 public:
  CompiledGrammar(const std::string &name, const std::string &source) {
    fs::path dir = work_dir(name);
    std::ofstream(dir / "grammar.js") << source;
    auto gen = run(std::string(GRAMMARGEN_BIN) + " generate " + (dir / "grammar.js").string() + " -o " + dir.string());
    if (gen.status != 0) {
      error_ = gen.output;
      return;
    }
    // Only the output directory is on the include path: the generator
    // writes the runtime headers parser.c needs beside it.
    auto cc = run("cc -shared -fPIC -O0 -I " + dir.string() + " -o " + (dir / "parser.so").string() +
                  " " + (dir / "parser.c").string());
    if (cc.status != 0) {
      error_ = "cc failed: " + cc.output;
      return;
    }
    handle_ = dlopen((dir / "parser.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
      error_ = dlerror();
      return;
    }
    auto fn = reinterpret_cast<const TSLanguage *(*)()>(dlsym(handle_, ("tree_sitter_" + name).c_str()));
    if (fn) language_ = fn();
    else error_ = "no tree_sitter_" + name;
  }
  ~CompiledGrammar() {
    if (handle_) dlclose(handle_);
  }
  const TSLanguage *language() const { return language_; }
  const std::string &error() const { return error_; }

  // The tree of `text`; a parse that does not finish within a generous
  // time (error recovery that never moves on) is a test failure.
  std::string parse(const std::string &text, bool *has_error = nullptr) const {
    TSParser *p = ts_parser_new();
    ts_parser_set_language(p, language_);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    TSParseOptions options{&deadline, [](TSParseState *state) {
                             auto *d = static_cast<std::chrono::steady_clock::time_point *>(state->payload);
                             return std::chrono::steady_clock::now() > *d;
                           }};
    TSInput input{};
    input.payload = const_cast<std::string *>(&text);
    input.encoding = TSInputEncodingUTF8;
    input.read = [](void *payload, uint32_t byte, TSPoint, uint32_t *read) -> const char * {
      const std::string &t = *static_cast<const std::string *>(payload);
      *read = byte < t.size() ? uint32_t(t.size() - byte) : 0;
      return byte < t.size() ? t.data() + byte : "";
    };
    TSTree *tree = ts_parser_parse_with_options(p, nullptr, input, options);
    ts_parser_delete(p);
    if (!tree) {
      ADD_FAILURE() << "the parse did not finish: " << text;
      if (has_error) *has_error = true;
      return "";
    }
    TSNode root = ts_tree_root_node(tree);
    char *s = ts_node_string(root);
    std::string out = s;
    free(s);
    if (has_error) *has_error = ts_node_has_error(root);
    ts_tree_delete(tree);
    return out;
  }

 private:
  void *handle_ = nullptr;
  const TSLanguage *language_ = nullptr;
  std::string error_;
};

struct Case {
  std::string input;
  std::string tree;  // empty: the input must give an error
};

struct UnitGrammar {
  std::string name;
  std::string source;
  std::vector<Case> cases;
};

// Names the grammar when the test runner prints a parameter.
void PrintTo(const UnitGrammar &grammar, std::ostream *out) { *out << grammar.name; }

const std::vector<UnitGrammar> &unit_grammars() {
  static const std::vector<UnitGrammar> grammars = {
      {"precedence",
       R"(module.exports = grammar({
  name: 'precedence',
  rules: {
    program: $ => $._expr,
    _expr: $ => choice($.number, $.binary, $.power, $.negative),
    binary: $ => choice(
      prec.left(1, seq(field('left', $._expr), '+', field('right', $._expr))),
      prec.left(2, seq(field('left', $._expr), '*', field('right', $._expr)))),
    power: $ => prec.right(3, seq(field('base', $._expr), '^', field('exponent', $._expr))),
    negative: $ => prec(4, seq('-', $._expr)),
    number: $ => /\d+/,
  }
});)",
       {{"1+2*3", "(program (binary left: (number) right: (binary left: (number) right: (number))))"},
        {"1*2+3", "(program (binary left: (binary left: (number) right: (number)) right: (number)))"},
        {"1+2+3", "(program (binary left: (binary left: (number) right: (number)) right: (number)))"},
        {"1^2^3", "(program (power base: (number) exponent: (power base: (number) exponent: (number))))"},
        {"-1^2", "(program (power base: (negative (number)) exponent: (number)))"},
        {"1+", ""}}},
      {"named_precedence",
       R"(module.exports = grammar({
  name: 'named_precedence',
  precedences: $ => [['times', 'plus']],
  rules: {
    program: $ => $._expr,
    _expr: $ => choice($.id, $.plus, $.times),
    plus: $ => prec.left('plus', seq($._expr, '+', $._expr)),
    times: $ => prec.left('times', seq($._expr, '*', $._expr)),
    id: $ => /[a-z]+/,
  }
});)",
       {{"a+b*c", "(program (plus (id) (times (id) (id))))"}, {"a*b+c", "(program (plus (times (id) (id)) (id)))"}}},
      {"glr",
       // A declared conflict: both readings survive until the dynamic
       // precedence picks the call.
       R"(module.exports = grammar({
  name: 'glr',
  conflicts: $ => [[$.type, $._expr]],
  rules: {
    program: $ => repeat($._statement),
    _statement: $ => seq(choice($.conversion, $._expr), ';'),
    conversion: $ => prec.dynamic(-1, seq($.type, '(', $._expr, ')')),
    _expr: $ => choice($.id, $.call),
    call: $ => seq($._expr, '(', $._expr, ')'),
    type: $ => $.id,
    id: $ => /[a-z]+/,
  }
});)",
       {{"f(x);", "(program (call (id) (id)))"}, {"f(x); g;", "(program (call (id) (id)) (id))"}}},
      {"aliases",
       R"(module.exports = grammar({
  name: 'aliases',
  rules: {
    program: $ => repeat(choice($.decl, $.use)),
    decl: $ => seq('let', alias($.id, $.name), optional(alias($._value, $.value))),
    use: $ => seq(alias('use', 'USE'), $.id),
    _value: $ => seq('=', $.id),
    id: $ => /[a-z]+/,
  }
});)",
       {{"let a = b", "(program (decl (name) (value (id))))"}, {"use a let b", "(program (use (id)) (decl (name)))"}}},
      {"immediate",
       R"(module.exports = grammar({
  name: 'immediate',
  rules: {
    program: $ => repeat(choice($.call, $.id)),
    call: $ => seq($.id, token.immediate('('), ')'),
    id: $ => /[a-z]+/,
  }
});)",
       {{"f()", "(program (call (id)))"}, {"f g()", "(program (id) (call (id)))"}, {"f ()", ""}}},
      {"keywords",
       R"(module.exports = grammar({
  name: 'keywords',
  word: $ => $.id,
  rules: {
    program: $ => repeat(choice($.if, $.id)),
    if: $ => seq('if', $.id, 'then', $.id),
    id: $ => /[a-z]+/,
  }
});)",
       {{"if a then b", "(program (if (id) (id)))"},
        {"iffy then", "(program (id) (id))"},
        {"then", "(program (id))"},
        {"if then then b", "(program (if (id) (id)))"}}},
      {"contextual_keywords",
       // 'then' follows the group in one statement; in the other, where only
       // a word may follow, "then" is a word. States after the group that
       // agree on everything but this must stay apart.
       R"(module.exports = grammar({
  name: 'contextual_keywords',
  word: $ => $.id,
  rules: {
    program: $ => repeat(choice($.first, $.second)),
    first: $ => seq('a', $._group, ';'),
    second: $ => seq('b', $._group, 'then', $.id),
    _group: $ => seq('(', $.id, ')', optional($.tag)),
    tag: $ => $.id,
    id: $ => /[a-z]+/,
  }
});)",
       {{"a (x) then;", "(program (first (id) (tag (id))))"},
        {"b (x) then y", "(program (second (id) (id)))"},
        {"b (x) z then y a (then) then;", "(program (second (id) (tag (id)) (id)) (first (id) (tag (id))))"},
        {"a (x) then y;", ""}}},
      {"reserved",
       R"(module.exports = grammar({
  name: 'reserved',
  word: $ => $.id,
  reserved: { global: $ => ['if', 'then'] },
  rules: {
    program: $ => repeat(choice($.if, $.id)),
    if: $ => seq('if', $.id, 'then', $.id),
    id: $ => /[a-z]+/,
  }
});)",
       {{"if a then b", "(program (if (id) (id)))"}, {"iffy", "(program (id))"}, {"then", ""},
        {"if then then b", ""}}},
      {"lexing",
       // Lexical precedence beats length; strings beat patterns on equal
       // text; longest match otherwise, falling back to the last complete
       // token.
       R"(module.exports = grammar({
  name: 'lexing',
  extras: $ => [/\s/, $.comment],
  rules: {
    program: $ => repeat(choice($.number, $.range, $.word, $.dots, $.keyword)),
    range: $ => seq($.number, '..', $.number),
    number: $ => token(prec(1, /\d+(\.\d+)?/)),
    dots: $ => '...',
    keyword: $ => 'end',
    word: $ => /[a-z]+/,
    comment: $ => token(seq('#', /.*/)),
  }
});)",
       {{"1..2", "(program (range (number) (number)))"},
        {"1.5 end ends", "(program (number) (keyword) (word))"},
        {"... # note\n3", "(program (dots) (comment) (number))"}}},
      {"unit_chains",
       // Long chains of hidden rules of one child each: the parser skips
       // their reductions, and trees and fields stay as written.
       R"(module.exports = grammar({
  name: 'unit_chains',
  extras: $ => [/\s/, $.comment],
  rules: {
    program: $ => repeat($._statement),
    _statement: $ => choice($._simple, $.block),
    _simple: $ => seq($._expression, ';'),
    block: $ => seq('{', repeat($._statement), '}'),
    _expression: $ => $._sum,
    _sum: $ => choice($.plus, $._product),
    plus: $ => prec.left(seq(field('left', $._sum), '+', field('right', $._product))),
    _product: $ => choice($.times, $._unary),
    times: $ => prec.left(seq(field('left', $._product), '*', field('right', $._unary))),
    _unary: $ => choice($.negative, $._atom),
    negative: $ => seq('-', $._unary),
    _atom: $ => choice($.id, $._literal, $.group),
    _literal: $ => $.number,
    group: $ => seq('(', $._expression, ')'),
    id: $ => /[a-z]+/,
    number: $ => /\d+/,
    comment: $ => token(seq('#', /.*/)),
  }
});)",
       {{"a;", "(program (id))"},
        {"1 + a * -(b + 2);",
         "(program (plus left: (number) right: (times left: (id) right: (negative (group (plus left: (id) "
         "right: (number)))))))"},
        {"{ a # note\n ; { 1 * 2; } }", "(program (block (id) (comment) (block (times left: (number) right: (number)))))"},
        {"a + ;", ""},
        {"{ a b; }", ""},
        {"((((a", ""}}},
      {"empty_token",
       // A token inside a rule that matches the empty string: error
       // recovery must not read it out of nothing over and over.
       R"(module.exports = grammar({
  name: 'empty_token',
  rules: {
    program: $ => repeat(choice($.raw, $.id)),
    raw: $ => seq('`', token(prec(1, /[^`]*/)), '`'),
    id: $ => /[a-z]+/,
  }
});)",
       {{"`a b` c", "(program (raw) (id))"},
        {"a \xA8 b", ""},
        {"\xA8", ""},
        {"a ! `b", ""}}},
  };
  return grammars;
}

class UnitGrammarTest : public ::testing::TestWithParam<UnitGrammar> {};

TEST_P(UnitGrammarTest, ParsesAsExpected) {
  const UnitGrammar &g = GetParam();
  CompiledGrammar compiled(g.name, g.source);
  ASSERT_TRUE(compiled.language()) << compiled.error();
  for (auto &c : g.cases) {
    bool has_error = false;
    std::string tree = compiled.parse(c.input, &has_error);
    if (c.tree.empty()) {
      EXPECT_TRUE(has_error) << "input: " << c.input << "\ntree: " << tree;
    } else {
      EXPECT_FALSE(has_error) << "input: " << c.input << "\ntree: " << tree;
      EXPECT_EQ(tree, c.tree) << "input: " << c.input;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Features, UnitGrammarTest, ::testing::ValuesIn(unit_grammars()),
                         [](const auto &info) { return info.param.name; });

// Fields of a hidden child are reachable from the parent through the node
// API (inherited field map entries), and the record carries its metadata.
TEST(GeneratedLanguage, InheritedFieldsAndMetadata) {
  CompiledGrammar g("fields", R"(module.exports = grammar({
  name: 'fields',
  supertypes: $ => [$._item],
  rules: {
    program: $ => repeat($._item),
    _item: $ => choice($.assignment, $.id),
    assignment: $ => seq($._pair, ';'),
    _pair: $ => seq(field('key', $.id), '=', field('value', $.id)),
    id: $ => /[a-z]+/,
  }
});)");
  ASSERT_TRUE(g.language()) << g.error();
  const TSLanguage *lang = g.language();
  EXPECT_EQ(ts_language_abi_version(lang), 15u);
  EXPECT_STREQ(ts_language_name(lang), "fields");

  TSParser *p = ts_parser_new();
  ts_parser_set_language(p, lang);
  std::string text = "a = b;";
  TSTree *tree = ts_parser_parse_string(p, nullptr, text.data(), uint32_t(text.size()));
  TSNode assignment = ts_node_named_child(ts_tree_root_node(tree), 0);
  EXPECT_STREQ(ts_node_type(assignment), "assignment");
  TSNode key = ts_node_child_by_field_name(assignment, "key", 3);
  TSNode value = ts_node_child_by_field_name(assignment, "value", 5);
  ASSERT_FALSE(ts_node_is_null(key));
  ASSERT_FALSE(ts_node_is_null(value));
  EXPECT_EQ(ts_node_start_byte(key), 0u);
  EXPECT_EQ(ts_node_start_byte(value), 4u);
  ts_tree_delete(tree);
  ts_parser_delete(p);

  TSSymbol item = ts_language_symbol_for_name(lang, "_item", 5, true);
  ASSERT_NE(item, 0);
  EXPECT_EQ(ts_language_symbol_type(lang, item), TSSymbolTypeSupertype);
  uint32_t count = 0;
  const TSSymbol *subtypes = ts_language_subtypes(lang, item, &count);
  std::vector<std::string> names;
  for (uint32_t i = 0; i < count; ++i) names.push_back(ts_language_symbol_name(lang, subtypes[i]));
  EXPECT_EQ(names, (std::vector<std::string>{"id", "assignment"}));
}

// A hidden rule of one child passes its fields up to its parent. Where
// that child is a visible node with a field of the same name, the parent's
// field lookup must not reach into the child: the hidden node stays.
TEST(GeneratedLanguage, InheritedFieldsDoNotReachThroughAUnitRule) {
  CompiledGrammar g("field_units", R"(module.exports = grammar({
  name: 'field_units',
  rules: {
    program: $ => repeat($.statement),
    statement: $ => seq($._target, ';'),
    _target: $ => choice($.pair, seq(field('name', $.id), '!')),
    pair: $ => seq(field('name', $.id), '=', $.id),
    id: $ => /[a-z]+/,
  }
});)");
  ASSERT_TRUE(g.language()) << g.error();
  EXPECT_EQ(g.parse("a = b; c!;"), "(program (statement (pair name: (id) (id))) (statement name: (id)))");
  TSParser *p = ts_parser_new();
  ts_parser_set_language(p, g.language());
  std::string text = "a = b; c!;";
  TSTree *tree = ts_parser_parse_string(p, nullptr, text.data(), uint32_t(text.size()));
  TSNode root = ts_tree_root_node(tree);
  TSNode through_pair = ts_node_child_by_field_name(ts_node_named_child(root, 0), "name", 4);
  TSNode direct = ts_node_child_by_field_name(ts_node_named_child(root, 1), "name", 4);
  EXPECT_TRUE(ts_node_is_null(through_pair)) << ts_node_type(through_pair);
  ASSERT_FALSE(ts_node_is_null(direct));
  EXPECT_EQ(ts_node_start_byte(direct), 7u);
  ts_tree_delete(tree);
  ts_parser_delete(p);
}

// ---- Bad grammars ---------------------------------------------------------------

std::string generate_error(const std::string &grammar_json) {
  try {
    grammargen::generate(grammar_json, GG_UNICODE_DIR);
  } catch (const grammargen::GrammarError &e) {
    return e.what();
  }
  return "";
}

TEST(BadGrammar, UndeclaredConflictNamesRulesAndItems) {
  std::string msg = generate_error(R"({"name": "bad", "rules": {
    "program": {"type": "SYMBOL", "name": "expr"},
    "expr": {"type": "CHOICE", "members": [
      {"type": "SEQ", "members": [{"type": "SYMBOL", "name": "expr"}, {"type": "STRING", "value": "+"},
                                  {"type": "SYMBOL", "name": "expr"}]},
      {"type": "PATTERN", "value": "\\d+"}]}}})");
  EXPECT_NE(msg.find("Unresolved conflict for symbol sequence:"), std::string::npos) << msg;
  EXPECT_NE(msg.find("expr  '+'  expr  •  '+'"), std::string::npos) << msg;
  EXPECT_NE(msg.find("(expr  expr  '+'  expr  •)"), std::string::npos) << msg;
  EXPECT_NE(msg.find("(expr  expr  •  '+'  expr)"), std::string::npos) << msg;
  EXPECT_NE(msg.find("Add a conflict for these rules: `expr`"), std::string::npos) << msg;
}

TEST(BadGrammar, ErrorsNameTheRule) {
  struct BadCase {
    const char *what;
    std::string json;
    std::string message;
  };
  const std::vector<BadCase> cases = {
      {"undefined symbol",
       R"({"name": "bad", "rules": {"program": {"type": "SEQ", "members": [{"type": "SYMBOL", "name": "missing"}]}}})",
       "Undefined symbol 'missing' in rule 'program'"},
      {"token matching the empty string",
       R"({"name": "bad", "rules": {"program": {"type": "REPEAT1", "content": {"type": "SYMBOL", "name": "word"}},
           "word": {"type": "PATTERN", "value": "[a-z]*"}}})",
       "The rule 'word' matches the empty string"},
      {"word that is not a token",
       R"({"name": "bad", "word": "name", "rules": {"program": {"type": "SYMBOL", "name": "name"},
           "name": {"type": "SEQ", "members": [{"type": "STRING", "value": "a"}, {"type": "STRING", "value": "b"}]}}})",
       "The word token 'name' is not a token"},
      {"rule matching the empty string",
       R"({"name": "bad", "rules": {"program": {"type": "SYMBOL", "name": "list"},
           "list": {"type": "REPEAT", "content": {"type": "STRING", "value": "x"}}}})",
       "The rule 'list' matches the empty string"},
  };
  for (auto &c : cases) {
    std::string msg = generate_error(c.json);
    EXPECT_NE(msg.find(c.message), std::string::npos) << c.what << ": got \"" << msg << "\"";
  }
}

TEST(BadGrammar, DslReportsUndefinedSymbolWithItsRule) {
  fs::path dir = work_dir("bad_dsl");
  std::ofstream(dir / "grammar.js") << R"(module.exports = grammar({
  name: 'bad_dsl',
  rules: { program: $ => seq('a', $.nothing) }
});)";
  auto r = run(std::string(GRAMMARGEN_BIN) + " generate " + (dir / "grammar.js").string() + " -o " + dir.string());
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.output.find("Undefined symbol 'nothing' in rule 'program'"), std::string::npos) << r.output;
}

TEST(Generation, IsDeterministic) {
  std::string json = gg_test::read_file(std::string(RADUDE_DEPS_DIR) + "/tree-sitter-json-0.24.8/src/grammar.json");
  if (json.empty()) GTEST_SKIP() << "grammar package not installed";
  auto a = grammargen::generate(json, GG_UNICODE_DIR);
  auto b = grammargen::generate(json, GG_UNICODE_DIR);
  EXPECT_TRUE(a.parser_c == b.parser_c) << "two generations of the same grammar differ";
}

// Generated output compiles with nothing but its own directory on the
// include path: parser.c, and a hand-written scanner that uses the
// allocation and array headers, as scanners do. A header that goes missing
// is written again even when the parser itself is unchanged.
TEST(Generation, OutputCompilesWithOnlyItsOwnDirectory) {
  fs::path dir = work_dir("self_contained");
  std::ofstream(dir / "grammar.js") << R"(module.exports = grammar({
  name: 'self_contained',
  rules: { program: $ => repeat($.word), word: _ => /[a-z]+/ },
});)";
  std::ofstream(dir / "scanner.c") << R"(#include "tree_sitter/parser.h"
#include "tree_sitter/alloc.h"
#include "tree_sitter/array.h"
typedef Array(uint32_t) Depths;
unsigned count_words(const char *text) {
  Depths depths = array_new();
  for (uint32_t i = 0; text[i]; i++) if (text[i] == ' ') array_push(&depths, i);
  unsigned n = depths.size;
  array_delete(&depths);
  return n;
}
)";
  std::string generate = std::string(GRAMMARGEN_BIN) + " generate " + (dir / "grammar.js").string() + " -o " + dir.string();
  auto compile = [&] {
    return run("cc -c -I " + dir.string() + " -o " + (dir / "parser.o").string() + " " + (dir / "parser.c").string() +
               " && cc -c -I " + dir.string() + " -o " + (dir / "scanner.o").string() + " " +
               (dir / "scanner.c").string());
  };
  auto gen = run(generate);
  ASSERT_EQ(gen.status, 0) << gen.output;
  for (const char *header : {"parser.h", "alloc.h", "array.h"})
    EXPECT_TRUE(fs::exists(dir / "tree_sitter" / header)) << header;
  auto cc = compile();
  EXPECT_EQ(cc.status, 0) << cc.output;

  fs::remove(dir / "tree_sitter" / "array.h");
  gen = run(generate);
  ASSERT_EQ(gen.status, 0) << gen.output;
  cc = compile();
  EXPECT_EQ(cc.status, 0) << cc.output;
}

// The DSL's output for a real grammar source equals the grammar.json that
// ships beside it.
TEST(Dsl, ReproducesShippedGrammarJson) {
  std::string pkg = std::string(RADUDE_DEPS_DIR) + "/tree-sitter-c-0.24.1";
  if (!fs::exists(pkg + "/grammar.js")) GTEST_SKIP() << "grammar package not installed";
  fs::path dir = work_dir("dsl_c");
  auto r = run("node " + std::string(RADUDE_SOURCE_DIR) + "/tools/grammargen/dsl.js " + pkg + "/grammar.js -o " +
               (dir / "grammar.json").string());
  ASSERT_EQ(r.status, 0) << r.output;
  auto cmp = run("python3 -c \"import json,sys; a=json.load(open(sys.argv[1])); b=json.load(open(sys.argv[2])); "
                 "b.pop('\\$schema', None); keys=set(a)|set(b); "
                 "sys.exit(0 if all(a.get(k) == b.get(k) or (not a.get(k) and not b.get(k)) for k in keys) else 1)\" " +
                 (dir / "grammar.json").string() + " " + pkg + "/src/grammar.json");
  EXPECT_EQ(cmp.status, 0) << cmp.output;
}

}  // namespace
