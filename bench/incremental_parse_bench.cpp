// Full parse of a large file against the incremental re-parse that follows a
// one-character edit of a text document, measured in the same run; the ratio
// of the two is printed at the end.
//
// The edit inserts a blank at the start of a line in the middle of the file,
// and the next iteration removes it again, so the text stays the same size.
// The incremental figure includes the update of the document (line index and
// tree edit) as well as the parse.
//
// For the C and Java grammars, our generated parser and the one shipped with
// the grammar package (compiled alike) re-parse the same edit of the same
// file in one run; the ratio of their re-parse times is printed at the end.
//
// The SysML file is one package of about 460 members. The runtime re-uses the
// members of such a long repetition one at a time (every inner node of the
// repetition is made in a state that can also shift, so it is never re-used
// whole), which bounds the ratio by the member count rather than the file
// size. A C file of 460 small top-level functions has the same shape; its
// full / incremental ratio with the shipped parser and ours is printed too,
// as the reference for what tables of that shape allow.
#include <radude/languageserver.documents/text_document.hpp>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

extern "C" const TSLanguage* tree_sitter_json(void);
#ifdef RADUDE_HAVE_SYSML_GRAMMAR
#include <radude/grammars/kerml.h>
#include <radude/grammars/sysml.h>
#endif
#ifdef RADUDE_HAVE_ORACLE_GRAMMARS
#include "oracle_inputs.h"
extern "C" {
const TSLanguage* grammargen_c(void);
const TSLanguage* shipped_c_optimized(void);  // the shipped parser without its -O0 pragma
const TSLanguage* grammargen_java(void);
const TSLanguage* tree_sitter_java(void);
}
#endif

namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// About 250 KB of real JSON: copies of the JSON grammar's description in one array.
const std::string& json_text() {
  static const std::string text = [] {
    std::string one = read_file(fs::path(RADUDE_DEPS_DIR) / "tree-sitter-json-0.24.8/src/grammar.json");
    std::string all = "[";
    while (all.size() < 250000) all += one + ",\n";
    all += "null]\n";
    return all;
  }();
  return text;
}

#ifdef RADUDE_HAVE_SYSML_GRAMMAR
// The largest file of the standard library.
const std::string& sysml_text() {
  static const std::string text = read_file(fs::path(RADUDE_SHARED_DIR) /
                                            "stdlib/sysml.library/Domain Libraries/Quantities and Units/ISQAtomicNuclear.sysml");
  return text;
}

// The largest file of the kernel libraries.
const std::string& kerml_text() {
  static const std::string text =
      read_file(fs::path(RADUDE_SHARED_DIR) / "stdlib/sysml.library/Kernel Libraries/Kernel Semantic Library/Occurrences.kerml");
  return text;
}
#endif

