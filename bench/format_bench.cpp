// Formatting the whole standard library against parsing it alone: both
// benchmarks read the same files once and build the model of every file;
// the formatting one then prints every model and lays it out.
#include <radude/pprinter/print.hpp>
#include <radude/sysml.parser/model_builder.hpp>
#include <radude/sysml.printer/model_printer.hpp>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace radude;
using namespace radude::sysml;

struct Source {
  std::string text;
  ModelLanguage language;
};

const std::vector<Source>& library() {
  static const std::vector<Source> sources = [] {
    std::vector<Source> out;
    const auto root = std::filesystem::path(RADUDE_SHARED_DIR) / "stdlib";
    if (!std::filesystem::exists(root)) return out;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
      const auto extension = entry.path().extension();
      if (extension != ".sysml" && extension != ".kerml") continue;
      std::ifstream in(entry.path());
      std::stringstream text;
      text << in.rdbuf();
      out.push_back({text.str(), extension == ".sysml" ? ModelLanguage::SysML : ModelLanguage::KerML});
    }
    return out;
  }();
  return sources;
}

basic_shared_document_t build(const Source& source) {
  std::vector<Diagnostic> diagnostics;
  SourceFileBuildOptions options{collecting_reporter(diagnostics), true};
  return parse_string_st(source.text, source.language, std::move(options));
}

std::size_t library_bytes() {
  std::size_t bytes = 0;
  for (const auto& source : library()) bytes += source.text.size();
  return bytes;
}

void BM_ParseLibrary(benchmark::State& state) {
  if (library().empty()) state.SkipWithError("no standard library");
  for (auto _ : state) {
    for (const auto& source : library()) benchmark::DoNotOptimize(build(source));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * library_bytes()));
}
BENCHMARK(BM_ParseLibrary)->Unit(benchmark::kMillisecond);

void BM_FormatLibrary(benchmark::State& state) {
  if (library().empty()) state.SkipWithError("no standard library");
  auto layout = pprinter::Printer::create();
  ModelPrinter sysml = ModelPrinter::sysml({});
  ModelPrinter kerml = ModelPrinter::kerml({});
  for (auto _ : state) {
    for (const auto& source : library()) {
      const auto handle = build(source);
      ModelPrinter& printer = source.language == ModelLanguage::SysML ? sysml : kerml;
      ModelPrinterContext ctx = printer.bind(pprinter::Doc(), source.text);
      const auto root = print_element(*static_cast<GeneratedDocument&>(*handle.document).root(), ctx);
      benchmark::DoNotOptimize(pprinter::Printer::print(layout, root, pprinter::PrinterConfig{}));
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * library_bytes()));
}
BENCHMARK(BM_FormatLibrary)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
