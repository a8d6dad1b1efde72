// Resolving the whole standard library through the KerML/SysML pipeline on
// one worker and on fifteen, in the same run. Each iteration builds fresh
// documents up to analysis; the counters give the wall-clock time of the
// parse-and-build stage and of semantic analysis, so that analysis can be
// read against parsing alone (`sema_per_ast`).

#include "radude/sysml.sema/stages.hpp"

#include <radude/core/executor.hpp>
#include <radude/languageserver.documents/text_document.hpp>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace radude::sysml {
namespace {

struct Source {
    std::filesystem::path path;
    std::string text;
};

const std::vector<Source>& library_texts() {
    static const std::vector<Source> sources = [] {
        std::vector<Source> out;
        const auto dir = std::filesystem::path(RADUDE_SHARED_DIR) / "stdlib" / "sysml.library";
        if (!std::filesystem::exists(dir)) return out;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
            const auto ext = entry.path().extension();
            if (!entry.is_regular_file() || (ext != ".sysml" && ext != ".kerml")) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            out.push_back({entry.path(), text.str()});
        }
        std::sort(out.begin(), out.end(), [](const Source& a, const Source& b) { return a.path < b.path; });
        return out;
    }();
    return sources;
}

std::vector<basic_shared_document_t> fresh_documents() {
    std::vector<basic_shared_document_t> out;
    for (const auto& source : library_texts()) {
        const StringID language(source.path.extension() == ".kerml" ? "kerml" : "sysml");
        boost::urls::url url;
        url.set_scheme("file");
        url.set_encoded_host("");
        url.set_path(source.path.string());
        DocumentOptions options;
        options.url = url;
        options.language = language;
        options.tier = DocumentTier::StandardLibrary;
        options.document_id = DocumentID::next();
        auto handle = make_shared_document<ProtectedDocument>(std::move(options));
        static_cast<GeneratedDocument&>(*handle.document)
            .set_text_document(TextDocument::create_mt({url, language, 0, std::pmr::string(source.text), nullptr}));
        out.push_back(std::move(handle));
    }
    return out;
}

void BM_ResolveStandardLibrary(benchmark::State& state) {
    const auto workers = static_cast<std::size_t>(state.range(0));
    if (library_texts().empty()) {
        state.SkipWithError("standard library not found");
        return;
    }
    Executor pool(workers);
    double ast = 0, sema = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto documents = fresh_documents();
        auto pipeline = make_pipeline();
        ScheduleOptions options;
        options.cutoff = BuildState::Built;
        auto scheduled = pipeline->schedule({documents, {}, {}, {}, {}}, std::move(options));
        state.ResumeTiming();
        auto result = run_schedule(pool, std::get<Schedule>(std::move(scheduled)), {}).get();
        state.PauseTiming();
        result.rethrow_exception();
        ast += static_cast<double>(result.total_times.ast);
        sema += static_cast<double>(result.total_times.sema);
        documents.clear();
        state.ResumeTiming();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["ast_ms"] = ast / n / 1000.0;
    state.counters["sema_ms"] = sema / n / 1000.0;
    state.counters["sema_per_ast"] = ast > 0 ? sema / ast : 0.0;
    state.counters["documents"] = static_cast<double>(library_texts().size());
}

BENCHMARK(BM_ResolveStandardLibrary)->Arg(1)->Arg(15)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace
}  // namespace radude::sysml

BENCHMARK_MAIN();
