// Parse throughput of the KerML and SysML grammars on one thread: every
// .kerml or .sysml file of the standard library and the corpus, parsed from
// scratch with its grammar; bytes per second over all of them.
#include <radude/grammars/kerml.h>
#include <radude/grammars/sysml.h>
#include <tree_sitter/api.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::vector<std::string> texts_with_extension(const std::string& extension) {
  std::vector<fs::path> paths;
  for (const char* dir : {"stdlib/sysml.library", "corpus"}) {
    fs::path root = fs::path(RADUDE_SHARED_DIR) / dir;
    if (!fs::exists(root)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root))
      if (entry.is_regular_file() && entry.path().extension() == extension) paths.push_back(entry.path());
  }
  std::sort(paths.begin(), paths.end());
  std::vector<std::string> texts;
  for (const auto& path : paths) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    texts.push_back(s.str());
  }
  return texts;
}

void parse_all(benchmark::State& state, const TSLanguage* language, const std::string& extension) {
  const std::vector<std::string> texts = texts_with_extension(extension);
  if (texts.empty()) {
    state.SkipWithError("no files");
    return;
  }
  TSParser* parser = ts_parser_new();
  ts_parser_set_language(parser, language);
  size_t bytes = 0;
  for (const auto& t : texts) bytes += t.size();
  for (auto _ : state) {
    for (const auto& t : texts) {
      TSTree* tree = ts_parser_parse_string(parser, nullptr, t.data(), uint32_t(t.size()));
      benchmark::DoNotOptimize(tree);
      ts_tree_delete(tree);
    }
  }
  state.counters["files"] = double(texts.size());
  state.SetBytesProcessed(int64_t(bytes * state.iterations()));
  ts_parser_delete(parser);
}

void BM_ParseKerml(benchmark::State& state) { parse_all(state, tree_sitter_kerml(), ".kerml"); }
BENCHMARK(BM_ParseKerml)->Unit(benchmark::kMillisecond)->MinTime(2.0);
void BM_ParseSysml(benchmark::State& state) { parse_all(state, tree_sitter_sysml(), ".sysml"); }
BENCHMARK(BM_ParseSysml)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
