// The grammar compiler measured against the parsers shipped with the JSON,
// C, Go and Java grammar packages, side by side in one run on the same
// inputs and runtime: parse time (ratio ours/theirs), state counts, and
// generation time (also of our SysML grammar).
#include <benchmark/benchmark.h>
#include <tree_sitter/api.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "generate.h"
#include "oracle_inputs.h"

extern "C" {
const TSLanguage *tree_sitter_c(void);       // as shipped (it compiles itself at -O0)
const TSLanguage *shipped_c_optimized(void);  // the same file without its -O0 pragma
const TSLanguage *grammargen_c(void);
const TSLanguage *tree_sitter_json(void);
const TSLanguage *grammargen_json(void);
const TSLanguage *tree_sitter_go(void);
const TSLanguage *grammargen_go(void);
const TSLanguage *tree_sitter_java(void);
const TSLanguage *grammargen_java(void);
}

namespace {

// The real inputs of a language that the shipped parser parses without
// error (where the two parsers give identical trees), so that error
// recovery is not measured.
const std::vector<std::string> &clean_inputs(const std::string &language, const TSLanguage *shipped) {
  static std::map<std::string, std::vector<std::string>> cache;
  auto [it, fresh] = cache.try_emplace(language);
  if (!fresh) return it->second;
  TSParser *parser = ts_parser_new();
  ts_parser_set_language(parser, shipped);
  for (auto &path : gg_test::oracle_inputs(language, 800)) {
    std::string text = gg_test::read_file(path);
    TSTree *tree = ts_parser_parse_string(parser, nullptr, text.data(), uint32_t(text.size()));
    if (!ts_node_has_error(ts_tree_root_node(tree))) it->second.push_back(std::move(text));
    ts_tree_delete(tree);
  }
  ts_parser_delete(parser);
  return it->second;
}

double parse_all(TSParser *parser, const std::vector<std::string> &texts) {
  auto start = std::chrono::steady_clock::now();
  for (auto &t : texts) {
    TSTree *tree = ts_parser_parse_string(parser, nullptr, t.data(), uint32_t(t.size()));
    benchmark::DoNotOptimize(tree);
    ts_tree_delete(tree);
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Each iteration parses every input with both parsers, alternating which
// goes first; the counters give the summed times and their ratio.
void parse_side_by_side(benchmark::State &state, const std::string &language, const TSLanguage *ours_language,
                        const TSLanguage *shipped) {
  const auto &texts = clean_inputs(language, shipped);
  if (texts.empty()) {
    state.SkipWithError("no inputs");
    return;
  }
  TSParser *ours = ts_parser_new(), *theirs = ts_parser_new();
  ts_parser_set_language(ours, ours_language);
  ts_parser_set_language(theirs, shipped);
  double ours_s = 0, theirs_s = 0;
  size_t bytes = 0, round = 0;
  for (auto &t : texts) bytes += t.size();
  for (auto _ : state) {
    if (round++ % 2 == 0) {
      ours_s += parse_all(ours, texts);
      theirs_s += parse_all(theirs, texts);
    } else {
      theirs_s += parse_all(theirs, texts);
      ours_s += parse_all(ours, texts);
    }
  }
  state.counters["files"] = double(texts.size());
  state.counters["ours_ms"] = 1000 * ours_s / double(round);
  state.counters["shipped_ms"] = 1000 * theirs_s / double(round);
  state.counters["time_ratio"] = ours_s / theirs_s;
  state.counters["ours_states"] = ts_language_state_count(ours_language);
  state.counters["shipped_states"] = ts_language_state_count(shipped);
  state.counters["state_ratio"] =
      double(ts_language_state_count(ours_language)) / double(ts_language_state_count(shipped));
  state.SetBytesProcessed(int64_t(2 * bytes * round));
  ts_parser_delete(ours);
  ts_parser_delete(theirs);
}

// Both compiled alike (the shipped C parser without its -O0 pragma), and
// the C parser also as shipped.
void BM_ParseJson(benchmark::State &state) { parse_side_by_side(state, "json", grammargen_json(), tree_sitter_json()); }
BENCHMARK(BM_ParseJson)->Unit(benchmark::kMillisecond)->MinTime(3.0);
void BM_ParseC_OursVsShippedOptimized(benchmark::State &state) {
  parse_side_by_side(state, "c", grammargen_c(), shipped_c_optimized());
}
BENCHMARK(BM_ParseC_OursVsShippedOptimized)->Unit(benchmark::kMillisecond)->MinTime(3.0);
void BM_ParseC_OursVsShippedAsShipped(benchmark::State &state) {
  parse_side_by_side(state, "c", grammargen_c(), tree_sitter_c());
}
BENCHMARK(BM_ParseC_OursVsShippedAsShipped)->Unit(benchmark::kMillisecond)->MinTime(3.0);
void BM_ParseGo(benchmark::State &state) { parse_side_by_side(state, "go", grammargen_go(), tree_sitter_go()); }
BENCHMARK(BM_ParseGo)->Unit(benchmark::kMillisecond)->MinTime(3.0);
void BM_ParseJava(benchmark::State &state) { parse_side_by_side(state, "java", grammargen_java(), tree_sitter_java()); }
BENCHMARK(BM_ParseJava)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void generate(benchmark::State &state, const std::string &grammar_json_path) {
  std::string json = gg_test::read_file(grammar_json_path);
  if (json.empty()) {
    state.SkipWithError("grammar not found");
    return;
  }
  for (auto _ : state) {
    auto result = grammargen::generate(json, GG_UNICODE_DIR);
    benchmark::DoNotOptimize(result.parser_c.data());
    state.counters["states"] = double(result.stats.state_count);
  }
}
void BM_GenerateJson(benchmark::State &state) {
  generate(state, std::string(RADUDE_DEPS_DIR) + "/tree-sitter-json-0.24.8/src/grammar.json");
}
BENCHMARK(BM_GenerateJson)->Unit(benchmark::kSecond)->Iterations(2);
void BM_GenerateC(benchmark::State &state) {
  generate(state, std::string(RADUDE_DEPS_DIR) + "/tree-sitter-c-0.24.1/src/grammar.json");
}
BENCHMARK(BM_GenerateC)->Unit(benchmark::kSecond)->Iterations(2);
void BM_GenerateGo(benchmark::State &state) {
  generate(state, std::string(RADUDE_DEPS_DIR) + "/tree-sitter-go-0.25.0/src/grammar.json");
}
BENCHMARK(BM_GenerateGo)->Unit(benchmark::kSecond)->Iterations(2);
void BM_GenerateJava(benchmark::State &state) {
  generate(state, std::string(RADUDE_DEPS_DIR) + "/tree-sitter-java-0.23.5/src/grammar.json");
}
BENCHMARK(BM_GenerateJava)->Unit(benchmark::kSecond)->Iterations(2);
// Our SysML grammar (the grammar.json the build made from grammar.js).
void BM_GenerateSysml(benchmark::State &state) { generate(state, GG_SYSML_GRAMMAR_JSON); }
BENCHMARK(BM_GenerateSysml)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
