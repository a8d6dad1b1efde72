// Full parse of a large file against the incremental re-parse that follows a
// one-character edit of a text document, measured in the same run; the ratio
// of the two is printed at the end.
//
// The edit inserts a blank at the start of a line in the middle of the file,
// and the next iteration removes it again, so the text stays the same size.
// The incremental figure includes the update of the document (line index and
// tree edit) as well as the parse.
#include <radude/languageserver.documents/text_document.hpp>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

extern "C" const TSLanguage* tree_sitter_json(void);
#ifdef RADUDE_HAVE_SYSML_GRAMMAR
#include <radude/grammars/sysml.h>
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
  }

private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  register_pair("json", tree_sitter_json(), json_text());
#ifdef RADUDE_HAVE_SYSML_GRAMMAR
  if (!sysml_text().empty()) register_pair("sysml", tree_sitter_sysml(), sysml_text());
#endif
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
