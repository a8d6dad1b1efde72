// Building the model of the whole standard library against parsing it
// alone, in the same run: the ratio of the two is the builder's own cost
// per unit of parsing.

#include "radude/sysml.parser/model_builder.hpp"

#include <radude/tree_sitter/parser.hpp>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "radude/grammars/kerml.h"
#include "radude/grammars/sysml.h"

namespace radude::sysml {
namespace {

struct Source {
    ModelLanguage language;
    std::string text;
};

const std::vector<Source>& library() {
    static const std::vector<Source> sources = [] {
        std::vector<Source> out;
        const auto root = std::filesystem::path(RADUDE_SHARED_DIR) / "stdlib" / "sysml.library";
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
            const auto ext = entry.path().extension();
            if (!entry.is_regular_file() || (ext != ".sysml" && ext != ".kerml")) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            out.push_back({ext == ".kerml" ? ModelLanguage::KerML : ModelLanguage::SysML, text.str()});
        }
        return out;
    }();
    return sources;
}

std::size_t library_bytes() {
    std::size_t bytes = 0;
    for (const auto& source : library()) bytes += source.text.size();
    return bytes;
}

void BM_ParseLibrary(benchmark::State& state) {
    tree_sitter::Parser sysml;
    tree_sitter::Parser kerml;
    sysml.set_language(tree_sitter_sysml());
    kerml.set_language(tree_sitter_kerml());
    for (auto _ : state) {
        for (const auto& source : library()) {
            auto& parser = source.language == ModelLanguage::KerML ? kerml : sysml;
            auto tree = parser.parse_string(source.text);
            benchmark::DoNotOptimize(tree);
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * library_bytes()));
}
BENCHMARK(BM_ParseLibrary)->Unit(benchmark::kMillisecond);

/// Parsing and building: a new document per file, as the pipeline does.
void BM_BuildLibraryModel(benchmark::State& state) {
    std::size_t diagnostics = 0;
    for (auto _ : state) {
        for (const auto& source : library()) {
            auto handle = parse_string_st(source.text, source.language,
                                          {[&](auto&&...) { ++diagnostics; }, false});
            benchmark::DoNotOptimize(handle);
        }
    }
    if (diagnostics != 0) state.SkipWithError("the library built with diagnostics");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * library_bytes()));
}
BENCHMARK(BM_BuildLibraryModel)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace radude::sysml

BENCHMARK_MAIN();
