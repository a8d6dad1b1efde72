// The grammar compiler measured against the parser shipped with the C
// grammar package, side by side in one run on the same inputs and runtime:
// parse time (ratio ours/theirs), state counts, and generation time.
#include <benchmark/benchmark.h>
#include <tree_sitter/api.h>

#include <chrono>
#include <string>
#include <vector>

#include "generate.h"
#include "oracle_inputs.h"

extern "C" {
const TSLanguage *tree_sitter_c(void);       // as shipped (it compiles itself at -O0)
const TSLanguage *shipped_c_optimized(void);  // the same file without its -O0 pragma
const TSLanguage *grammargen_c(void);
}

namespace {

// The real C inputs that the shipped parser parses without error (where the
// two parsers give identical trees), so that error recovery is not measured.
const std::vector<std::string> &c_inputs() {
  static const std::vector<std::string> texts = [] {
    std::vector<std::string> out;
    TSParser *parser = ts_parser_new();
    ts_parser_set_language(parser, tree_sitter_c());
    for (auto &path : gg_test::oracle_inputs("c", 800)) {
      std::string text = gg_test::read_file(path);
      TSTree *tree = ts_parser_parse_string(parser, nullptr, text.data(), uint32_t(text.size()));
      if (!ts_node_has_error(ts_tree_root_node(tree))) out.push_back(std::move(text));
      ts_tree_delete(tree);
    }
    ts_parser_delete(parser);
    return out;
  }();
  return texts;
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
void parse_side_by_side(benchmark::State &state, const TSLanguage *shipped) {
  const auto &texts = c_inputs();
  TSParser *ours = ts_parser_new(), *theirs = ts_parser_new();
  ts_parser_set_language(ours, grammargen_c());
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
  state.counters["ours_states"] = ts_language_state_count(grammargen_c());
  state.counters["shipped_states"] = ts_language_state_count(shipped);
  state.counters["state_ratio"] =
      double(ts_language_state_count(grammargen_c())) / double(ts_language_state_count(shipped));
  state.SetBytesProcessed(int64_t(2 * bytes * round));
  ts_parser_delete(ours);
  ts_parser_delete(theirs);
}

void BM_ParseC_OursVsShippedAsShipped(benchmark::State &state) { parse_side_by_side(state, tree_sitter_c()); }
BENCHMARK(BM_ParseC_OursVsShippedAsShipped)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_ParseC_OursVsShippedOptimized(benchmark::State &state) { parse_side_by_side(state, shipped_c_optimized()); }
BENCHMARK(BM_ParseC_OursVsShippedOptimized)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_GenerateC(benchmark::State &state) {
  std::string json = gg_test::read_file(std::string(RADUDE_DEPS_DIR) + "/tree-sitter-c-0.24.1/src/grammar.json");
  for (auto _ : state) {
    auto result = grammargen::generate(json, GG_UNICODE_DIR);
    benchmark::DoNotOptimize(result.parser_c.data());
    state.counters["states"] = double(result.stats.state_count);
  }
}
BENCHMARK(BM_GenerateC)->Unit(benchmark::kSecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