void full_parse(benchmark::State& state, const TSLanguage* language, const std::string& text) {
  tree_sitter::Parser parser;
  parser.set_language(language);
  for (auto _ : state) {
    auto tree = parser.parse_string(text);
    benchmark::DoNotOptimize(tree);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void incremental_reparse(benchmark::State& state, const TSLanguage* language, const std::string& text) {
  tree_sitter::Parser parser;
  parser.set_language(language);
  radude::TextDocument doc(radude::TextDocumentData{boost::urls::url("file:///bench"), radude::StringID("bench"), 0,
                                                    std::pmr::string(text), nullptr});
  doc.parse(parser);
  const uint64_t line = doc.line_count() / 2;
  const radude::TextDocumentEditUtf8 insert{" ", radude::RangeUtf8{{line, 0}, {line, 0}}};
  const radude::TextDocumentEditUtf8 remove{"", radude::RangeUtf8{{line, 0}, {line, 1}}};
  bool inserted = false;
  for (auto _ : state) {
    doc.update(std::span<const radude::TextDocumentEditUtf8>(inserted ? &remove : &insert, 1));
    inserted = !inserted;
    benchmark::DoNotOptimize(doc.parse(parser));
  }
}

#ifdef RADUDE_HAVE_ORACLE_GRAMMARS
// The largest of the machine's real inputs of a language that the shipped
// parser reads without error.
std::string largest_clean_input(const std::string& language, const TSLanguage* shipped) {
  std::string best;
  TSParser* parser = ts_parser_new();
  ts_parser_set_language(parser, shipped);
  for (const auto& path : gg_test::oracle_inputs(language, 800)) {
    std::string text = gg_test::read_file(path);
    if (text.size() <= best.size()) continue;
    TSTree* tree = ts_parser_parse_string(parser, nullptr, text.data(), uint32_t(text.size()));
    if (!ts_node_has_error(ts_tree_root_node(tree))) best = std::move(text);
    ts_tree_delete(tree);
  }
  ts_parser_delete(parser);
  return best;
}

// 460 small top-level functions: one long repetition, as in the SysML file.
const std::string& flat_c_text() {
  static const std::string text = [] {
    std::string all;
    for (int i = 0; i < 460; ++i)
      all += "static int f" + std::to_string(i) + "(int x) {\n  return x + " + std::to_string(i) + ";\n}\n\n";
    return all;
  }();
  return text;
}

// The same one-character edit as for documents (a blank inserted at the
// start of the middle line, then removed), applied straight to the tree.
void incremental_tree_reparse(benchmark::State& state, const TSLanguage* language, const std::string& original) {
  std::string text = original;
  size_t lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
  uint32_t row = static_cast<uint32_t>(lines / 2), line = 0, at = 0;
  while (line < row) line += text[at++] == '\n';
  TSParser* parser = ts_parser_new();
  ts_parser_set_language(parser, language);
  TSTree* tree = ts_parser_parse_string(parser, nullptr, text.data(), uint32_t(text.size()));
  bool inserted = false;
  for (auto _ : state) {
    TSInputEdit edit = inserted ? TSInputEdit{at, at + 1, at, {row, 0}, {row, 1}, {row, 0}}
                                : TSInputEdit{at, at, at + 1, {row, 0}, {row, 0}, {row, 1}};
    if (inserted) text.erase(at, 1);
    else text.insert(at, " ");
    inserted = !inserted;
    ts_tree_edit(tree, &edit);
    TSTree* next = ts_parser_parse_string(parser, tree, text.data(), uint32_t(text.size()));
    ts_tree_delete(tree);
    tree = next;
    benchmark::DoNotOptimize(tree);
  }
  ts_tree_delete(tree);
  ts_parser_delete(parser);
}

void register_side_by_side(const std::string& name, const TSLanguage* ours, const TSLanguage* shipped,
                           const std::string& text) {
  benchmark::RegisterBenchmark(("incremental_reparse/" + name + "/ours").c_str(), incremental_tree_reparse, ours,
                               std::cref(text))
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark(("incremental_reparse/" + name + "/shipped").c_str(), incremental_tree_reparse,
                               shipped, std::cref(text))
      ->Unit(benchmark::kMicrosecond);
}
#endif

void register_pair(const std::string& name, const TSLanguage* language, const std::string& text) {
  benchmark::RegisterBenchmark(("full_parse/" + name).c_str(), full_parse, language, std::cref(text))
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark(("incremental_reparse/" + name).c_str(), incremental_reparse, language, std::cref(text))
      ->Unit(benchmark::kMicrosecond);
}

// Console output plus the ratio of each pair's mean times.
class RatioReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration) continue;
      std::string name = run.benchmark_name();
      times_[name] = run.GetAdjustedRealTime();
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const auto& [name, full] : times_) {
      if (name.rfind("full_parse/", 0) != 0) continue;
      std::string language = name.substr(std::string("full_parse/").size());
      auto it = times_.find("incremental_reparse/" + language);
      if (it == times_.end() || it->second <= 0) continue;
      std::printf("%s: full parse / incremental re-parse after a one-character edit = %.1fx\n", language.c_str(),
                  full / it->second);
    }
    for (const auto& [name, ours] : times_) {
      const std::string suffix = "/ours";
      if (name.rfind("incremental_reparse/", 0) != 0) continue;
      if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        continue;
      std::string stem = name.substr(0, name.size() - suffix.size());
      auto it = times_.find(stem + "/shipped");
      if (it == times_.end() || it->second <= 0) continue;
      std::printf("%s: incremental re-parse time ours / shipped = %.2f\n",
                  stem.substr(std::string("incremental_reparse/").size()).c_str(), ours / it->second);
    }
  }

private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  register_pair("json", tree_sitter_json(), json_text());
#ifdef RADUDE_HAVE_SYSML_GRAMMAR
  if (!sysml_text().empty()) register_pair("sysml", tree_sitter_sysml(), sysml_text());
  if (!kerml_text().empty()) register_pair("kerml", tree_sitter_kerml(), kerml_text());
#endif
#ifdef RADUDE_HAVE_ORACLE_GRAMMARS
  static const std::string c_text = largest_clean_input("c", shipped_c_optimized());
  static const std::string java_text = largest_clean_input("java", tree_sitter_java());
  if (!c_text.empty()) register_side_by_side("c", grammargen_c(), shipped_c_optimized(), c_text);
  if (!java_text.empty()) register_side_by_side("java", grammargen_java(), tree_sitter_java(), java_text);
  register_pair("c_460_functions/ours", grammargen_c(), flat_c_text());
  register_pair("c_460_functions/shipped", shipped_c_optimized(), flat_c_text());
#endif
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
