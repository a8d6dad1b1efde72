// The standard library plus the corpus built from text to Validated through
// the KerML/SysML pipeline, on one worker and on every processor, and the
// rebuild after a one-line edit of one corpus file, in the same run.
#include <radude/sysml.sema/stages.hpp>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;
using namespace radude;

struct Source {
    std::string path;
    std::string text;
    bool kerml;
    DocumentTier tier;
};

std::vector<Source> sources() {
    std::vector<Source> out;
    for (const auto& [dir, tier] : {std::pair{"stdlib/sysml.library", DocumentTier::StandardLibrary},
                                    std::pair{"corpus", DocumentTier::Project}}) {
        const fs::path root = fs::path(RADUDE_SHARED_DIR) / dir;
        if (!fs::exists(root)) continue;
        std::vector<fs::path> files;
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            const auto ext = entry.path().extension();
            if (entry.is_regular_file() && (ext == ".sysml" || ext == ".kerml")) files.push_back(entry.path());
        }
        std::sort(files.begin(), files.end());
        for (const auto& path : files) {
            std::ifstream in(path, std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            out.push_back({path.string(), text.str(), path.extension() == ".kerml", tier});
        }
    }
    return out;
}

basic_shared_document_t make_document(const Source& source) {
    const StringID language(source.kerml ? "kerml" : "sysml");
    boost::urls::url url;
    url.set_scheme("file");
    url.set_encoded_host("");
    url.set_path(source.path);
    DocumentOptions options;
    options.url = url;
    options.language = language;
    options.tier = source.tier;
    options.document_id = DocumentID::next();
    auto handle = make_shared_document<sysml::ProtectedDocument>(std::move(options));
    handle->set_text_document(TextDocument::create_mt({url, language, 0, std::pmr::string(source.text), nullptr}));
    return handle;
}

ExecutionResult build(const Executor& pool, const std::shared_ptr<Pipeline>& pipeline, const ScheduleDocuments& request) {
    auto scheduled = pipeline->schedule(request, {});
    auto result = run_schedule(pool, std::get<Schedule>(std::move(scheduled)), {}).get();
    result.rethrow_exception();
    return result;
}

void BM_FullBuild(benchmark::State& state) {
    const auto texts = sources();
    Executor pool(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<basic_shared_document_t> documents;
        for (const auto& s : texts) documents.push_back(make_document(s));
        auto pipeline = sysml::make_pipeline();
        state.ResumeTiming();
        auto result = build(pool, pipeline, {documents, {}, {}, {}, {}});
        benchmark::DoNotOptimize(result);
        state.PauseTiming();
        result = {};
        documents.clear();
        state.ResumeTiming();
    }
    state.counters["documents"] = double(texts.size());
    state.counters["workers"] = double(pool.num_workers());
}

void BM_RebuildAfterOneLineEdit(benchmark::State& state) {
    const auto texts = sources();
    Executor pool(static_cast<std::size_t>(state.range(0)));
    std::vector<basic_shared_document_t> documents;
    for (const auto& s : texts) documents.push_back(make_document(s));
    auto pipeline = sysml::make_pipeline();
    auto graph = std::make_shared<DocumentGraph>();
    build(pool, pipeline, {documents, {}, {}, {}, graph});
    // The last corpus file gets a comment line, as an editor would send it.
    const auto edited = documents.back();
    std::string text = texts.back().text;
    for (auto _ : state) {
        state.PauseTiming();
        text += "\n// edited";
        edited.write([&](BasicDocument& d) {
            d.set_text_document(
                TextDocument::create_mt({boost::urls::url(d.url()), d.language(), 1, std::pmr::string(text), nullptr}));
            d.set_build_state(BuildState::Changed);
        });
        std::vector<basic_shared_document_t> changed{edited}, dependents;
        graph->visit(WeakDocumentHandle(edited.get()), [&](const DocumentSet*, const DocumentSet* set) {
            if (set)
                for (const auto& h : *set) dependents.push_back(h.shared());
        });
        state.ResumeTiming();
        auto result = build(pool, pipeline, {changed, dependents, {}, {}, graph});
        benchmark::DoNotOptimize(result);
    }
}

const auto kAll = static_cast<std::int64_t>(std::max(1u, std::thread::hardware_concurrency()));
BENCHMARK(BM_FullBuild)->Arg(1)->Arg(kAll)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RebuildAfterOneLineEdit)->Arg(kAll)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
